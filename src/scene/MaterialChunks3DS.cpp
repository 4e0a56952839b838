#include "scene/MaterialChunks3DS.h"

#include <string>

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

// The grey opacity image, fitted to texture 1's size, becomes the alpha byte of texture 1's pixels (texture 1 is
// shared by every material that names its file). An image whose fitted pixel count differs is skipped. Texture 1
// takes its alpha channel at once; its alpha bytes are written when the file has been read.
bool ReadOpacityMap(LoadContext3DS& context, ByteReader& data)
{
    if (!context.material) return true;
    const char* path = nullptr;
    if (!ReadMapPath(context, data, path)) return false;
    Texture* base = context.material->texture1;
    if (!path || !base) return true;
    base->ConvertFormat(32);
    auto [entry, added] = context.opacities.try_emplace({path, base->flags, base->Width(), base->Height()});
    if (added) {
        entry->second.reset(context.source.LoadOpacity(path, 9, base->flags));
        if (entry->second) entry->second->Scale(base->Width(), base->Height());
    }
    const Texture* opacity = entry->second.get();
    if (!opacity) return true;
    const int count = base->PixelCount();
    if (opacity->PixelCount() != count || base->Format() != 32 || opacity->Format() != 9 ||
        base->PixelBytes() < static_cast<size_t>(count) * 4 || opacity->PixelBytes() < static_cast<size_t>(count))
        return true;
    context.alphaSources.insert_or_assign(base, opacity);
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
    for (const auto& [base, opacity] : context.alphaSources) {
        uint8_t* pixels = base->Pixels();
        const uint8_t* grey = opacity->Pixels();
        const auto count = static_cast<size_t>(base->PixelCount());
        for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = grey[i];
    }
    context.alphaSources.clear();
}
