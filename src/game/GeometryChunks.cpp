#include "game/GeometryChunks.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Polygon.h"
#include "engine/Texture.h"
#include "engine/Vertex.h"
#include "game/BitmapChunks.h"
#include "game/PaintOn.h"
#include "game/PaintOnMarker.h"
#include "image/Image.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <functional>
#include <optional>

namespace {

// The corner's index in geometry's vertex array, or -1 when it does not point into it.
int CornerIndex(const Vertex* corner, const Geometry& geometry)
{
    const Vertex* begin = geometry.vertices;
    const Vertex* end = begin == nullptr ? nullptr : begin + geometry.vertexCount;
    if (corner == nullptr || begin == nullptr || std::less<const Vertex*>()(corner, begin) ||
        !std::less<const Vertex*>()(corner, end))
        return -1;
    return static_cast<int>(corner - begin);
}

template <typename T>
T* ItemAt(const PtrArray<T>& table, int index)
{
    return index >= 0 && static_cast<unsigned>(index) < table.Count() ? table[static_cast<unsigned>(index)] : nullptr;
}

}  // namespace

void WriteVertChunk(TagFileWriter& writer, int tag, const Vertex& vertex)
{
    writer.BeginChunk(tag);
    writer.WriteVector3(VERT_LOC.Id(), vertex.position);
    writer.WriteVector3(VERT_NORMAL.Id(), vertex.normal);
    writer.EndChunk();
}

bool ReadVertChunk(TagFileReader& reader, Vertex& vertex)
{
    if (!reader.HasChildren())
        return !reader.Failed();
    while (reader.NextChunk()) {
        if (reader.Tag() == VERT_LOC.Id())
            reader.ReadVector3(vertex.position);
        else if (reader.Tag() == VERT_NORMAL.Id())
            reader.ReadVector3(vertex.normal);
        else
            reader.Skip();
    }
    return !reader.Failed();
}

bool WritePolyChunk(TagFileWriter& writer, int tag, const Polygon& polygon, const Geometry& geometry,
                    const PtrArray<Material>& materials)
{
    if (polygon.cornerCount < 3 || polygon.corners == nullptr || polygon.uv1 == nullptr)
        return false;
    int corners[3];
    for (int i = 0; i < 3; ++i) {
        corners[i] = CornerIndex(polygon.corners[i], geometry);
        if (corners[i] < 0)
            return false;
    }
    writer.BeginChunk(tag);
    writer.WriteInt(POLY_VERTINDEX1.Id(), corners[0]);
    writer.WriteInt(POLY_VERTINDEX2.Id(), corners[1]);
    writer.WriteInt(POLY_VERTINDEX3.Id(), corners[2]);
    writer.WriteVector2(POLY_MAP1.Id(), polygon.uv1[0]);
    writer.WriteVector2(POLY_MAP2.Id(), polygon.uv1[1]);
    writer.WriteVector2(POLY_MAP3.Id(), polygon.uv1[2]);
    if (IsPaintOnMaterial(polygon.material)) {
        writer.WriteInt(POLY_MATINDEX.Id(), kPaintOnIndex);
    } else if (polygon.material != nullptr) {
        const int index = materials.IndexOf(polygon.material);
        if (index >= 0)
            writer.WriteInt(POLY_MATINDEX.Id(), index);
    }
    writer.EndChunk();
    return true;
}

bool ReadPolyChunk(TagFileReader& reader, Polygon& polygon, int (&corners)[3], const PtrArray<Material>& materials)
{
    if (!reader.HasChildren())
        return !reader.Failed();
    const bool mapped = polygon.cornerCount >= 3 && polygon.uv1 != nullptr;
    while (reader.NextChunk()) {
        const int tag = reader.Tag();
        if (tag == POLY_VERTINDEX1.Id()) {
            reader.ReadInt(&corners[0]);
        } else if (tag == POLY_VERTINDEX2.Id()) {
            reader.ReadInt(&corners[1]);
        } else if (tag == POLY_VERTINDEX3.Id()) {
            reader.ReadInt(&corners[2]);
        } else if (mapped && tag == POLY_MAP1.Id()) {
            reader.ReadVector2(polygon.uv1[0]);
        } else if (mapped && tag == POLY_MAP2.Id()) {
            reader.ReadVector2(polygon.uv1[1]);
        } else if (mapped && tag == POLY_MAP3.Id()) {
            reader.ReadVector2(polygon.uv1[2]);
        } else if (tag == POLY_MATINDEX.Id()) {
            int index = 0;
            reader.ReadInt(&index);
            polygon.material = index == kPaintOnIndex ? PaintOnMarker() : ItemAt(materials, index);
        } else {
            reader.Skip();
        }
    }
    return !reader.Failed();
}

void WriteMaterialChunk(TagFileWriter& writer, int tag, const Material& material, const PtrArray<Texture>& textures)
{
    writer.BeginChunk(tag);
    writer.WriteString(MAT_NAME.Id(), material.name.c_str());
    writer.WriteVector3(MAT_COLOR.Id(), material.colour);
    writer.WriteInt(MAT_SHADEALPHA.Id(), material.alphaMode);
    writer.WriteInt(MAT_SHADECOLOR.Id(), material.shadeMode);
    writer.WriteInt(MAT_BLENDSRC.Id(), material.blendSrc);
    writer.WriteInt(MAT_BLENDDST.Id(), material.blendDst);
    writer.WriteFloat(MAT_ALPHA.Id(), material.opacity);
    writer.WriteInt(MAT_FLAGS.Id(), static_cast<int>(material.flags));
    const int index1 = material.texture1 == nullptr ? -1 : textures.IndexOf(material.texture1);
    if (index1 >= 0)
        writer.WriteInt(MAT_TEXINDEX1.Id(), index1);
    const int index2 = material.texture2 == nullptr ? -1 : textures.IndexOf(material.texture2);
    if (index2 >= 0)
        writer.WriteInt(MAT_TEXINDEX2.Id(), index2);
    writer.EndChunk();
}

std::unique_ptr<Material> ReadMaterialChunk(TagFileReader& reader, const PtrArray<Texture>& textures)
{
    auto material = std::make_unique<Material>();
    if (!reader.HasChildren())
        return reader.Failed() ? nullptr : std::move(material);
    while (reader.NextChunk()) {
        const int tag = reader.Tag();
        int value = 0;
        if (tag == MAT_NAME.Id()) {
            QenStr name;
            reader.ReadString(&name);
            material->name = name.c_str();
        } else if (tag == MAT_COLOR.Id()) {
            reader.ReadVector3(material->colour);
        } else if (tag == MAT_BLENDSRC.Id()) {
            reader.ReadInt(&value);
            material->SetBlendSrc(value);
        } else if (tag == MAT_BLENDDST.Id()) {
            reader.ReadInt(&value);
            material->SetBlendDst(value);
        } else if (tag == MAT_SHADEALPHA.Id()) {
            reader.ReadInt(&value);
            material->SetAlphaMode(value);
        } else if (tag == MAT_SHADECOLOR.Id()) {
            reader.ReadInt(&value);
            material->SetShadeMode(value);
        } else if (tag == MAT_ALPHA.Id()) {
            reader.ReadFloat(&material->opacity);
        } else if (tag == MAT_FLAGS.Id()) {
            reader.ReadInt(&value);
            material->flags = static_cast<uint32_t>(value);
        } else if (tag == MAT_TEXINDEX1.Id()) {
            reader.ReadInt(&value);
            material->texture1 = ItemAt(textures, value);
        } else if (tag == MAT_TEXINDEX2.Id()) {
            reader.ReadInt(&value);
            material->texture2 = ItemAt(textures, value);
        } else {
            reader.Skip();
        }
    }
    if (reader.Failed())
        return nullptr;
    return material;
}

void WriteTextureChunk(TagFileWriter& writer, int tag, const Texture& texture)
{
    writer.BeginChunk(tag);
    writer.WriteString(TEX_NAME.Id(), texture.name.c_str());
    writer.WriteInt(TEX_FLAGS.Id(), static_cast<int>(texture.flags & ~Texture::kBuildMipMaps));
    WriteBitmapChunk(writer, TEX_BITMAP.Id(), texture);
    writer.EndChunk();
}

std::unique_ptr<Texture> ReadTextureChunk(TagFileReader& reader)
{
    if (!reader.HasChildren())
        return nullptr;
    int flags = 0;
    std::optional<QenStr> name;
    std::unique_ptr<Image> bitmap;
    while (reader.NextChunk()) {
        if (reader.Tag() == TEX_FLAGS.Id()) {
            reader.ReadInt(&flags);
        } else if (reader.Tag() == TEX_NAME.Id()) {
            name.emplace();
            reader.ReadString(&*name);
        } else if (reader.Tag() == TEX_BITMAP.Id()) {
            bitmap = NewBitmapFromChunk(reader);
        } else {
            reader.Skip();
        }
    }
    if (reader.Failed() || !bitmap)
        return nullptr;
    return std::make_unique<Texture>(*bitmap, name ? name->c_str() : nullptr, bitmap->Format(),
                                     static_cast<uint32_t>(flags));
}
