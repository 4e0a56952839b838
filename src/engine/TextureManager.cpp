/*
 * Caches textures in a list kept newest first, with a name-keyed map whose entries hold iterators
 * into that list, so lookups go through the map and a removal unlinks its list node directly.
 * Every way in looks up one lower_bound slot, returns the namesake found there, and otherwise
 * hands the slot to Hold as the insertion hint. Textures are never deleted here except the refused
 * duplicates in TakeAll.
 */
#include "engine/TextureManager.h"

#include <iostream>
#include <string_view>

#include "engine/Texture.h"

Texture* TextureManager::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto place = byName_.find(std::string_view(name));
    // The index compares with std::less<>, so the string_view is looked up without building a
    // std::string.
    return place == byName_.end() ? nullptr : *place->second;
}

TextureManager::Index::const_iterator TextureManager::Place(const Texture* texture) const
{
    if (texture == nullptr)
        return byName_.end();
    const auto place = byName_.find(std::string_view(texture->name.c_str()));
    // A different texture that merely shares the name is not held, so the stored pointer must be
    // this very texture.
    return place != byName_.end() && *place->second == texture ? place : byName_.end();
}

bool TextureManager::Contains(const Texture* texture) const
{
    return Place(texture) != byName_.end();
}

TextureManager::Index::iterator TextureManager::Slot(std::string_view name)
{
    // lower_bound yields either the entry of that name or the first entry after where it would go,
    // which is the right hint for emplace_hint.
    return byName_.lower_bound(name);
}

bool TextureManager::Holds(Index::iterator slot, std::string_view name) const
{
    return slot != byName_.end() && slot->first == name;
}

void TextureManager::Hold(Texture* texture, Index::iterator slot)
{
    textures_.push_front(texture);
    // List iterators stay valid while other nodes are added or erased, which is what lets the
    // index keep them.
    byName_.emplace_hint(slot, texture->name.c_str(), textures_.begin());
}

int TextureManager::LoadedFormat(int fileFormat)
{
    switch (fileFormat) {
    // Example: a file format of 24 is none of these, so it becomes 16.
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
    const auto slot = Slot(path);
    if (Holds(slot, path))
        return *slot->second;
    // Decoded straight into the texture (which ends the program when the file cannot be loaded) and fitted in the
    // file's format; then the chain, then the conversion, as a texture with these flags would have them.
    auto* texture = new Texture(path, 0, kLoadFlags & ~Texture::kBuildMipMaps);
    // The chain is built before the conversion, so it is averaged in the file's own format.
    if (chainFor(texture->Format()))
        texture->BuildMipMaps();
    // Bit 1 is set only now, after the fit in the constructor ran without it, so later fits
    // rebuild the chain.
    texture->flags = kLoadFlags;
    texture->ConvertFormat(LoadedFormat(texture->Format()));
    Hold(texture, slot);
    return texture;
}

Texture* TextureManager::LoadDirect(const char* path, std::uint32_t flags)
{
    const auto slot = Slot(path);
    if (Holds(slot, path))
        return *slot->second;
    auto* texture = new Texture(path, 0, flags);
    Hold(texture, slot);
    return texture;
}

Texture* TextureManager::Add(Texture* texture)
{
    if (texture == nullptr)
        return nullptr;
    const std::string_view name = texture->name.c_str();
    const auto slot = Slot(name);
    if (Holds(slot, name))
        return *slot->second;
    Hold(texture, slot);
    return texture;
}

void TextureManager::TakeAll(TextureManager& other)
{
    if (&other == this)
        return;
    while (!other.textures_.empty()) {
        Texture* texture = other.textures_.front();
        // Removing first shrinks other's list on every pass, which ends the loop even when Add
        // refuses the texture.
        other.RemoveIfHeld(texture);
        if (Add(texture) != texture)
            delete texture;
    }
}

void TextureManager::RemoveIfHeld(const Texture* texture)
{
    const auto place = Place(texture);
    if (place == byName_.end())
        return;
    // The list node is erased through the entry before the entry itself goes.
    textures_.erase(place->second);
    byName_.erase(place);
}

void TextureManager::Clear()
{
    textures_.clear();
    byName_.clear();
}

std::list<Texture*> TextureManager::TakeList()
{
    byName_.clear();
    std::list<Texture*> taken;
    // Swapping moves the nodes without allocating.
    taken.swap(textures_);
    return taken;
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
