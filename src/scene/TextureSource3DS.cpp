#include "scene/TextureSource3DS.h"

#include "engine/Texture.h"
#include "engine/TextureManager.h"

Texture* TextureSource3DS::LoadMap(TextureManager& manager, const char* path)
{
    return manager.Load(path);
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
