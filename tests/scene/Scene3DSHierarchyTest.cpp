#include "scene/Scene3DS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/World.h"
#include "scene/SceneFixtures.h"
#include "support/Scene3dsShapes.h"

// The World's tree that the keyframer's nodes build: which dummies and targets get an object, where each object
// hangs, in what order, and what one "Object" chunk makes.

namespace {

using S = Scene3dsBytes;

S& LocationKey(S& s)
{
    return s.BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {1, 2, 3}).End();
}

S& Dummy(S& s, uint16_t id, uint16_t parent, const char* name)
{
    return s.NodeId(id).NodeHeader("$$$DUMMY", parent).Begin(S::kDummyName).Name(name).End();
}

std::vector<const Object3D*> Children(const Object3D* parent)
{
    std::vector<const Object3D*> children;
    for (const Object3D* child = parent->FirstChild(); child; child = child->NextSibling()) children.push_back(child);
    return children;
}

int MarkersInTree(const Scene3DS& scene)
{
    int markers = 0;
    for (const Object3D* o = scene.GetWorld(); o; o = NextInWalk(o, scene.GetWorld()))
        if (o->Type() == Object3D::kMarker) ++markers;
    return markers;
}

// A dummy or target gets its object when a key track places it, a camera looks at it or an object hangs below it;
// a marker that nothing uses would only sit in the tree.
TEST(Scene3DSHierarchy, MarkersAreMadeForWhatUsesThem)
{
    const struct Row {
        const char* name;
        std::function<void(S&)> nodes;
        const char* dummy;   // looked up by name when not null
        const char* target;  // else the target looked up by the beginning of its name
        int markers;
    } rows[] = {
        {"a dummy alone", [](S& s) { Dummy(s, 1, 0xFFFF, "x"); }, "x", nullptr, 0},
        {"a dummy with a location key", [](S& s) { LocationKey(Dummy(s, 1, 0xFFFF, "x")); }, "x", nullptr, 1},
        {"a dummy with a rotation key",
         [](S& s) { Dummy(s, 1, 0xFFFF, "x").BeginTrack(S::kRotationKeys, 1).Key(0, 0, {}, {1, 0, 0, 1}).End(); },
         "x", nullptr, 1},
        {"a dummy with a track of no keys", [](S& s) { Dummy(s, 1, 0xFFFF, "x").BeginTrack(S::kLocationKeys, 0).End(); },
         "x", nullptr, 1},
        {"a dummy a mesh hangs under", [](S& s) { Dummy(s, 1, 0xFFFF, "x").NodeId(2).NodeHeader("m", 1); }, "x",
         nullptr, 1},
        {"a dummy a camera hangs under", [](S& s) { Dummy(s, 1, 0xFFFF, "x").NodeId(2).NodeHeader("Cam", 1); }, "x",
         nullptr, 1},
        {"two dummies above a mesh", [](S& s) { Dummy(Dummy(s, 1, 0xFFFF, "x"), 2, 1, "y").NodeId(3).NodeHeader("m", 2); },
         "x", nullptr, 2},
        {"a dummy above a dummy nothing uses", [](S& s) { Dummy(Dummy(s, 1, 0xFFFF, "x"), 2, 1, "y"); }, "x", nullptr,
         0},
        {"a target the camera looks at", [](S& s) { s.Begin(S::kTargetTrack).NodeId(1).NodeHeader("Cam", 0xFFFF).End(); },
         nullptr, "Cam", 1},
        {"a target with a location key",
         [](S& s) { LocationKey(s.Begin(S::kTargetTrack).NodeId(1).NodeHeader("T", 0xFFFF)).End(); }, nullptr, "T", 1},
        {"a target of another name than the camera's",
         [](S& s) { s.Begin(S::kTargetTrack).NodeId(1).NodeHeader("T", 0xFFFF).End(); }, nullptr, "T", 0},
        {"a target without node header", [](S& s) { s.Begin(S::kTargetTrack).End(); }, nullptr, "Target", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        S s;
        s.BeginFile().BeginObject("m").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End();
        s.BeginObject("Cam").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().End().End();
        s.Begin(S::kKeyframer).Begin(S::kObjectTrack);
        row.nodes(s);
        LoadedScene loaded(s.EndAll());
        ASSERT_EQ(loaded->Error(), 0);
        EXPECT_EQ(MarkersInTree(*loaded.scene), row.markers);
        const Object3D* marker = row.dummy ? loaded->FindObjectByName(row.dummy) : loaded->FindTarget(row.target);
        EXPECT_EQ(marker != nullptr, row.markers > 0);
        if (marker) {
            EXPECT_EQ(marker->Type(), Object3D::kMarker);
            EXPECT_EQ(marker->World(), loaded->GetWorld());
        }
        const bool looked = row.target && std::string_view(row.target).starts_with("Cam") && row.markers > 0;
        EXPECT_EQ(loaded->FindCamera("Cam")->Target(), looked ? marker : nullptr);
    }
}

// Every node of the list is attached from the head, each becoming its parent's first child: children run in the
// order their nodes were listed (an object's node when its "Object" chunk ends), whatever the order of the
// headers that name their parents.
TEST(Scene3DSHierarchy, ChildrenRunInTheOrderTheirNodesWereListed)
{
    S s;
    s.BeginFile();
    for (const char* name : {"m1", "m2"}) s.BeginObject(name).Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End();
    s.BeginObject("Cam").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().End();
    s.BeginObject("Lamp").BeginLight({0, 0, 0}).End().End().End();
    s.Begin(S::kKeyframer);
    LocationKey(Dummy(s.Begin(S::kObjectTrack), 9, 0xFFFF, "p")).End();
    s.Begin(S::kObjectTrack).NodeId(1).NodeHeader("m2", 9).End();
    s.Begin(S::kObjectTrack).NodeId(2).NodeHeader("m1", 9).End();
    s.Begin(S::kTargetTrack).NodeId(3).NodeHeader("Cam", 0xFFFF).End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    const Object3D* p = loaded->FindObjectByName("p");
    const Object3D* target = loaded->FindTarget("Cam");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Children(loaded->GetWorld()), (std::vector<const Object3D*>{loaded->FindCamera("Cam"),
                                                                          loaded->FindLight("Lamp"), p, target}));
    EXPECT_EQ(Children(p), (std::vector<const Object3D*>{loaded->FindMesh("m1"), loaded->FindMesh("m2")}));
}

// 256 targets chained by their parent ids, 2000 dummies below the last: each object hangs where its parent id
// says, in the World's tree, and the dummies follow in the order read.
TEST(Scene3DSHierarchy, TargetChainHoldsItsDummies)
{
    constexpr int kDummies = 2000;
    LoadedScene loaded(Scene3dsShapes::TargetChain(256, kDummies));
    ASSERT_EQ(loaded->Error(), 0);
    const World* world = loaded->GetWorld();
    const Object3D* above = world;
    for (uint16_t id = 0; id < 256; ++id) {
        const Object3D* target = loaded->FindObjectById(id);
        ASSERT_NE(target, nullptr) << id;
        ASSERT_EQ(target->Parent(), above) << id;
        EXPECT_EQ(target->World(), world) << id;
        EXPECT_STREQ(target->name.c_str(), std::string("t").append(std::to_string(id)).c_str());
        above = target;
    }
    const std::vector<const Object3D*> dummies = Children(above);
    ASSERT_EQ(dummies.size(), static_cast<size_t>(kDummies));
    int wrong = 0;
    for (int i = 0; i < kDummies; ++i) {
        const Object3D* dummy = dummies[static_cast<size_t>(i)];
        // The key's file point (i, 0, 0) is the engine's (-i, 0, -0).
        if ((dummy->name.c_str() != std::string("d").append(std::to_string(i)) || dummy->World() != world ||
             dummy->position.x != static_cast<float>(-i) || dummy->FirstChild()) &&
            ++wrong <= 3)
            ADD_FAILURE() << "dummy " << i << ": " << dummy->name.c_str();
    }
    EXPECT_EQ(wrong, 0);
}

// Two dummies that name each other as parent, with 2000 dummies below one of them; four cycles of five; and a
// chain of 600 dummies by their ids. A node whose parent's chain runs round a cycle, or holds more than 256 nodes,
// hangs under the World.
TEST(Scene3DSHierarchy, CyclesAndChainsBeyond256HangUnderTheWorld)
{
    const auto dummy = [](const LoadedScene& loaded, int i) {
        return loaded->FindObjectByName(std::string("d").append(std::to_string(i)).c_str());
    };
    for (const auto& [cycles, length, below] : {std::tuple{1, 2, 2000}, std::tuple{4, 5, 0}}) {
        SCOPED_TRACE(length);
        LoadedScene loaded(Scene3dsShapes::ParentCycles(cycles, length, below));
        ASSERT_EQ(loaded->Error(), 0);
        const World* world = loaded->GetWorld();
        const int count = cycles * length + below;
        EXPECT_EQ(Children(world).size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ASSERT_NE(dummy(loaded, i), nullptr) << i;
            ASSERT_EQ(dummy(loaded, i)->Parent(), world) << i;
        }
    }
    {
        SCOPED_TRACE("chain");
        LoadedScene loaded(Scene3dsShapes::IdChains(1, 600));
        ASSERT_EQ(loaded->Error(), 0);
        const World* world = loaded->GetWorld();
        EXPECT_EQ(dummy(loaded, 0)->Parent(), world);
        // d<i>'s parent d<i - 1> ends a chain of i nodes (d<i - 1> down to d0).
        for (int i = 1; i <= 256; ++i) ASSERT_EQ(dummy(loaded, i)->Parent(), dummy(loaded, i - 1)) << i;
        for (int i = 257; i < 600; ++i) ASSERT_EQ(dummy(loaded, i)->Parent(), world) << i;
        EXPECT_EQ(Children(world).size(), 1u + 600 - 257);
    }
}

// Each mesh, camera and light chunk of an "Object" chunk makes its object and lists it (a camera is the node's
// object from its start, a mesh or light from its end), so the node keeps the last made: that one hangs in the
// World's tree, the others only in their lists, where the car build finds a mesh by its name. Nested chunks share
// the far value: a camera ends with a light's 300, a light with a camera's 1000.
TEST(Scene3DSHierarchy, EveryObjectOfAnObjectChunkIsListed)
{
    struct Listed {
        int vertices;
        float x;  // of vertex 0, when there is one
    };
    const struct Row {
        const char* name;
        std::function<void(S&)> chunks;
        int type;                    // of the node's object
        std::vector<Listed> meshes;  // from the head of the list
        int cameras, lights;
        float cameraFar, lightRange;  // of the one camera and the one light, when there is one
    } rows[] = {
        // File vertices (1, 0, 0) and (2, 0, 0) are the engine's (-1, 0, -0) and (-2, 0, -0).
        {"two meshes",
         [](S& s) { s.Trimesh({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).Trimesh({{2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}); },
         Object3D::kMesh, {{3, -2}, {3, -1}}, 0, 0, 0, 0},
        {"an empty mesh chunk after a mesh",
         [](S& s) { s.Trimesh({{2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).Begin(S::kTrimesh).End(); },
         Object3D::kMesh, {{0, 0}, {3, -2}}, 0, 0, 0, 0},
        {"a mesh, then a light",
         [](S& s) { s.Trimesh({{2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).BeginLight({0, 0, 0}).End(); },
         Object3D::kLight, {{3, -2}}, 0, 1, 0, 300},
        {"a mesh, then a camera",
         [](S& s) { s.Trimesh({{2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End(); },
         Object3D::kCamera, {{3, -2}}, 1, 0, 1000, 0},
        {"a camera, then a light",
         [](S& s) { s.BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().BeginLight({0, 0, 0}).End(); }, Object3D::kLight,
         {}, 1, 1, 1000, 300},
        {"a light, then a mesh",
         [](S& s) { s.BeginLight({0, 0, 0}).End().Trimesh({{2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}); },
         Object3D::kMesh, {{3, -2}}, 0, 1, 0, 300},
        {"a light inside a camera",
         [](S& s) { s.BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).BeginLight({0, 0, 0}).End().End(); }, Object3D::kLight,
         {}, 1, 1, 300, 300},
        {"a camera inside a light",
         [](S& s) { s.BeginLight({0, 0, 0}).BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().End(); },
         Object3D::kLight, {}, 1, 1, 1000, 1000},
        {"a mesh inside a camera",
         [](S& s) { s.BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).Trimesh({{2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End(); },
         Object3D::kMesh, {{3, -2}}, 1, 0, 1000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        S s;
        s.BeginFile().BeginObject("o");
        row.chunks(s);
        LoadedScene loaded(s.EndAll());
        ASSERT_EQ(loaded->Error(), 0);
        ASSERT_EQ(loaded->GetMeshCount(), static_cast<int>(row.meshes.size()));
        ASSERT_EQ(loaded->GetCameraCount(), row.cameras);
        ASSERT_EQ(loaded->GetLightCount(), row.lights);
        const Object3D* object = loaded->FindObjectByName("o");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Type(), row.type);

        std::vector<const Object3D*> listed;
        for (int i = 0; i < loaded->GetMeshCount(); ++i) {
            const Mesh* mesh = loaded->GetMesh(i);
            listed.push_back(mesh);
            EXPECT_STREQ(mesh->name.c_str(), "o");
            const Listed& expected = row.meshes[static_cast<size_t>(i)];
            ASSERT_EQ(mesh->geometry->vertexCount, expected.vertices) << i;
            if (expected.vertices) {
                EXPECT_EQ(mesh->geometry->vertices[0].position.x, expected.x) << i;
            }
        }
        EXPECT_EQ(loaded->FindMesh("o"), row.meshes.empty() ? nullptr : loaded->GetMesh(0));
        if (row.cameras) {
            listed.push_back(loaded->GetCamera(0));
            EXPECT_EQ(loaded->GetCamera(0)->GetFar(), row.cameraFar);
        }
        if (row.lights) {
            listed.push_back(loaded->GetLight(0));
            EXPECT_EQ(loaded->GetLight(0)->Range(), row.lightRange);
        }
        for (const Object3D* made : listed) {
            SCOPED_TRACE(made->Type());
            const bool kept = made == object;
            EXPECT_EQ(made->Parent(), kept ? loaded->GetWorld() : nullptr);
            EXPECT_EQ(made->World(), kept ? loaded->GetWorld() : nullptr);
        }
        EXPECT_EQ(std::count(listed.begin(), listed.end(), object), 1);
    }
}

}  // namespace
