#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class RenderDevice;
class Texture;

// A cache of textures keyed by name (compared case-sensitively, whole text), newest first. The manager never
// owns its textures: only TakeAll deletes, and only the duplicates it refuses. Whoever deletes a held texture
// removes it first (RemoveIfHeld or Clear). No two held textures share a name (every way in refuses a namesake),
// and a held texture keeps the name it was added under.
class TextureManager {
public:
    // Flags of the textures Load makes: bit 1 builds the mip chain, bit 0 is carried.
    static constexpr std::uint32_t kLoadFlags = 3u;

    TextureManager() = default;
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    ~TextureManager() = default;

    // The newest held texture with that name; null when none (or name is null).
    Texture* Find(const char* name) const;
    bool Contains(const Texture* texture) const;
    // The held texture for path, else a new one: loaded (a file that cannot be loaded ends the program with
    // "KOVA: File "<path>" not found."), fitted with a mip chain, converted to the format its file format maps
    // to (8, 9, 15, 17 and 32 stay, every other becomes 16), and added at the front. Never null.
    Texture* Load(const char* path);
    // As Load, for a caller that keeps level 0 alone (a car file stores no chain): the chain is not built where
    // building it would leave level 0 as it is, which is every format but grey (9), whose chain passes level 0
    // through 32 bits and back. The texture's flags still ask for a chain at its next fit.
    Texture* LoadLevelZero(const char* path);
    // The held texture for path, else a new one loaded with these flags and no conversion, added at the front.
    Texture* LoadDirect(const char* path, std::uint32_t flags);
    // The held namesake when there is one (texture stays the caller's); otherwise adds texture at the front and
    // returns it. Null for a null texture.
    Texture* Add(Texture* texture);
    // Moves every texture of other here, front first; a texture whose namesake is already held is deleted.
    // other ends empty. Taking from the manager itself does nothing.
    void TakeAll(TextureManager& other);
    // Forgets the texture when held; it is not deleted.
    void RemoveIfHeld(const Texture* texture);
    // Prepares every texture for the device in list order. Defined beside the rendering device.
    void PrepareAll(RenderDevice* device);
    // Every texture in list order (newest first); empty when none.
    std::vector<Texture*> ToArray() const;
    // Each name on its own line on the standard output stream, in list order.
    void PrintNames() const;
    // Forgets every texture without deleting any.
    void Clear();
    // Forgets every texture, handing the list (newest first) to the caller; moving it allocates nothing, so a
    // teardown can delete the textures when memory has run out.
    std::list<Texture*> TakeList();

    int Count() const { return static_cast<int>(textures_.size()); }

    // The texture format a file's pixel format becomes when loaded through Load.
    static int LoadedFormat(int fileFormat);

private:
    // Load's work, building the chain for the image's format when chainFor says so.
    Texture* Load(const char* path, bool (*chainFor)(int format));
    using Index = std::map<std::string, std::list<Texture*>::iterator, std::less<>>;

    // Where the texture of that name is indexed, or would be; one lookup serves both the search and the adding.
    Index::iterator Slot(std::string_view name);
    bool Holds(Index::iterator slot, std::string_view name) const;
    // Puts texture, whose name no held texture has, at the front and indexes it at its slot.
    void Hold(Texture* texture, Index::iterator slot);
    // The index entry of texture when it is held; the index's end when not.
    Index::const_iterator Place(const Texture* texture) const;

    std::list<Texture*> textures_;
    // Where the held texture of each name sits in textures_.
    Index byName_;
};
