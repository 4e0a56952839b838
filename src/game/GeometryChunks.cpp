/*
 * Writes and reads the tag-file records for vertices, polygons, materials, textures and meshes. On
 * write, pointers become indexes into the caller's tables; on read, indexes go back to pointers,
 * and an index outside its table becomes null. Writers check everything before BeginChunk, so a
 * refused record leaves the writer untouched. Readers walk children with ForEachChild and skip
 * unknown tags. They build into locals or a unique_ptr that is handed out only after the last
 * check. A mesh's corner indexes are kept aside during the walk and turned into vertex pointers
 * only once every one is checked against the vertex array.
 */
#include "game/GeometryChunks.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Polygon.h"
#include "engine/Texture.h"
#include "engine/Vertex.h"
#include "game/BitmapChunks.h"
#include "game/PaintOn.h"
#include "game/PaintOnMarker.h"
#include "image/Image.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

// The corner's index in geometry's vertex array, or -1 when it does not point into it.
int CornerIndex(const Vertex* corner, const Geometry& geometry)
{
    const Vertex* begin = geometry.vertices;
    const Vertex* end = begin == nullptr ? nullptr : begin + geometry.vertexCount;
    // std::less gives a total order even for a pointer outside the array, where the built-in <
    // would be unspecified. end is one past the last vertex, so with vertexCount 4, begin + 3
    // gives 3 and begin + 4 gives -1. A null array makes every corner -1.
    if (corner == nullptr || begin == nullptr || std::less<const Vertex*>()(corner, begin) ||
        !std::less<const Vertex*>()(corner, end))
        return -1;
    return static_cast<int>(corner - begin);
}

// The index POLY_MATINDEX gets for a material, or -1 for no chunk.
int MaterialIndexOf(Material* material, const PtrArray<Material>& materials)
{
    // The paint-on test comes first, so a table material whose texture1 name starts "PaintOn" or
    // ends "tex.jpg" is written as kPaintOnIndex, not as its own position.
    if (IsPaintOnMaterial(material))
        return kPaintOnIndex;
    // Null gives -1, which PutPolyChunk takes as "write no POLY_MATINDEX".
    return material == nullptr ? -1 : materials.IndexOf(material);
}

// Only the first three corners are checked because a record holds three. uv1 must be set because
// PutPolyChunk reads uv1[0..2], and cornerCount >= 3 keeps corners[0..2] in range.
bool CornersInside(const Polygon& polygon, const Geometry& geometry)
{
    if (polygon.cornerCount < 3 || polygon.corners == nullptr || polygon.uv1 == nullptr)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (CornerIndex(polygon.corners[i], geometry) < 0)
            return false;
    }
    return true;
}

// The polygon record with its corner indexes and material index worked out by the caller.
void PutPolyChunk(TagFileWriter& writer, int tag, const Polygon& polygon, const Geometry& geometry, int materialIndex)
{
    // Callers run CornersInside first, so all three corner indexes written here are non-negative.
    writer.BeginChunk(tag);
    writer.WriteInt(POLY_VERTINDEX1.Id(), CornerIndex(polygon.corners[0], geometry));
    writer.WriteInt(POLY_VERTINDEX2.Id(), CornerIndex(polygon.corners[1], geometry));
    writer.WriteInt(POLY_VERTINDEX3.Id(), CornerIndex(polygon.corners[2], geometry));
    writer.WriteVector2(POLY_MAP1.Id(), polygon.uv1[0]);
    writer.WriteVector2(POLY_MAP2.Id(), polygon.uv1[1]);
    writer.WriteVector2(POLY_MAP3.Id(), polygon.uv1[2]);
    // Leaving the chunk out makes the reader keep whatever material the polygon already had.
    if (materialIndex >= 0)
        writer.WriteInt(POLY_MATINDEX.Id(), materialIndex);
    writer.EndChunk();
}

// Rejects both negative and past-the-end indexes from the file, returning null instead of indexing
// out of range.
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
    // A missing child leaves that field as the caller had it; a repeated one overwrites, so the
    // last wins.
    ForEachChild(reader, [&](int tag) {
        if (tag == VERT_LOC.Id())
            reader.ReadVector3(vertex.position);
        else if (tag == VERT_NORMAL.Id())
            reader.ReadVector3(vertex.normal);
        else
            reader.Skip();
    });
    return !reader.Failed();
}

bool WritePolyChunk(TagFileWriter& writer, int tag, const Polygon& polygon, const Geometry& geometry,
                    const PtrArray<Material>& materials)
{
    // Checked before any chunk is opened, so a refusal writes nothing.
    if (!CornersInside(polygon, geometry))
        return false;
    PutPolyChunk(writer, tag, polygon, geometry, MaterialIndexOf(polygon.material, materials));
    return true;
}

bool ReadPolyChunk(TagFileReader& reader, Polygon& polygon, int (&corners)[3], const PtrArray<Material>& materials)
{
    // Without uv1 storage the map tags fall through to Skip, which still consumes their payload
    // and keeps the reader aligned.
    const bool mapped = polygon.cornerCount >= 3 && polygon.uv1 != nullptr;
    ForEachChild(reader, [&](int tag) {
        if (tag == POLY_VERTINDEX1.Id()) {
            // Corner indexes are not checked here; ReadMeshChunk checks them against the vertex
            // count after the walk.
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
            // kPaintOnIndex is tested before the table lookup. With 5 materials, index 2 gives
            // materials[2] and index 7 gives null.
            polygon.material = index == kPaintOnIndex ? PaintOnMarker() : ItemAt(materials, index);
        } else {
            reader.Skip();
        }
    });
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
    // A texture that is unset or not in the table gets no MAT_TEXINDEX chunk, so the reader leaves
    // it unset.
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
    // Fields whose child is absent keep the Material constructor's defaults.
    auto material = std::make_unique<Material>();
    ForEachChild(reader, [&](int tag) {
        // Reset for each child so that a failed read does not carry over the previous child's
        // value.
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
            // The raw value replaces every flag bit at the point where the child appears.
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
    });
    // Returning null drops the partly filled material through its unique_ptr.
    if (reader.Failed())
        return nullptr;
    return material;
}

void WriteTextureChunk(TagFileWriter& writer, int tag, const Texture& texture)
{
    writer.BeginChunk(tag);
    writer.WriteString(TEX_NAME.Id(), texture.name.c_str());
    // The mip-map request bit is masked out before writing, whatever the texture's flags hold.
    writer.WriteInt(TEX_FLAGS.Id(), static_cast<int>(texture.flags & ~Texture::kBuildMipMaps));
    WriteBitmapChunk(writer, TEX_BITMAP.Id(), texture);
    writer.EndChunk();
}

std::unique_ptr<Texture> ReadTextureChunk(TagFileReader& reader)
{
    int flags = 0;
    std::optional<QenStr> name;
    // Kept in locals because the Texture is built in one call from all three. The optional tells
    // an absent name (passed as nullptr) from an empty one.
    std::unique_ptr<Image> bitmap;
    ForEachChild(reader, [&](int tag) {
        if (tag == TEX_FLAGS.Id()) {
            reader.ReadInt(&flags);
        } else if (tag == TEX_NAME.Id()) {
            name.emplace();
            reader.ReadString(&*name);
        } else if (tag == TEX_BITMAP.Id()) {
            // A later TEX_BITMAP replaces the earlier image, which the unique_ptr frees.
            bitmap = NewBitmapFromChunk(reader);
        } else {
            reader.Skip();
        }
    });
    if (reader.Failed() || !bitmap)
        return nullptr;
    // The pixel format comes from the decoded bitmap, not from the flags.
    return std::make_unique<Texture>(*bitmap, name ? name->c_str() : nullptr, bitmap->Format(),
                                     static_cast<uint32_t>(flags));
}

bool WriteMeshChunk(TagFileWriter& writer, int tag, const Mesh& mesh, int index, const PtrArray<Material>& materials)
{
    // With at most kPaintOnIndex materials the highest real index is kPaintOnIndex - 1, so no real
    // index can be read back as the paint-on marker.
    if (materials.Count() > static_cast<unsigned>(kPaintOnIndex) || mesh.geometry == nullptr)
        return false;
    const Geometry& geometry = *mesh.geometry;
    // Every polygon is checked before BeginChunk, so one bad polygon leaves nothing written
    // instead of a truncated record.
    for (int p = 0; p < geometry.polygonCount; ++p) {
        if (!CornersInside(geometry.polygons[p], geometry))
            return false;
    }
    writer.BeginChunk(tag);
    writer.WriteInt(MESH_NUMPOLYS.Id(), geometry.polygonCount);
    writer.WriteInt(MESH_NUMVERTS.Id(), geometry.vertexCount);
    writer.WriteString(MESH_NAME.Id(), mesh.name.c_str());
    writer.WriteInt(MESH_INDEX.Id(), index);
    writer.WriteVector3(MESH_LOC.Id(), mesh.position);
    writer.WriteVector3(MESH_MATRIXX.Id(), mesh.local[0]);
    writer.WriteVector3(MESH_MATRIXY.Id(), mesh.local[1]);
    writer.WriteVector3(MESH_MATRIXZ.Id(), mesh.local[2]);
    for (int v = 0; v < geometry.vertexCount; ++v)
        WriteVertChunk(writer, MESH_VERT.Id(), geometry.vertices[v]);
    // Neighbouring polygons mostly share a material: its index is looked up once per run.
    Material* lastMaterial = nullptr;
    // Starts as the index of a null material, so the cache is already correct while polygons have
    // a null material.
    int lastIndex = MaterialIndexOf(nullptr, materials);
    for (int p = 0; p < geometry.polygonCount; ++p) {
        const Polygon& polygon = geometry.polygons[p];
        if (polygon.material != lastMaterial) {
            lastMaterial = polygon.material;
            lastIndex = MaterialIndexOf(lastMaterial, materials);
        }
        // Goes straight to PutPolyChunk because the corners were checked above.
        PutPolyChunk(writer, MESH_POLY.Id(), polygon, geometry, lastIndex);
    }
    writer.EndChunk();
    return true;
}

Mesh* ReadMeshChunk(TagFileReader& reader, PtrArray<Mesh>& meshTable, const PtrArray<Material>& materials)
{
    // The record's payload size bounds the counts read below.
    const uint64_t recordBytes = reader.Length();
    int polygonCount = 0;
    int vertexCount = 0;
    std::unique_ptr<Mesh> mesh;
    std::vector<int> corners;
    int verticesRead = 0;
    int polygonsRead = 0;
    std::optional<int> index;
    std::optional<QenStr> name;
    Vector3 position;
    Vector3 rows[3];
    // Rows 0-2 of the matrix, then the position: only fields present in the record override the
    // Mesh's defaults.
    bool placed[4] = {false, false, false, false};
    bool refused = false;
    ForEachChild(reader, [&](int tag) {
        if (tag == MESH_NUMPOLYS.Id()) {
            // Once the mesh is built its polygon count is fixed, so a later MESH_NUMPOLYS is
            // ignored.
            if (!mesh)
                reader.ReadInt(&polygonCount);
        } else if (tag == MESH_NUMVERTS.Id()) {
            // The sum is taken in 64 bits so huge counts cannot wrap. Example: 60 vertices and 50
            // polygons need 880 bytes, so an 800-byte record is refused.
            reader.ReadInt(&vertexCount);
            // Every vertex and polygon record takes at least its 8-byte header, so the counts must fit the record.
            if (mesh || vertexCount < 0 || polygonCount < 0 ||
                (uint64_t(vertexCount) + uint64_t(polygonCount)) * 8 > recordBytes) {
                refused = true;
                // Returning ends only this child; the walk goes on to the record's end and refused
                // makes the result null.
                return;
            }
            mesh = std::make_unique<Mesh>(vertexCount, polygonCount);
            // A mesh whose arrays did not come out at the requested sizes is refused rather than
            // indexed past their ends.
            if (mesh->geometry->vertexCount != vertexCount || mesh->geometry->polygonCount != polygonCount) {
                refused = true;
                return;
            }
            // Three slots per polygon, zero until its record fills them.
            corners.assign(size_t(polygonCount) * 3, 0);
        } else if (tag == MESH_NAME.Id()) {
            name.emplace();
            reader.ReadString(&*name);
        } else if (tag == MESH_LOC.Id()) {
            reader.ReadVector3(position);
            placed[3] = true;
        } else if (tag == MESH_MATRIXX.Id() || tag == MESH_MATRIXY.Id() || tag == MESH_MATRIXZ.Id()) {
            const int row = tag == MESH_MATRIXX.Id() ? 0 : (tag == MESH_MATRIXY.Id() ? 1 : 2);
            reader.ReadVector3(rows[row]);
            placed[row] = true;
        } else if (tag == MESH_VERT.Id()) {
            if (refused || !mesh || verticesRead >= vertexCount) {
                refused = true;
                // Skipping keeps the reader aligned on the next sibling even though the record is
                // already refused.
                reader.Skip();
                return;
            }
            ReadVertChunk(reader, mesh->geometry->vertices[verticesRead++]);
        } else if (tag == MESH_POLY.Id()) {
            if (refused || !mesh || polygonsRead >= polygonCount) {
                refused = true;
                reader.Skip();
                return;
            }
            int* corner = &corners[size_t(polygonsRead) * 3];
            int read[3] = {0, 0, 0};
            // Read into a local first and copied into the polygon's three slots of the side
            // buffer.
            ReadPolyChunk(reader, mesh->geometry->polygons[polygonsRead], read, materials);
            std::copy(read, read + 3, corner);
            ++polygonsRead;
        } else if (tag == MESH_INDEX.Id()) {
            int value = 0;
            reader.ReadInt(&value);
            // The index is still stored, but refused discards the whole mesh.
            if (value < 0 || value > 65535)
                refused = true;
            index = value;
        } else {
            reader.Skip();
        }
    });
    // Also catches a record with no MESH_NUMVERTS; the unique_ptr frees any mesh built.
    if (refused || reader.Failed() || !mesh)
        return nullptr;
    Geometry& geometry = *mesh->geometry;
    for (int p = 0; p < geometry.polygonCount; ++p) {
        for (int i = 0; i < 3; ++i) {
            // A polygon with no record keeps corners 0, 0, 0. That is vertex 0 when vertices
            // exist, and a refusal when there are none.
            const int corner = corners[size_t(p) * 3 + size_t(i)];
            if (corner < 0 || corner >= geometry.vertexCount)
                return nullptr;
            geometry.polygons[p].corners[i] = &geometry.vertices[corner];
        }
    }
    if (name)
        mesh->name = name->c_str();
    if (placed[3])
        mesh->position = position;
    for (int row = 0; row < 3; ++row) {
        if (placed[row])
            mesh->local[row] = rows[row];
    }
    // Released only after every check, when the table takes ownership.
    Mesh* built = mesh.release();
    if (index)
        meshTable.SetAt(built, static_cast<unsigned>(*index));
    else
        meshTable.Add(built);
    return built;
}
