/*
 * Builds a small, valid 3DS byte stream and records the offsets of chosen fields while writing it.
 * The stream holds a material with a map, a mesh with mapping and a face group, a camera, and a
 * one-key location track. Each table row then damages the stream, by patching a length, count or
 * index, appending a cut chunk, or nesting chunks too deep, and loads it with a texture manager
 * that already holds one texture. Rows expecting 0 must load. Rows expecting 2 must leave the
 * scene empty, and the manager must hold only its earlier texture.
 */
#include "scene/Scene3DS.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/Mesh.h"
#include "scene/SceneFixtures.h"

namespace {

using S = Scene3dsBytes;
using Bytes = std::vector<uint8_t>;

// Offsets of the fields the rows change, recorded while the scene is written.
struct Marks {
    // Each field is a byte offset into the written stream, taken from Here() just before the value
    // that a row patches.
    size_t materialLength, vertexCount, faceCount, faceCornerC, groupCount, groupIndex, mappingCount, keyCount,
        keyFlags;
};

// A material with a map (so a texture is added before anything below fails), a mesh with mapping and a face
// group, a camera, and a location track with one key. extra writes more chunks into the editor data.
S Base(Marks& marks, const std::function<void(S&)>& extra = {})
{
    S s;
    s.BeginFile();
    // The material chunk starts at Here(); its four-byte length follows the two-byte id, just as
    // the main chunk's length sits at offset 2.
    marks.materialLength = s.Here() + 2;
    s.BeginMaterial("M").Map(S::kTextureMap1, "T.BMP").End();
    // The vertex count is a U16 of 3, so a corner or mapping index of 3 is one past the end.
    s.BeginObject("box").Begin(S::kTrimesh).Begin(S::kVertices);
    marks.vertexCount = s.Here();
    s.U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    s.Begin(S::kMapping);
    marks.mappingCount = s.Here();
    s.U16(3).Floats({0, 0, 1, 0, 0, 1}).End();
    s.Begin(S::kFaces);
    marks.faceCount = s.Here();
    // The face's corners are 0, 1 and then 2 at faceCornerC, followed by a zero U16; patching 3
    // there makes the corner equal to the vertex count.
    s.U16(1).U16(0).U16(1);
    marks.faceCornerC = s.Here();
    s.U16(2).U16(0).Begin(S::kFaceMaterial).Name("M");
    // The face group names material "M" and lists one face index, 0; patching it to 1 equals the
    // face count of 1.
    marks.groupCount = s.Here();
    s.U16(1);
    marks.groupIndex = s.Here();
    s.U16(0).End().End().End().End();
    s.BeginObject("Cam").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().End();
    if (extra) extra(s);
    s.End();
    s.Begin(S::kKeyframer).Time(0, 10).Begin(S::kObjectTrack).NodeId(0).NodeHeader("box", 0xFFFF);
    // keyCount marks a U32 count of 1, and keyFlags marks the U32 just before the key's three
    // floats.
    s.Begin(S::kLocationKeys).U16(0).Zeros(8);
    marks.keyCount = s.Here();
    s.U32(1).U16(0);
    marks.keyFlags = s.Here();
    s.U32(0).Floats({1, 2, 3});
    return s.EndAll();
}

// Rebuilds the base scene and writes value at the offset named by the pointer to member; a width
// of 2 writes a U16, and any other width writes four bytes.
Bytes Patched(size_t Marks::*field, uint32_t value, int width)
{
    Marks marks{};
    S s = Base(marks);
    if (width == 2)
        s.PatchU16(marks.*field, static_cast<uint16_t>(value));
    else
        s.PatchU32(marks.*field, value);
    return s.Data();
}

Bytes WithExtra(const std::function<void(S&)>& extra)
{
    Marks marks{};
    return Base(marks, extra).Data();
}

// The main chunk is the first level, and levels - 1 editor chunks are nested inside it; 32 levels
// load and 33 are rejected.
Bytes Nested(int levels)
{
    S s;
    s.Begin(S::kMain);
    for (int i = 1; i < levels; ++i) s.Begin(S::kEditor);
    return s.EndAll().Data();
}

// error is the expected Error(): 0 for a scene that loads, 2 for a rejected one.
struct Row {
    const char* name;
    std::function<Bytes()> bytes;
    int error;
};

TEST(Scene3DSMalformed, DamagedFilesFailAndLeaveNothing)
{
    Marks m{};
    const Bytes base = Base(m).Data();
    const Row rows[] = {
        {"the base scene", [&] { return base; }, 0},
        {"bytes after the main chunk", [&] { Bytes b = base; b.insert(b.end(), {1, 2, 3, 0x4D, 0x4D}); return b; }, 0},
        {"nesting of 32 levels", [] { return Nested(32); }, 0},
        {"a mesh without mapping", [] { return WithExtra([](S& s) { s.BeginObject("plain").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End(); }); }, 0},
        {"an empty file", [] { return Bytes{}; }, 2},
        {"first chunk not 0x4D4D", [&] { Bytes b = base; b[0] = 0x4C; return b; }, 2},
        {"main length 5", [&] { Bytes b = base; S::PatchLE(b, 2, 5, 4); return b; }, 2},
        {"main length past the file", [&] { Bytes b = base; S::PatchLE(b, 2, static_cast<uint32_t>(b.size() + 1), 4); return b; }, 2},
        {"main length 0xFFFFFFFF", [&] { Bytes b = base; S::PatchLE(b, 2, 0xFFFFFFFF, 4); return b; }, 2},
        {"a chunk of length 0", [] { return Patched(&Marks::materialLength, 0, 4); }, 2},
        {"a chunk of length 5", [] { return Patched(&Marks::materialLength, 5, 4); }, 2},
        {"a chunk past its parent's end", [] { return Patched(&Marks::materialLength, 0x7FFFFFFF, 4); }, 2},
        {"a cut chunk header at a chunk's end", [] { return WithExtra([](S& s) { s.U16(0x1234).U8(1); }); }, 2},
        {"vertex count 0x7FFF", [] { return Patched(&Marks::vertexCount, 0x7FFF, 2); }, 2},
        {"face count 0xFFFF", [] { return Patched(&Marks::faceCount, 0xFFFF, 2); }, 2},
        {"mapping count 0x7FFF", [] { return Patched(&Marks::mappingCount, 0x7FFF, 2); }, 2},
        {"group count 0x7FFF", [] { return Patched(&Marks::groupCount, 0x7FFF, 2); }, 2},
        {"key count 0x7FFFFFFF", [] { return Patched(&Marks::keyCount, 0x7FFFFFFF, 4); }, 2},
        {"a key whose spline values do not fit", [] { return Patched(&Marks::keyFlags, 0x00010000, 4); }, 2},
        {"a face corner equal to the vertex count", [] { return Patched(&Marks::faceCornerC, 3, 2); }, 2},
        {"a group index equal to the face count", [] { return Patched(&Marks::groupIndex, 1, 2); }, 2},
        {"nesting of 33 levels", [] { return Nested(33); }, 2},
        {"faces without vertices", [] { return WithExtra([](S& s) { s.BeginObject("f").Begin(S::kTrimesh).BeginFaces({{0, 0, 0, 0}}).End().End().End(); }); }, 2},
        {"a damaged mesh after two meshes in one object",
         [] { return WithExtra([](S& s) { s.BeginObject("three").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).Begin(S::kTrimesh).BeginFaces({{0, 0, 0, 0}}).End().End().End(); }); }, 2},
        {"mapping shorter than the vertices used",
         [] { return WithExtra([](S& s) { s.BeginObject("u").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}, {{0, 0}, {1, 1}}).End(); }); }, 2},
        {"an object name without terminator", [] { return WithExtra([](S& s) { s.Begin(S::kObject).U8('a').U8('b').End(); }); }, 2},
        {"a map name without terminator",
         [] { return WithExtra([](S& s) { s.BeginMaterial("N").Begin(S::kTextureMap1).Begin(S::kMapName).U8('X').End().End().End(); }); }, 2},
        {"camera fields cut", [] { return WithExtra([](S& s) { s.BeginObject("c").Begin(S::kCamera).Zeros(20).End().End(); }); }, 2},
        {"a time chunk of 4 bytes", [] { return WithExtra([](S& s) { s.Begin(S::kTime).U32(1).End(); }); }, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextureManager manager;
        // Added before the load, so a failed load must remove the "T.BMP" texture it added while
        // keeping this one.
        Texture* kept = manager.Add(new Texture("KEEP", 2, 2, 16, 3));
        LoadedScene loaded(row.bytes(), &manager);
        EXPECT_EQ(loaded->Error(), row.error);
        // A scene that loads is only checked for its error code.
        if (row.error == 0) continue;
        EXPECT_EQ(loaded->GetWorld(), nullptr);
        EXPECT_EQ(loaded->GetMeshCount(), 0);
        EXPECT_EQ(loaded->GetCameraCount(), 0);
        EXPECT_EQ(loaded->GetMaterialCount(), 0);
        EXPECT_EQ(loaded->Nodes().Count(), 0);
        EXPECT_EQ(loaded->GetPath(), nullptr);
        EXPECT_EQ(manager.ToArray(), std::vector<Texture*>{kept});
    }
}

}  // namespace
