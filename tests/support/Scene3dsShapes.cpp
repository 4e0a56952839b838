/*
 * Builds every scene with Scene3dsBytes, mostly through local builders. BoxTrack gives a
 * one-triangle file with an object track left open, and Keyframer gives an empty editor with the
 * keyframer open. Grid writes a vertex-and-face mesh, and KeyedDummy and DummyNode write dummy
 * nodes. Each public function writes the chunks that grow with its arguments, then closes
 * everything with EndAll before returning the bytes.
 */
#include "support/Scene3dsShapes.h"

#include <functional>
#include <string_view>

#include "support/Scene3dsBytes.h"

namespace Scene3dsShapes {

namespace {

using S = Scene3dsBytes;

// The file's one mesh, a triangle, and the object track of its node, open for a key track.
S BoxTrack()
{
    S s;
    // The two trailing Ends close the object and the editor, so only main is open when the
    // keyframer begins.
    s.BeginFile().BeginObject("box").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End().End();
    s.Begin(S::kKeyframer).Begin(S::kObjectTrack).NodeId(0).NodeHeader("box", 0xFFFF);
    return s;
}

S& FramedKey(S& s, int frame, std::initializer_list<float> value)
{
    // The frame is split: its low 16 bits go into the frame field and its high bits into the flag
    // word. For example, 70000 (0x11170) writes 0x1170 with flag word 1. No header floats are
    // written.
    return s.Key(static_cast<std::uint16_t>(frame & 0xFFFF), static_cast<std::uint32_t>(frame) >> 16, {}, value);
}

// Dummy "d<i>" with a location key at the file point (i, 0, 0), in the open track.
S& KeyedDummy(S& s, int i)
{
    s.Begin(S::kDummyName).Name(std::string("d").append(std::to_string(i))).End();
    // The key's x is i, so each dummy's position tells which dummy it is.
    return s.BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {static_cast<float>(i), 0, 0}).End();
}

// A triangle-mesh chunk of the given vertices at (i % 256, i / 256, i % 7) and a face for every three, in the open
// object; the mesh chunk stays open.
S& Grid(S& s, int vertices)
{
    // Vertex i goes to (i % 256, i / 256, i % 7). For example, vertex 300 lies at (44, 1, 6).
    s.Begin(S::kTrimesh).Begin(S::kVertices).U16(static_cast<std::uint16_t>(vertices));
    for (int i = 0; i < vertices; ++i)
        s.Floats({static_cast<float>(i % 256), static_cast<float>(i / 256), static_cast<float>(i % 7)});
    // Vertices past the last multiple of three get no face. For example, 10 vertices give 3 faces
    // over vertices 0 to 8.
    s.End().Begin(S::kFaces).U16(static_cast<std::uint16_t>(vertices / 3));
    for (int f = 0; f < vertices / 3; ++f) {
        const auto v = static_cast<std::uint16_t>(3 * f);
        s.U16(v).U16(static_cast<std::uint16_t>(v + 1)).U16(static_cast<std::uint16_t>(v + 2)).U16(0);
    }
    // This End closes the face chunk; the trimesh chunk is left open for the caller.
    return s.End();
}

// An empty editor chunk, the keyframer chunk open.
S Keyframer()
{
    S s;
    // The End closes the editor chunk BeginFile left open, so the keyframer sits directly in main.
    s.BeginFile().End().Begin(S::kKeyframer);
    return s;
}

}  // namespace

int KeyFrame(KeyOrder order, int count, int i)
{
    // For example, count 4 gives frames 4, 0, 1, 2.
    if (order == KeyOrder::kLateFirst) return i == 0 ? count : i - 1;
    // evens is the number of even indices below count. For example, count 5 gives evens 3 and
    // frames 0, 2, 4, 1, 3.
    const int evens = (count + 1) / 2;
    return i < evens ? 2 * i : 2 * (i - evens) + 1;
}

std::vector<std::uint8_t> LocationKeys(const std::vector<LocationKey>& keys)
{
    S s = BoxTrack();
    s.BeginTrack(S::kLocationKeys, static_cast<std::uint32_t>(keys.size()));
    for (const LocationKey& key : keys) FramedKey(s, key.frame, {key.x, 0, 0});
    return s.EndAll().Data();
}

std::vector<std::uint8_t> LocationKeys(KeyOrder order, int count)
{
    std::vector<LocationKey> keys;
    // Key i stores x = i in file order, whatever frame it has.
    for (int i = 0; i < count; ++i) keys.push_back({KeyFrame(order, count, i), static_cast<float>(i)});
    return LocationKeys(keys);
}

std::vector<std::uint8_t> RotationKeys(KeyOrder order, int count)
{
    S s = BoxTrack();
    s.BeginTrack(S::kRotationKeys, static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i)
        FramedKey(s, KeyFrame(order, count, i), {1.0f / 65536.0f, 0, 0, 1});
    return s.EndAll().Data();
}

std::vector<std::uint8_t> ManyMatrices(int vertices, int matrices)
{
    S s;
    s.BeginFile().BeginObject("box");
    // Grid leaves the trimesh open, so every matrix chunk becomes its sub-chunk.
    Grid(s, vertices);
    for (int i = 0; i < matrices; ++i) s.MeshMatrix({0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1});
    return s.EndAll().Data();
}

std::vector<std::uint8_t> ManyMaps(int count, int names)
{
    S s;
    s.BeginFile();
    for (int i = 0; i < count; ++i) {
        const std::string material = std::string("m").append(std::to_string(i));
        // names must be positive for the modulo. For example, count 4 with names 2 gives map0,
        // map1, map0, map1.
        const std::string map = std::string("map").append(std::to_string(i % names)).append(".bmp");
        // Map closes itself, and this End closes the material BeginMaterial left open.
        s.BeginMaterial(material).Map(S::kTextureMap1, map).End();
    }
    return s.EndAll().Data();
}

std::vector<std::uint8_t> RepeatedOpacityMaps(int count)
{
    S s;
    // The material stays open, so every opacity map joins it after the texture map.
    s.BeginFile().BeginMaterial("m").Map(S::kTextureMap1, "base.png");
    for (int i = 0; i < count; ++i) s.Map(S::kOpacityMap, "mask.png");
    return s.EndAll().Data();
}

std::vector<std::uint8_t> NamedItems(const std::vector<std::string>& names)
{
    S s;
    s.BeginFile();
    for (const std::string& name : names) s.BeginMaterial(name).Map(S::kTextureMap1, name).End();
    for (const std::string& name : names) {
        // The mesh is written by hand: three vertices and the face 0, 1, 2 with flags 0. The final
        // three Ends close the faces, the trimesh and the object.
        s.BeginObject(name).Begin(S::kTrimesh).Begin(S::kVertices).U16(3).Floats({0, 0, 0}).Floats({1, 0, 0});
        s.Floats({0, 1, 0}).End().Begin(S::kFaces).U16(1).U16(0).U16(1).U16(2).U16(0).End().End().End();
    }
    return s.EndAll().Data();
}

std::vector<std::string> NamesSharingLowHashBits(int count, int bits)
{
    // bits must be smaller than the width of size_t for the shift to be defined. For example, bits
    // 4 gives a mask of 15.
    const std::size_t mask = (std::size_t{1} << bits) - 1;
    std::vector<std::string> names;
    std::size_t wanted = 0;
    for (long long k = 0; static_cast<int>(names.size()) < count; ++k) {
        std::string name = std::string("map").append(std::to_string(k)).append(".bmp");
        const std::size_t low = std::hash<std::string_view>{}(name) & mask;
        // The first candidate, map0.bmp, sets the low bits that every later name must match. The
        // loop ends only once count names have matched.
        if (names.empty()) wanted = low;
        if (low == wanted) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::uint8_t> TargetChain(int targets, int dummies)
{
    S s = Keyframer();
    for (int i = 0; i < targets; ++i) {
        s.Begin(S::kTargetTrack).NodeId(static_cast<std::uint16_t>(i));
        // Target i names target i - 1 as its parent, and the first uses 0xFFFF for none.
        s.NodeHeader(std::string("t").append(std::to_string(i)), i == 0 ? 0xFFFF : static_cast<std::uint16_t>(i - 1));
        s.End();
    }
    // One object track holds every dummy, so they all share id 300. With targets 0, the parent -1
    // becomes 0xFFFF.
    s.Begin(S::kObjectTrack).NodeId(300).NodeHeader("$$$DUMMY", static_cast<std::uint16_t>(targets - 1));
    for (int i = 0; i < dummies; ++i) KeyedDummy(s, i);
    return s.EndAll().Data();
}

// Dummy "d<i>" in an object track of its own, with the id i and that parent.
S& DummyNode(S& s, int i, std::uint16_t parent)
{
    s.Begin(S::kObjectTrack).NodeId(static_cast<std::uint16_t>(i)).NodeHeader("$$$DUMMY", parent);
    return KeyedDummy(s, i).End();
}

std::vector<std::uint8_t> ParentCycles(int cycles, int length, int below)
{
    S s = Keyframer();
    for (int i = 0; i < cycles * length; ++i)
        DummyNode(s, i, static_cast<std::uint16_t>(i % length == length - 1 ? i - length + 1 : i + 1));
    // One more track, id 65000, places the remaining dummies under dummy 0, which lies inside the
    // first cycle.
    s.Begin(S::kObjectTrack).NodeId(65000).NodeHeader("$$$DUMMY", 0);
    for (int i = 0; i < below; ++i) KeyedDummy(s, cycles * length + i);
    return s.EndAll().Data();
}

std::vector<std::uint8_t> IdChains(int chains, int length)
{
    S s = Keyframer();
    for (int i = 0; i < chains * length; ++i)
        DummyNode(s, i, i % length == 0 ? 0xFFFF : static_cast<std::uint16_t>(i - 1));
    return s.EndAll().Data();
}

std::vector<std::uint8_t> BareChunks(BareChunk kind, int count)
{
    S s;
    s.BeginFile();
    // The trimesh and object kinds stay inside the editor; the other kinds close it and write into
    // the keyframer.
    if (kind == BareChunk::kTrimesh) {
        s.BeginObject("box");
        for (int i = 0; i < count; ++i) s.Begin(S::kTrimesh).End();
        return s.EndAll().Data();
    }
    if (kind == BareChunk::kObject) {
        // An empty name still writes its NUL byte.
        for (int i = 0; i < count; ++i) s.BeginObject("").Begin(S::kTrimesh).End().End();
        return s.EndAll().Data();
    }
    s.End().Begin(S::kKeyframer);
    for (int i = 0; i < count; ++i) {
        // Any kind other than kDummy, by this point kTarget, takes the empty-track branch.
        if (kind == BareChunk::kDummy)
            s.Begin(S::kDummyName).Name("").End();
        else
            s.Begin(S::kTargetTrack).End();
    }
    return s.EndAll().Data();
}

std::vector<std::uint8_t> PivotedMeshes(int meshes, int vertices, int pivots)
{
    S s;
    s.BeginFile();
    for (int m = 0; m < meshes; ++m) {
        s.BeginObject(std::string("m").append(std::to_string(m)));
        // Grid leaves the trimesh open: the first End closes it and the second closes the object.
        Grid(s, vertices).End().End();
    }
    s.End().Begin(S::kKeyframer);
    for (int m = 0; m < meshes; ++m) {
        s.Begin(S::kObjectTrack).NodeId(static_cast<std::uint16_t>(m));
        s.NodeHeader(std::string("m").append(std::to_string(m)), 0xFFFF);
        // Every pivot is the same point, so only their number changes from scene to scene.
        for (int i = 0; i < pivots; ++i) s.Pivot({1, 0, 0});
        s.End();
    }
    return s.EndAll().Data();
}

}  // namespace Scene3dsShapes
