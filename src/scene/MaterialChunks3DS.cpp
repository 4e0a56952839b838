#include "scene/MaterialChunks3DS.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Material.h"
#include "engine/Texture.h"
#include "foundation/ByteReader.h"
#include "scene/LoadContext3DS.h"
#include "scene/TextureSource3DS.h"

namespace {

// Material flags the loader sets.
constexpr uint32_t kTwoSidedFlag = 2;
constexpr uint32_t kSecondTextureFlag = 16;

bool HasAlphaFormat(const Texture* texture)
{
    const int format = texture->Format();
    return format == 15 || format == 17 || format == 32;
}

// Whether an opacity image fitted to the texture, with the texture's flags, has one grey byte for each of its
// 32-bit pixels: the fit gives a square of the texture's side, with the mip chain when the flags ask for one. A
// texture flagged for a chain but kept without one (the level-0 maps of a car build) takes no opacity map.
bool TakesOpacity(const Texture& texture)
{
    const int side = texture.Width();
    const int fitted = (texture.flags & Texture::kBuildMipMaps) != 0 ? Texture::MipChainPixels(texture.mipLevels)
                                                                     : side * side;
    return texture.Format() == 32 && side > 0 && texture.Height() == side && texture.PixelCount() == fitted;
}

// Reads a map's sub-chunks; the texture path (texture folder + the map's own file name as written) in
// context.mapPath, whose buffer every map of the load reuses, or null when the map names no file.
bool ReadMapPath(LoadContext3DS& context, ByteReader& data, const char*& path)
{
    context.mapName.reset();
    if (!ReadChunks3DS(context, data)) return false;
    path = nullptr;
    if (context.mapName) {
        context.mapPath.assign(context.textureDir).append(*context.mapName);
        path = context.mapPath.c_str();
    }
    context.mapName.reset();
    return true;
}

bool ReadTextureMap(LoadContext3DS& context, ByteReader& data, bool second)
{
    if (!context.material) return true;
    const char* path = nullptr;
    if (!ReadMapPath(context, data, path)) return false;
    if (!path) return true;
    Texture* texture = context.source.LoadMap(context.textures, path);
    if (!texture) return true;
    if (second) {
        context.material->texture2 = texture;
        context.material->flags |= kSecondTextureFlag;
    } else {
        context.material->texture1 = texture;
    }
    if (HasAlphaFormat(texture)) context.alpha = true;
    return true;
}

}  // namespace

namespace Handler3DS {

bool ReadMaterial(LoadContext3DS& context, ByteReader& data)
{
    auto* material = new Material();
    context.madeMaterials.push_back(material);
    Material* const outer = context.material;
    const bool outerAlpha = context.alpha;
    const bool outerAdditive = context.additive;
    context.material = material;
    context.alpha = false;
    context.additive = false;
    if (!ReadChunks3DS(context, data)) return false;
    context.materials.AddHead(material);
    context.materialsByName.insert_or_assign(material->name.c_str(), material);
    switch (static_cast<int>(context.alpha) + 2 * static_cast<int>(context.additive)) {
    case 1: material->SetBlend(4, 5); break;
    case 2: material->SetBlend(1, 1); break;
    case 3: material->SetBlend(4, 1); break;
    default: material->SetBlend(1, 0); break;
    }
    context.material = outer;
    context.alpha = outerAlpha;
    context.additive = outerAdditive;
    return true;
}

bool ReadMaterialName(LoadContext3DS& context, ByteReader& data)
{
    if (!context.material) return true;
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    context.material->name = text.c_str();
    return true;
}

// The colour sub-chunk's 6-byte header, then three bytes (the first three of whatever colour it holds).
bool ReadDiffuse(LoadContext3DS& context, ByteReader& data)
{
    if (!context.material) return true;
    data.Skip(6);
    const uint8_t r = data.U8();
    const uint8_t g = data.U8();
    const uint8_t b = data.U8();
    if (data.Failed()) return false;
    context.material->colour = Vector3(r / 255.0f, g / 255.0f, b / 255.0f);
    return true;
}

bool ReadMapName(LoadContext3DS& context, ByteReader& data)
{
    std::string text;
    if (!ReadString3DS(data, text)) return false;
    context.mapName = std::move(text);
    return true;
}

bool ReadTextureMap0(LoadContext3DS& context, ByteReader& data)
{
    return ReadTextureMap(context, data, false);
}

bool ReadTextureMap1(LoadContext3DS& context, ByteReader& data)
{
    return ReadTextureMap(context, data, true);
}

// Each opacity map makes its grey image, fitted to texture 1, the alpha byte of every pixel of texture 1 (which
// every material naming that file shares), so of all the maps read for a texture only the last one shows. The chunk
// converts texture 1 to 32 bits, has the source find the file and marks the material as blending; the last map's
// image is read and written into its texture once the whole file is read (FinishOpacityMaps3DS).
bool ReadOpacityMap(LoadContext3DS& context, ByteReader& data)
{
    if (!context.material) return true;
    const char* path = nullptr;
    if (!ReadMapPath(context, data, path)) return false;
    Texture* base = context.material->texture1;
    if (!path || !base) return true;
    base->ConvertFormat(32);
    if (!context.source.FindOpacity(path) || !TakesOpacity(*base)) return true;
    LoadContext3DS::OpacityMap& last = context.lastOpacityMaps[base];
    last.path = path;
    last.flags = base->flags;
    last.order = context.opacityMapsTaken++;
    context.alpha = true;
    return true;
}

bool ReadTwoSided(LoadContext3DS& context, ByteReader&)
{
    if (context.material) context.material->flags |= kTwoSidedFlag;
    return true;
}

bool ReadShading(LoadContext3DS& context, ByteReader& data)
{
    if (!context.material) return true;
    const uint8_t mode = data.U8();
    data.U8();
    if (data.Failed()) return false;
    context.material->SetShadeMode(mode == 1 ? 1 : 2);
    return true;
}

// The percentage sub-chunk read as four words: its id, the two halves of its length, and the value.
bool ReadTransparency(LoadContext3DS& context, ByteReader& data)
{
    if (!context.material) return true;
    data.Skip(6);
    const int16_t percent = data.I16LE();
    if (data.Failed()) return false;
    if (percent != 0) {
        context.alpha = true;
        context.material->SetAlphaMode(1);
        context.material->opacity = static_cast<float>((100 - percent) / 100.0);
    }
    return true;
}

bool ReadAdditive(LoadContext3DS& context, ByteReader&)
{
    if (context.material) context.additive = true;
    return true;
}

}  // namespace Handler3DS

void FinishOpacityMaps3DS(LoadContext3DS& context)
{
    // In the order of the maps in the file, as the images were read when each map was.
    std::vector<std::pair<Texture*, const LoadContext3DS::OpacityMap*>> maps;
    for (const auto& [base, map] : context.lastOpacityMaps) maps.emplace_back(base, &map);
    std::ranges::sort(maps, {}, [](const auto& entry) { return entry.second->order; });
    for (const auto& [base, map] : maps) {
        const std::unique_ptr<Texture> opacity(context.source.LoadOpacity(map->path.c_str(), 9, map->flags));
        if (!opacity) continue;
        opacity->Scale(base->Width(), base->Height());
        // An image that does not fit (one without pixels) is skipped.
        const auto count = static_cast<size_t>(base->PixelCount());
        if (static_cast<size_t>(opacity->PixelCount()) != count || opacity->Format() != 9 ||
            opacity->PixelBytes() < count || base->PixelBytes() < count * 4)
            continue;
        uint8_t* pixels = base->Pixels();
        const uint8_t* grey = opacity->Pixels();
        for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = grey[i];
    }
    context.lastOpacityMaps.clear();
}
