#pragma once

#include <cstdint>

#include "engine/DeviceResource.h"

class RenderDevice;
class Texture;

// The binding of a Texture to a rendering device: the texture's size when it was made and the pixel format the
// device's texture interface chose for it. Constructing one links the texture to it. It points to the texture
// without owning it and never reads it after construction.
class DeviceTexture : public DeviceResource {
public:
    DeviceTexture(Texture* texture, RenderDevice* device, std::uint32_t flags);

    std::uint32_t Flags() const { return flags; }
    int TextureWidth() const { return texture ? width : 0; }
    int TextureHeight() const { return texture ? height : 0; }

    Texture* texture;
    std::uint32_t flags;
    int width = 0;
    int height = 0;
    int deviceFormat = 0;
};
