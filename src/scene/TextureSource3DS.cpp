#include "scene/TextureSource3DS.h"

#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "image/archive/lstream.h"

Texture* TextureSource3DS::LoadMap(TextureManager& manager, const char* path)
{
    return manager.Load(path);
}

bool TextureSource3DS::FindOpacity(const char* path)
{
    // Loading a file that cannot be opened ends the program with the texture's own message.
    if (!lstream(path).is_open()) Texture(path, 0, 0);
    return true;
}

Texture* TextureSource3DS::LoadOpacity(const char* path, int format, std::uint32_t flags)
{
    return new Texture(path, format, flags);
}

TextureSource3DS& TextureSource3DS::Files()
{
    static TextureSource3DS files;
    return files;
}
