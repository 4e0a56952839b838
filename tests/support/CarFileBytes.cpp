/*
 * Turns readable car descriptions into tag-file bytes by nesting TagFileBytes Begin and End calls.
 * Each Append function opens a chunk under the tag its caller gives, writes its fields as child
 * chunks and closes it, so the calls nest in the same order as the chunks. CarFile wraps a version
 * chunk and one car-data chunk inside the outer car-file chunk. Lists of floats and ints are
 * written as raw chunks, four bytes per value with the low byte first.
 */
#include "support/CarFileBytes.h"

#include <bit>

using namespace CarTags;

namespace {

// bit_cast keeps the IEEE bits of each float; for example, 1.0f is written as 00 00 80 3F.
std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    for (float value : values) {
        const uint32_t word = std::bit_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    return bytes;
}

// A negative value keeps its two's-complement bits; -1 is written as FF FF FF FF.
std::vector<uint8_t> IntBytes(const std::vector<int>& values)
{
    std::vector<uint8_t> bytes;
    for (int value : values) {
        const uint32_t word = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    return bytes;
}

void Vector3Chunk(TagFileBytes& out, uint32_t tag, const std::array<float, 3>& v)
{
    out.Raw(tag, FloatBytes({v[0], v[1], v[2]}));
}

// Format codes not listed give 0 bytes per pixel.
int BytesPerPixel(int format)
{
    switch (format) {
    case 8: case 9: case 10: case 11: return 1;
    case 14: case 15: case 16: case 17: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

}  // namespace

void AppendBitmap(TagFileBytes& out, uint32_t tag, const BitmapDesc& bitmap)
{
    out.Begin(tag);
    out.Int(BITMAP_WIDTH, bitmap.width);
    out.Int(BITMAP_HEIGHT, bitmap.height);
    out.Int(BITMAP_FORMAT, bitmap.format);
    std::vector<uint8_t> pixels = bitmap.pixels;
    // When no pixels are given, the function fills in zero bytes sized by width, height and
    // format. A 4 by 2 bitmap in format 24 gets 24 bytes, and a format code not listed gets none.
    if (pixels.empty())
        pixels.assign(static_cast<size_t>(bitmap.width) * bitmap.height * BytesPerPixel(bitmap.format), 0);
    out.Raw(BITMAP_DATA, pixels);
    out.End();
}

void AppendTexture(TagFileBytes& out, uint32_t tag, const TextureDesc& texture)
{
    out.Begin(tag);
    out.String(TEX_NAME, texture.name);
    out.Int(TEX_FLAGS, texture.flags);
    AppendBitmap(out, TEX_BITMAP, texture.bitmap);
    out.End();
}

void AppendMaterial(TagFileBytes& out, uint32_t tag, const MaterialDesc& material)
{
    out.Begin(tag);
    out.String(MAT_NAME, material.name);
    Vector3Chunk(out, MAT_COLOR, material.colour);
    // Every material gets these same shade, blend and alpha values; only the colour, name, shade
    // mode, flags and texture come from the description.
    out.Int(MAT_SHADEALPHA, 0);
    out.Int(MAT_SHADECOLOR, material.shadeMode);
    out.Int(MAT_BLENDSRC, 1);
    out.Int(MAT_BLENDDST, 0);
    out.Float(MAT_ALPHA, 1.0f);
    out.Int(MAT_FLAGS, material.flags);
    // A negative texture index leaves out the texture chunk altogether.
    if (material.texture1 >= 0)
        out.Int(MAT_TEXINDEX1, material.texture1);
    out.End();
}

void AppendMesh(TagFileBytes& out, uint32_t tag, const MeshDesc& mesh)
{
    out.Begin(tag);
    // The counts come from the vectors' sizes, so they always match the vertex and polygon chunks
    // that follow.
    out.Int(MESH_NUMPOLYS, static_cast<int>(mesh.polygons.size()));
    out.Int(MESH_NUMVERTS, static_cast<int>(mesh.vertices.size()));
    out.String(MESH_NAME, mesh.name);
    out.Int(MESH_INDEX, mesh.index);
    Vector3Chunk(out, MESH_LOC, mesh.position);
    Vector3Chunk(out, MESH_MATRIXX, mesh.matrix[0]);
    Vector3Chunk(out, MESH_MATRIXY, mesh.matrix[1]);
    Vector3Chunk(out, MESH_MATRIXZ, mesh.matrix[2]);
    for (const auto& vertex : mesh.vertices) {
        out.Begin(MESH_VERT);
        Vector3Chunk(out, VERT_LOC, vertex);
        // Every vertex gets the same normal, (0, 0, 1).
        Vector3Chunk(out, VERT_NORMAL, {0.0f, 0.0f, 1.0f});
        out.End();
    }
    for (const PolyDesc& polygon : mesh.polygons) {
        out.Begin(MESH_POLY);
        out.Int(POLY_VERTINDEX1, polygon.corners[0]);
        out.Int(POLY_VERTINDEX2, polygon.corners[1]);
        out.Int(POLY_VERTINDEX3, polygon.corners[2]);
        out.Raw(POLY_MAP1, FloatBytes({polygon.uv[0][0], polygon.uv[0][1]}));
        out.Raw(POLY_MAP2, FloatBytes({polygon.uv[1][0], polygon.uv[1][1]}));
        out.Raw(POLY_MAP3, FloatBytes({polygon.uv[2][0], polygon.uv[2][1]}));
        // A negative material index leaves out the material chunk for that polygon.
        if (polygon.material >= 0)
            out.Int(POLY_MATINDEX, polygon.material);
        out.End();
    }
    out.End();
}

void AppendPart(TagFileBytes& out, uint32_t tag, const PartDesc& part)
{
    out.Begin(tag);
    out.Int(PD_ID, part.id);
    out.String(PD_NAME, part.name);
    out.Int(PD_CUSTOM, part.custom ? 1 : 0);
    out.Int(PD_REGION, part.region);
    out.String(PD_MESHNAME, part.meshName);
    out.Float(PD_COSTMIN, part.costMin);
    out.Float(PD_COSTMAX, part.costMax);
    // Raw is called for both dependency lists even when a list is empty.
    out.Raw(PD_ATTACHDEP, IntBytes(part.attachDeps));
    out.Raw(PD_REMOVEDEP, IntBytes(part.removeDeps));
    out.Int(PD_MUTEXCSET, part.mutexSet);
    out.Int(PD_AMEA, part.amea ? 1 : 0);
    // This field is always written as 1, whatever the description holds.
    out.Int(PD_VIC, 1);
    out.Int(PD_SPECIAL, part.special);
    for (const auto& bolt : part.bolts)
        Vector3Chunk(out, PD_BOLT, bolt);
    // The multi-material chunk is written only when multiMat is set. Its switch polygons are
    // copied into a std::vector<int> because IntBytes takes that type.
    if (part.multiMat) {
        out.Begin(PD_MULTIMAT);
        for (int index : part.multiMat->materials)
            out.Int(MMAT_MATERIALINDEX, index);
        std::vector<int> switches(part.multiMat->switchPolys.begin(), part.multiMat->switchPolys.end());
        out.Raw(MMAT_SWITCHPOLYLIST, IntBytes(switches));
        out.End();
    }
    out.End();
}

void AppendCarData(TagFileBytes& out, const CarDesc& car)
{
    out.Begin(CARDATA);
    // Id, name and minimum skill are written only when set, so a test can describe a car that
    // lacks any of them.
    if (car.id)
        out.Int(CD_ID, *car.id);
    if (car.name)
        out.String(CD_NAME, *car.name);
    if (car.minSkill)
        out.Int(CD_MINSKILL, *car.minSkill);
    for (const TextureDesc& texture : car.textures)
        AppendTexture(out, CD_TEXTURE, texture);
    for (const MaterialDesc& material : car.materials)
        AppendMaterial(out, CD_MATERIAL, material);
    // Each auto mesh is followed by every spec mesh with the same index. A spec mesh whose index
    // matches no auto mesh is never written, and one that matches several is written after each of
    // them.
    for (const MeshDesc& mesh : car.meshes) {
        AppendMesh(out, CD_AUTOMESH, mesh);
        for (const MeshDesc& spec : car.specMeshes) {
            if (spec.index == mesh.index)
                AppendMesh(out, CD_SPECMESH, spec);
        }
    }
    for (const PartDesc& part : car.parts)
        AppendPart(out, CD_PARTDATA, part);
    // Each ignition part id gets a chunk of its own.
    for (int partId : car.ignitionParts) {
        out.Begin(CD_SOUND_IGNITION);
        out.Int(IS_PARTID, partId);
        out.End();
    }
    out.End();
}

std::vector<uint8_t> CarFile(const CarDesc& car)
{
    TagFileBytes out;
    out.Begin(CARFILE);
    // The version is always written as 1.
    out.Int(VERSION, 1);
    AppendCarData(out, car);
    out.End();
    return out.Data();
}
