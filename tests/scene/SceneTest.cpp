/*
 * Checks the ObjectList container and the lookups of a Scene3DS loaded from bytes built in memory.
 * The list test adds items at the head and removes them from the middle, the head and the tail. It
 * also shows that removing or finding an item never added changes nothing. The scene test writes
 * four objects through Scene3dsBytes and loads them with LoadedScene. It then checks mesh lookup
 * by index and by name, and that out-of-range indexes, a null name and absent cameras or lights
 * all give null.
 */
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include "engine/Mesh.h"
#include "scene/ObjectList.h"
#include "scene/SceneFixtures.h"

namespace {

std::vector<int> Items(const ObjectList<int>& list)
{
    std::vector<int> items;
    // Walks from Head through Next, so the vector shows list order; a list filled only with
    // AddHead comes out newest first, as in 4, 3, 2, 1.
    for (auto* node = list.Head(); node; node = list.Next(node)) items.push_back(*list.Item(node));
    return items;
}

TEST(ObjectList, AddsAtTheHeadAndRemovesAnywhere)
{
    int a = 1, b = 2, c = 3, d = 4;
    ObjectList<int> list;
    EXPECT_EQ(list.Head(), nullptr);
    for (int* item : {&a, &b, &c, &d}) list.AddHead(item);
    EXPECT_EQ(Items(list), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(list.Item(list.Tail()), &a);
    list.Remove(&b);  // middle
    list.Remove(&d);  // head
    list.Remove(&a);  // tail
    EXPECT_EQ(Items(list), (std::vector<int>{3}));
    EXPECT_EQ(list.Head(), list.Tail());
    int stranger = 9;
    list.Remove(&stranger);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Find(&stranger), nullptr);
    EXPECT_NE(list.Find(&c), nullptr);
    list.AddHead(&a);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
}

TEST(Scene, IndexAndNameLookups)
{
    Scene3dsBytes s;
    s.BeginFile();
    for (const char* name : {"a", "b", "c", "b"}) s.BeginObject(name).Trimesh({{0, 0, 0}}, {}).End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    ASSERT_EQ(loaded->GetMeshCount(), 4);
    // Meshes come back in reverse of file order: the file order a, b, c, b gives index 0 as the
    // last b, 1 as c, 2 as the first b and 3 as a.
    EXPECT_STREQ(loaded->GetMesh(0)->name.c_str(), "b");
    EXPECT_STREQ(loaded->GetMesh(1)->name.c_str(), "c");
    EXPECT_STREQ(loaded->GetMesh(3)->name.c_str(), "a");
    EXPECT_EQ(loaded->GetMesh(4), nullptr);
    EXPECT_EQ(loaded->GetMesh(-1), nullptr);
    // With two meshes named b, the name lookup returns the first in list order, which is index 0,
    // the later one in the file; names match only in their exact case.
    EXPECT_EQ(loaded->FindMesh("b"), loaded->GetMesh(0));
    EXPECT_EQ(loaded->FindMesh("B"), nullptr);
    EXPECT_EQ(loaded->FindMesh(nullptr), nullptr);
    EXPECT_EQ(loaded->GetCamera(0), nullptr);
    EXPECT_EQ(loaded->GetLight(0), nullptr);
    EXPECT_EQ(loaded->FindCamera("a"), nullptr);
}

}  // namespace
