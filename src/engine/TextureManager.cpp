#include "engine/TextureManager.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>

#include "engine/EngineFatal.h"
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
    if (Texture* held = Find(path))
        return held;
    auto image = std::make_unique<Image>(path);
    if (!image->Valid() || image->HasError())
        EngineFatal("KOVA: File \"%s\" not found.", path != nullptr ? path : "");
    auto* texture = new Texture(*image, path, LoadedFormat(image->Format()), kLoadFlags);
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
