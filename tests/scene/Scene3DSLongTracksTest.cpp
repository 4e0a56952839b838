#include "scene/Scene3DS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "scene/Keys3DS.h"
#include "scene/SceneFixtures.h"
#include "support/Scene3dsShapes.h"

// Scenes with long key tracks, many pivot chunks, many Matrix chunks and many texture maps: the keys must come out
// in frame order with equal frames in file order, a mesh must end moved by every pivot read for it and
// by every Matrix chunk, and every map must be loaded once per name, whether the file holds a handful or tens of
// thousands of them.

namespace {

using S = Scene3dsBytes;

using FileKey = Scene3dsShapes::LocationKey;

const Node3DS* NodeOf(const Scene3DS& scene, const Object3D* object)
{
    for (auto* entry = scene.Nodes().Head(); entry; entry = scene.Nodes().Next(entry))
        if (scene.Nodes().Item(entry)->object == object) return scene.Nodes().Item(entry);
    return nullptr;
}

// The track's keys from first to last as (frame, file x), checking the links both ways.
std::vector<std::pair<int, float>> Walk(const Track& track)
{
    std::vector<std::pair<int, float>> keys;
    const KeyBase* previous = nullptr;
    for (const KeyBase* key = track.First(); key; key = key->next) {
        EXPECT_EQ(key->previous, previous);
        EXPECT_EQ(key->owner, &track);
        // The engine's x is the file's x turned round.
        keys.emplace_back(key->frame, -static_cast<const LocationKey*>(key)->value.x);
        previous = key;
    }
    EXPECT_EQ(track.Last(), previous);
    return keys;
}

void ExpectVector(const Vector3& actual, float x, float y, float z)
{
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
    EXPECT_EQ(actual.z, z);
}

TEST(Scene3DSLongTracks, KeysTakeFrameOrderWithEqualFramesInFileOrder)
{
    // Frames 0, 5, 5, 3, 9, 9, 0 read in that order: each key goes after every key of the same frame.
    const std::vector<FileKey> keys = {{0, 1}, {5, 2}, {5, 3}, {3, 4}, {9, 5}, {9, 6}, {0, 7}};
    LoadedScene loaded(Scene3dsShapes::LocationKeys(keys));
    ASSERT_EQ(loaded->Error(), 0);
    const Node3DS* node = NodeOf(*loaded.scene, loaded->FindMesh("box"));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->locationTrack, nullptr);
    const std::vector<std::pair<int, float>> expected = {{0, 1}, {0, 7}, {3, 4}, {5, 2}, {5, 3}, {9, 5}, {9, 6}};
    EXPECT_EQ(Walk(*node->locationTrack), expected);
    // At time 0 the segment starts at the later key of frame 0, and s = 0 gives its value: file (7, 0, 0).
    ExpectVector(loaded->FindMesh("box")->position, -7, 0, 0);
}

TEST(Scene3DSLongTracks, EightyThousandKeysInFrameOrderWithSomeOutOfOrder)
{
    // Key i sits at frame 3 * (i / 2), so frames come in equal pairs and pass 65535 (up to 119997). Four keys
    // follow out of order: one at frame 0, one at 60000 (the frame of keys 40000 and 40001), one at 3, and one
    // at 119997, the last frame, which goes after the keys already there.
    constexpr int kCount = 80000;
    std::vector<FileKey> keys;
    for (int i = 0; i < kCount; ++i) keys.push_back({3 * (i / 2), static_cast<float>(i)});
    keys.push_back({0, kCount});
    keys.push_back({60000, kCount + 1});
    keys.push_back({3, kCount + 2});
    keys.push_back({119997, kCount + 3});
    const std::vector<uint8_t> scene = Scene3dsShapes::LocationKeys(keys);
    ASSERT_GT(scene.size(), 1400000u);

    LoadedScene loaded(scene);
    ASSERT_EQ(loaded->Error(), 0);
    const Node3DS* node = NodeOf(*loaded.scene, loaded->FindMesh("box"));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->locationTrack, nullptr);

    std::vector<std::pair<int, float>> expected;
    for (const FileKey& key : keys) expected.emplace_back(key.frame, key.x);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::vector<std::pair<int, float>> actual = Walk(*node->locationTrack);
    ASSERT_EQ(actual.size(), expected.size());
    const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin());
    EXPECT_TRUE(differ.first == actual.end()) << "first difference at key " << (differ.first - actual.begin());
    // The keys of frame 0 are keys 0 and 1, then the late one: it holds the value at time 0.
    EXPECT_EQ(actual[2], std::make_pair(0, static_cast<float>(kCount)));
    // Before the late key of frame 60000: keys 0 to 40001 and the late keys of frames 0 and 3.
    EXPECT_EQ(actual[40004], std::make_pair(60000, static_cast<float>(kCount + 1)));
    EXPECT_EQ(actual.back(), std::make_pair(119997, static_cast<float>(kCount + 3)));
    ExpectVector(loaded->FindMesh("box")->position, -kCount, 0, 0);
    loaded->ApplyKeys(60000.0f);
    ExpectVector(loaded->FindMesh("box")->position, -(kCount + 1), 0, 0);
}

// The (frame, file index) of every key of a track read in that order, in frame order with equal frames in file
// order.
std::vector<std::pair<int, int>> FrameOrder(Scene3dsShapes::KeyOrder order, int count)
{
    std::vector<std::pair<int, int>> keys;
    for (int i = 0; i < count; ++i) keys.emplace_back(Scene3dsShapes::KeyFrame(order, count, i), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return keys;
}

// 80000 keys (1.44 MB of location keys, 1.76 MB of rotation keys) in the orders that cost a walk from the first
// key most: one late key, then every other in ascending frames; or the even frames, then the odd ones.
TEST(Scene3DSLongTracks, KeysOutOfFrameOrderComeOutInFrameOrder)
{
    using Scene3dsShapes::KeyOrder;
    constexpr int kCount = 80000;
    const struct {
        const char* name;
        KeyOrder order;
    } orders[] = {{"late key first", KeyOrder::kLateFirst}, {"even then odd", KeyOrder::kEvenThenOdd}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        const std::vector<std::pair<int, int>> expected = FrameOrder(order.order, kCount);
        {
            SCOPED_TRACE("location keys");
            LoadedScene loaded(Scene3dsShapes::LocationKeys(order.order, kCount));
            ASSERT_EQ(loaded->Error(), 0);
            const Node3DS* node = NodeOf(*loaded.scene, loaded->FindMesh("box"));
            ASSERT_NE(node, nullptr);
            ASSERT_NE(node->locationTrack, nullptr);
            const std::vector<std::pair<int, float>> actual = Walk(*node->locationTrack);
            ASSERT_EQ(actual.size(), expected.size());
            int wrong = 0;
            for (size_t k = 0; k < actual.size(); ++k) {
                // Key i holds the file point (i, 0, 0).
                if (actual[k] != std::make_pair(expected[k].first, static_cast<float>(expected[k].second)) &&
                    ++wrong <= 3)
                    ADD_FAILURE() << "key " << k << " is frame " << actual[k].first << " of file key " << actual[k].second;
            }
            EXPECT_EQ(wrong, 0);
        }
        {
            SCOPED_TRACE("rotation keys");
            LoadedScene loaded(Scene3dsShapes::RotationKeys(order.order, kCount));
            ASSERT_EQ(loaded->Error(), 0);
            const Node3DS* node = NodeOf(*loaded.scene, loaded->FindMesh("box"));
            ASSERT_NE(node, nullptr);
            ASSERT_NE(node->rotationTrack, nullptr);
            std::vector<const RotationKey*> keys;
            const KeyBase* previous = nullptr;
            for (const KeyBase* key = node->rotationTrack->First(); key; key = key->next) {
                ASSERT_EQ(key->previous, previous);
                keys.push_back(static_cast<const RotationKey*>(key));
                previous = key;
            }
            ASSERT_EQ(keys.size(), expected.size());
            EXPECT_EQ(node->rotationTrack->Last(), previous);
            int wrong = 0;
            for (size_t k = 0; k < keys.size(); ++k)
                if (keys[k]->frame != expected[k].first && ++wrong <= 3) ADD_FAILURE() << "key " << k;
            EXPECT_EQ(wrong, 0);
            // The turns add up in file order, whatever the frames: the key read i-th turns (i + 1) 2^-16 about
            // the file's z axis, the engine's y axis, so its y is sin and its w cos of half that. The sum of 80000
            // products rounds, so the angle is checked to a thousandth: enough to tell keys read far apart.
            for (const size_t k : {size_t{0}, size_t{1}, keys.size() / 2 - 1, keys.size() / 2, keys.size() - 1}) {
                const double angle = 2.0 * std::atan2(keys[k]->value.y, keys[k]->value.w);
                EXPECT_NEAR(angle, (expected[k].second + 1) / 65536.0, 1e-3) << "key " << k;
            }
        }
    }
}

// The mesh of the named object, with vertex i at file (i % side, i / side, 0) and one face (v, v + 1, v + side)
// per grid cell: in the engine's axes the faces lie in the plane y = 0 and face +y.
void Grid(S& s, const std::string& name, int side)
{
    std::vector<S::Vec3> vertices;
    for (int i = 0; i < side * side; ++i)
        vertices.push_back({static_cast<float>(i % side), static_cast<float>(i / side), 0.0f});
    std::vector<S::Face> faces;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const auto v = static_cast<uint16_t>(y * side + x);
            faces.push_back({v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + side), 0});
        }
    s.BeginObject(name).Begin(S::kTrimesh).Vertices(vertices).BeginFaces(faces).End().End().End();
}

TEST(Scene3DSLongTracks, PivotsOfAMeshAddUpAcrossItsTracks)
{
    // "box" gets (1, 2, 3) and (0.5, 0.25, 1) in one track and (-1, 0, 0) in a later one: in the engine's axes
    // (-1, 3, -2) + (-0.5, 1, -0.25) + (1, 0, 0) = (-0.5, 4, -2.25) comes off each vertex. "lid" gets (0, 0, 2),
    // (0, 2, 0) in the engine's axes. The pivot read while a dummy is the current node moves nothing.
    S s;
    s.BeginFile();
    Grid(s, "box", 2);
    Grid(s, "lid", 2);
    s.End().Begin(S::kKeyframer);
    s.Begin(S::kObjectTrack).NodeId(0).NodeHeader("box", 0xFFFF).Pivot({1, 2, 3}).Pivot({0.5f, 0.25f, 1}).End();
    s.Begin(S::kObjectTrack).NodeId(1).NodeHeader("$$$DUMMY", 0xFFFF).Begin(S::kDummyName).Name("axle").End();
    s.Pivot({100, 100, 100}).End();
    s.Begin(S::kObjectTrack).NodeId(2).NodeHeader("lid", 0xFFFF).Pivot({0, 0, 2}).End();
    s.Begin(S::kObjectTrack).NodeId(3).NodeHeader("box", 0xFFFF).Pivot({-1, 0, 0}).End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);

    // File vertices (0, 0, 0), (1, 0, 0), (0, 1, 0) are (0, 0, 0), (-1, 0, 0), (0, 0, -1) in the engine's axes.
    const Mesh* box = loaded->FindMesh("box");
    const Geometry& b = *box->geometry;
    ExpectVector(b.vertices[0].position, 0.5f, -4, 2.25f);
    ExpectVector(b.vertices[1].position, -0.5f, -4, 2.25f);
    ExpectVector(b.vertices[2].position, 0.5f, -4, 1.25f);
    ExpectVector(b.vertices[3].position, -0.5f, -4, 1.25f);
    ExpectVector(box->bounds.min, -0.5f, -4, 1.25f);
    EXPECT_EQ(box->bounds.max.x, 0.5f);
    EXPECT_EQ(box->bounds.max.z, 2.25f);
    const Geometry& l = *loaded->FindMesh("lid")->geometry;
    ExpectVector(l.vertices[0].position, 0, -2, 0);
    ExpectVector(l.vertices[1].position, -1, -2, 0);
    ExpectVector(l.vertices[2].position, 0, -2, -1);
    // Normals follow the moved faces: the face (corners file vertices 2, 1, 0) faces +y; vertex 3 is in no face.
    for (const Geometry* g : {&b, &l}) {
        for (int i = 0; i < 3; ++i) ExpectVector(g->vertices[i].normal, 0, 1, 0);
        ExpectVector(g->vertices[3].normal, 0, 0, 0);
    }
}

TEST(Scene3DSLongTracks, TenThousandPivotsOnAGridMesh)
{
    // 10000 pivots of (0.5, 0.25, 1), each (-0.5, 1, -0.25) in the engine's axes, on 4096 vertices (beyond the
    // budget for taking them off one by one, so their sum comes off; here both ways give exact integers):
    // (-5000, 10000, -2500) comes off every vertex, so file vertex (x, y, 0), the engine's (-x, 0, -y), ends at
    // (5000 - x, -10000, 2500 - y).
    constexpr int kSide = 64;
    constexpr int kPivots = 10000;
    S s;
    s.BeginFile();
    Grid(s, "grid", kSide);
    s.End().Begin(S::kKeyframer).Begin(S::kObjectTrack).NodeId(0).NodeHeader("grid", 0xFFFF);
    for (int i = 0; i < kPivots; ++i) s.Pivot({0.5f, 0.25f, 1});
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);

    const Mesh* grid = loaded->FindMesh("grid");
    const Geometry& g = *grid->geometry;
    ASSERT_EQ(g.vertexCount, kSide * kSide);
    int wrong = 0;
    for (int i = 0; i < g.vertexCount; ++i) {
        const Vector3& p = g.vertices[i].position;
        const float x = static_cast<float>(i % kSide);
        const float y = static_cast<float>(i / kSide);
        if (p.x != 5000 - x || p.y != -10000 || p.z != 2500 - y) {
            if (++wrong <= 3) ADD_FAILURE() << "vertex " << i << " at " << p.x << ", " << p.y << ", " << p.z;
        }
    }
    EXPECT_EQ(wrong, 0);
    ExpectVector(grid->bounds.min, 5000 - (kSide - 1), -10000, 2500 - (kSide - 1));
    EXPECT_EQ(grid->bounds.max.x, 5000);
    EXPECT_EQ(grid->bounds.max.z, 2500);
    ExpectVector(g.vertices[0].normal, 0, 1, 0);
    ExpectVector(g.vertices[kSide * kSide - 2].normal, 0, 1, 0);
    ExpectVector(g.vertices[kSide * kSide - 1].normal, 0, 0, 0);
}

// The budget of one-by-one pivot work, pivots x vertices up to 2^24, is the load's, not each mesh's: two meshes of
// 4096 vertices, each with 4096 pivots, come to 2^25. The mesh read first takes its pivots one by one, the second
// their sum. Vertex 0 sits at file x = 100.1; the pivots are (100, 0, 0), (0.1, 0, 0) and 4094 zeros. One by one,
// x ends at 100.09999847... - 100 - 0.100000001... = 1.527e-6 (the engine's x is the file's turned round, bits
// 35cd0000); the sum 100.1 takes it to 0.
TEST(Scene3DSLongTracks, PivotBudgetIsTheLoads)
{
    constexpr int kVertices = 4096;
    constexpr int kPivots = 4096;
    S s;
    s.BeginFile();
    for (const char* name : {"first", "second"}) {
        std::vector<S::Vec3> vertices = {{100.1f, 0, 0}};
        for (int i = 1; i < kVertices; ++i) vertices.push_back({static_cast<float>(i % 64), static_cast<float>(i / 64), 0});
        std::vector<S::Face> faces;
        for (int f = 0; f + 3 <= kVertices; f += 3)
            faces.push_back({static_cast<uint16_t>(f), static_cast<uint16_t>(f + 1), static_cast<uint16_t>(f + 2), 0});
        s.BeginObject(name).Begin(S::kTrimesh).Vertices(vertices).BeginFaces(faces).End().End().End();
    }
    s.End().Begin(S::kKeyframer);
    for (const char* name : {"first", "second"}) {
        s.Begin(S::kObjectTrack).NodeHeader(name, 0xFFFF).Pivot({100, 0, 0}).Pivot({0.1f, 0, 0});
        for (int i = 2; i < kPivots; ++i) s.Pivot({0, 0, 0});
        s.End();
    }
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(loaded->FindMesh("first")->geometry->vertices[0].position.x), 0x35cd0000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(loaded->FindMesh("second")->geometry->vertices[0].position.x), 0u);
}

TEST(Scene3DSLongTracks, FortyThousandMatrixChunksOnOneMesh)
{
    // 65532 vertices, then 40000 quarter turns about the file's z axis, each with the translation (0, 0, 1): four
    // turns make a whole one, so file vertex (x, y, z) ends at (x, y, z - 40000), the engine's (-x, z - 40000, -y).
    // Every value on the way is a small integer, so each chunk applied alone or all composed give these exactly.
    constexpr int kVertices = 65532;
    constexpr int kMatrices = 40000;
    const std::vector<uint8_t> file = Scene3dsShapes::ManyMatrices(kVertices, kMatrices);
    ASSERT_GT(file.size(), 2000000u);
    LoadedScene loaded(file);
    ASSERT_EQ(loaded->Error(), 0);
    const Geometry& g = *loaded->FindMesh("box")->geometry;
    ASSERT_EQ(g.vertexCount, kVertices);
    int wrong = 0;
    for (int i = 0; i < kVertices; ++i) {
        const Vector3& p = g.vertices[i].position;
        const float x = static_cast<float>(i % 256);
        const float y = static_cast<float>(i / 256);
        const float z = static_cast<float>(i % 7);
        if ((p.x != -x || p.y != z - kMatrices || p.z != -y) && ++wrong <= 3)
            ADD_FAILURE() << "vertex " << i << " at " << p.x << ", " << p.y << ", " << p.z;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Scene3DSLongTracks, FortyThousandMapsLoadOncePerName)
{
    // 40000 materials "m<i>" with the map "map<i % 20000>.bmp" (2 MB): each name is loaded by the first material
    // that uses it and found by the second.
    constexpr int kMaterials = 40000;
    constexpr int kNames = 20000;
    LoadedScene loaded(Scene3dsShapes::ManyMaps(kMaterials, kNames));
    ASSERT_EQ(loaded->Error(), 0);
    EXPECT_EQ(loaded.textures.Count(), kNames);
    ASSERT_EQ(loaded->GetMaterialCount(), kMaterials);
    int wrong = 0;
    int index = kMaterials;  // the list's head is the last material read
    for (auto* entry = loaded->Materials().Head(); entry; entry = loaded->Materials().Next(entry)) {
        --index;
        const Material* material = loaded->Materials().Item(entry);
        const std::string map = "maps\\map" + std::to_string(index % kNames) + ".bmp";
        const Texture* texture = material->texture1;
        if ((texture == nullptr || map != texture->name.c_str() || loaded.textures.Find(map.c_str()) != texture) &&
            ++wrong <= 3)
            ADD_FAILURE() << "material " << material->name.c_str();
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
