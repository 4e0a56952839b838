#pragma once

#include <cstdint>

class Texture;
class TextureManager;

// Where the 3D Studio loader gets its texture maps and opacity maps. The default loads files: a map through the
// texture manager (loaded once per path, ending the program when the file cannot be read) and an opacity map
// as a texture of its own. Tests, fuzzing and benchmarks give a source of their own.
class TextureSource3DS {
public:
    virtual ~TextureSource3DS() = default;

    // The manager's texture for path, loaded and added when it holds none; null for no texture.
    virtual Texture* LoadMap(TextureManager& manager, const char* path);
    // Asked at each opacity map as it is read: false when the source has no opacity image at path. The default
    // ends the program, as loading the file would, when the file cannot be opened.
    virtual bool FindOpacity(const char* path);
    // A new texture of the image at path in the given format and flags, which the caller deletes; null for none.
    // Asked once the whole scene is read, only for a path that FindOpacity accepted.
    virtual Texture* LoadOpacity(const char* path, int format, std::uint32_t flags);

    // The source that reads files.
    static TextureSource3DS& Files();
};
