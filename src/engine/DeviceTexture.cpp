/*
 * Makes device-side texture records and readies textures for a device: Prepare converts the pixels
 * to the preferred format, then creates and loads the texture.
 */
#include "engine/DeviceTexture.h"

#include "engine/RenderDevice.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"

DeviceTexture::DeviceTexture(Texture* texture, RenderDevice* device, std::uint32_t flags)
    : texture(texture), flags(flags)
{
    // Without a texture, size and format stay 0 and nothing is linked.
    if (!texture)
        return;
    width = texture->Width();
    height = texture->Height();
    if (device && device->TextureInterface())
        deviceFormat = device->TextureInterface()->PreferredFormat(*texture);
    texture->deviceTexture = this;
}

int Texture::Prepare(RenderDevice* device)
{
    DeviceTextureInterface* textures = device ? device->TextureInterface() : nullptr;
    if (!textures)
        return 0;
    ConvertFormat(textures->PreferredFormat(*this));
    // Loading runs only after creation succeeds; the result is 1 only when both do.
    if (textures->CreateTexture(*this) == 0)
        return 0;
    return textures->LoadTexture(*this) != 0 ? 1 : 0;
}

void TextureManager::PrepareAll(RenderDevice* device)
{
    if (!device)
        return;
    for (Texture* texture : ToArray())
        texture->Prepare(device);
}
