#pragma once

#include <cstdint>

#include "engine/EngineString.h"
#include "image/Image.h"

class DeviceTexture;
class RenderDevice;

// An image brought into the one shape the renderers accept: a square whose side is a power of two from 1 to 256
// (0 only when the source had no pixels), optionally followed in the same buffer by its whole mip chain, and
// named (normally by the path it was loaded from).
//
// Mip chain (flags bit 1): level 0 (side x side), then level 1 (side/2 x side/2) ... down to 1 x 1, row by row
// without padding; PixelCount() is then the whole chain (MipChainPixels(mipLevels)). Every level is the
// truncated average of its blocks of level 0.
class Texture : public Image {
public:
    static constexpr std::uint32_t kBuildMipMaps = 2u;
    static constexpr int kMaxSide = 256;
    // mipLevels of a texture without pixels.
    static constexpr int kNoSide = 9;

    // Loads fileName; a file that cannot be loaded ends the program with "KOVA: File "<name>" not found.".
    // Then fits and, when convertToFormat is not 0, converts.
    Texture(const char* fileName, int convertToFormat, std::uint32_t textureFlags);
    // A copy of image's pixels and palette, fitted and converted (when convertToFormat is not 0).
    Texture(const Image& image, const char* textureName, int convertToFormat, std::uint32_t textureFlags);
    // A blank (zeroed) texture of the given size and format, fitted.
    Texture(const char* textureName, int width, int height, int format, std::uint32_t textureFlags);
    ~Texture() override = default;

    // Scaling a texture through the Image interface fits it instead.
    void Scale(int width, int height) override { FitPowerOfTwo(width, height); }

    // Rescales to the larger of the two sizes rounded down to a power of two (at most 256; a size below 1
    // counts as 0), sets mipLevels, and builds the mip chain when flags ask for it. An image with a zero side
    // becomes 0 x 0 with mipLevels 9 and no chain; sizes both below 1 give mipLevels 9 and a refused scale (the
    // image's error), leaving the pixels as they were.
    void FitPowerOfTwo(int width, int height);
    // Replaces the pixels by the mip chain of level 0. Needs a square power-of-two texture (mipLevels 0-8);
    // otherwise, or when a buffer cannot be made, changes nothing and returns false.
    bool BuildMipMaps();

    // The largest power of two not above value, at most 256; 0 for a value below 1.
    static int FloorPowerOfTwo(int value);
    // Pixels of a whole chain whose level 0 has side 2^levels: (4^(levels+1) - 1) / 3; 0 outside 0-9.
    static int MipChainPixels(int levels);

    // Has the device's texture interface choose a format, converts to it and has the device create and load
    // its copy; 1 when both worked. Defined beside the rendering device.
    int Prepare(RenderDevice* device);

    // Binding to a rendering device, made by the device (not owned); null until then.
    DeviceTexture* deviceTexture = nullptr;
    // log2 of the side (0 for 1 x 1, 8 for 256 x 256); 9 for a texture without pixels.
    std::int32_t mipLevels = kNoSide;
    // Bit 1: build the mip chain whenever the texture is fitted. The other bits are carried.
    std::uint32_t flags = 0;
    // The name, for a loaded texture the path exactly as the caller gave it.
    EngineString name;

private:
    bool BuildTrueColourMips(int side);
    bool BuildPaletteMips(int side);
};
