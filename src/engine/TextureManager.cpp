#include "engine/TextureManager.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "engine/Texture.h"

Texture* TextureManager::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (Texture* texture : textures_) {
        if (std::strcmp(texture->name.c_str(), name) == 0)
            return texture;
    }
    return nullptr;
}

bool TextureManager::Contains(const Texture* texture) const
{
    return std::find(textures_.begin(), textures_.end(), texture) != textures_.end();
}

int TextureManager::LoadedFormat(int fileFormat)
{
    switch (fileFormat) {
    case 8: case 9: case 15: case 17: case 32:
        return fileFormat;
    default:
        return 16;
    }
}

Texture* TextureManager::Load(const char* path)
{
    return Load(path, [](int) { return true; });
}

Texture* TextureManager::LoadLevelZero(const char* path)
{
    return Load(path, [](int format) { return format == 9; });
}

Texture* TextureManager::Load(const char* path, bool (*chainFor)(int format))
{
    if (Texture* held = Find(path))
        return held;
    // Decoded straight into the texture (which ends the program when the file cannot be loaded) and fitted in the
    // file's format; then the chain, then the conversion, as a texture with these flags would have them.
    auto* texture = new Texture(path, 0, kLoadFlags & ~Texture::kBuildMipMaps);
    if (chainFor(texture->Format()))
        texture->BuildMipMaps();
    texture->flags = kLoadFlags;
    texture->ConvertFormat(LoadedFormat(texture->Format()));
    textures_.push_front(texture);
    return texture;
}

Texture* TextureManager::LoadDirect(const char* path, std::uint32_t flags)
{
    if (Texture* held = Find(path))
        return held;
    auto* texture = new Texture(path, 0, flags);
    textures_.push_front(texture);
    return texture;
}

Texture* TextureManager::Add(Texture* texture)
{
    if (texture == nullptr)
        return nullptr;
    if (Texture* held = Find(texture->name.c_str()))
        return held;
    textures_.push_front(texture);
    return texture;
}

void TextureManager::TakeAll(TextureManager& other)
{
    if (&other == this)
        return;
    while (!other.textures_.empty()) {
        Texture* texture = other.textures_.front();
        other.textures_.pop_front();
        if (Add(texture) != texture)
            delete texture;
    }
}

void TextureManager::RemoveIfHeld(const Texture* texture)
{
    const auto it = std::find(textures_.begin(), textures_.end(), texture);
    if (it != textures_.end())
        textures_.erase(it);
}

std::vector<Texture*> TextureManager::ToArray() const
{
    return {textures_.begin(), textures_.end()};
}

void TextureManager::PrintNames() const
{
    for (const Texture* texture : textures_)
        std::cout << texture->name.c_str() << '\n';
}
