/*
 * Tests World as the root of a scene graph of Object3D children, and the per-frame sequence the
 * code needs: UpdateTransforms places every object, Prepare walks the tree for a camera and fills
 * the draw, light and volume lists, and Render replays them onto a RecordingDevice. The tests
 * check which objects the walk collects, how hidden and kNoDescend flags prune it, the sphere test
 * used by InView, and the order of device calls. The walk visits children last-attached first, and
 * the draw list runs against that walk. Trees far deeper than a recursive walk could handle are
 * also covered.
 */
#include "engine/World.h"

#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/RecordingDevice.h"
#include "engine/Volume.h"

namespace {

using Op = RecordingDevice::Op;

// Reduces the recorded calls to their operations, so a test can compare the order of calls without
// their arguments.
std::vector<Op> Ops(const RecordingDevice& device)
{
    std::vector<Op> ops;
    for (const auto& call : device.Calls())
        ops.push_back(call.op);
    return ops;
}

TEST(WorldTest, NewWorldIsTheRootOfItsOwnScene)
{
    World world;
    EXPECT_EQ(world.Type(), Object3D::kWorld);
    EXPECT_STREQ(world.name.c_str(), "scene");
    EXPECT_EQ(static_cast<Object3D&>(world).World(), &world);
    EXPECT_EQ(world.fog.colour, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(world.fog.enabled, 0);
    EXPECT_EQ(world.fog.value1, 0.5f);
    EXPECT_EQ(world.fog.value2, 1.0f);
    EXPECT_EQ(world.fog.value3, 0.005f);
    EXPECT_EQ(world.ambient, Vector3(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(world.overlayMask, 65535u);
    EXPECT_EQ(world.drawnCount, 0);
    // The world draws nothing of its own, and drawing it succeeds even with null arguments.
    EXPECT_EQ(world.Draw(nullptr, nullptr), 1);
}

TEST(WorldTest, UpdateTransformsPlacesEveryObject)
{
    World world;
    Object3D child;
    Object3D grandchild;
    child.position.Set(0.0f, 0.0f, 10.0f);
    grandchild.position.Set(1.0f, 0.0f, 0.0f);
    child.AttachTo(&world);
    grandchild.AttachTo(&child);
    // The world's own position is given an offset to show that the root stays at the origin and
    // passes no offset to its children.
    world.position.Set(3.0f, 3.0f, 3.0f);
    EXPECT_EQ(world.UpdateTransforms(), 1);
    EXPECT_EQ(world.WorldPosition(), Vector3());
    EXPECT_EQ(child.WorldPosition(), Vector3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(grandchild.WorldPosition(), Vector3(1.0f, 0.0f, 10.0f));
}

TEST(WorldTest, TargetsTurnTheirObjectsBeforeTheChildrenArePlaced)
{
    World world;
    Object3D target;
    target.position.Set(0.0f, 0.0f, -5.0f);
    Object3D looker;
    Object3D child;
    child.position.Set(0.0f, 0.0f, 1.0f);
    // The target is attached last, so the walk places it first. The first pass turns the looker's local matrix,
    // the second carries the new orientation into its world matrix and its child's.
    looker.AttachTo(&world);
    child.AttachTo(&looker);
    target.AttachTo(&world);
    looker.SetTarget(&target);
    world.UpdateTransforms();

    // Facing a target straight down negative z turns the looker's z row to (0, 0, -1), and its x
    // row flips to (-1, 0, 0).
    EXPECT_EQ(Vector3(looker.local[2]), Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(Vector3(looker.local[0]), Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3(looker.worldMatrix[2]), Vector3(0.0f, 0.0f, -1.0f));
    // The child one unit along the looker's z axis.
    EXPECT_EQ(child.WorldPosition(), Vector3(0.0f, 0.0f, -1.0f));
}

TEST(WorldTest, CollectionHonoursHiddenAndNoDescend)
{
    World world;
    Camera camera;
    camera.AttachTo(&world);
    Mesh hidden;
    hidden.SetHidden();
    Mesh underHidden;
    Mesh closed;
    closed.flags |= Object3D::kNoDescend;
    Mesh underClosed;
    PointLight lightUnderClosed;
    Object3D marker;
    marker.type = Object3D::kMarker;
    Object3D hiddenMarker;
    hiddenMarker.type = Object3D::kMarker;
    hiddenMarker.SetHidden();
    Object3D plain;
    Volume volume(2);
    PointLight light;
    Camera shownCamera;
    shownCamera.ClearHidden();
    // Cleared bounds flags make this camera unranged, so InView takes it wherever it is.
    shownCamera.bounds.flags = 0;

    // All four meshes sit 10 ahead of the camera with radius 1, so only their flags decide whether
    // they are collected.
    for (Mesh* mesh : {&hidden, &underHidden, &closed, &underClosed}) {
        mesh->position.Set(0.0f, 0.0f, 10.0f);
        mesh->bounds.radius = 1.0f;
    }
    marker.bounds.radius = 7.0f;
    // World children, in walk order: shownCamera, light, volume, plain, hiddenMarker, marker, closed, hidden,
    // camera.
    hidden.AttachTo(&world);
    underHidden.AttachTo(&hidden);
    closed.AttachTo(&world);
    underClosed.AttachTo(&closed);
    lightUnderClosed.AttachTo(&closed);
    marker.AttachTo(&world);
    hiddenMarker.AttachTo(&world);
    plain.AttachTo(&world);
    volume.AttachTo(&world);
    light.AttachTo(&world);
    shownCamera.AttachTo(&world);

    world.UpdateTransforms();
    // A hidden flag drops only that object: underHidden is still collected. kNoDescend keeps the
    // object but skips its whole subtree, lights included. The plain object and the camera that
    // was not shown appear in no list.
    EXPECT_EQ(world.Prepare(&camera), 1);
    // Walk order of what is collected: shownCamera, marker, closed, underHidden; the draw list runs against it.
    EXPECT_EQ(world.DrawList(), (std::vector<Object3D*>{&underHidden, &closed, &marker, &shownCamera}));
    EXPECT_EQ(world.LightList(), std::vector<Object3D*>{&light});
    EXPECT_EQ(world.VolumeList(), std::vector<Object3D*>{&volume});
    // The shown camera's radius is that of its view volume.
    EXPECT_EQ(world.LargestRadius(), shownCamera.bounds.radius);
    EXPECT_EQ(world.CurrentCamera(), &camera);

    // A new frame starts from empty lists.
    hidden.ClearHidden();
    world.Prepare(&camera);
    EXPECT_EQ(world.DrawList(), (std::vector<Object3D*>{&underHidden, &hidden, &closed, &marker, &shownCamera}));
    // Prepare without a camera fails and leaves the previous frame's lists in place.
    EXPECT_EQ(world.Prepare(nullptr), 0);
    EXPECT_EQ(world.DrawList().size(), 5u);
}

TEST(WorldTest, InViewIsASphereTestAgainstTheCurrentCamera)
{
    struct Case {
        const char* name;
        Vector3 position;
        float radius;
        bool ranged;
        int expected;
    };
    // A sphere counts as in view when part of it lies ahead of the eye and nearer than 1200. At
    // 1205 with radius 10 it reaches 1195 and is kept; at 1300 it is not. At -20 with radius 30 it
    // reaches 10 ahead. No side test is made: 300 to the side at the eye's depth still counts.
    const Case cases[] = {
        {"ahead", {0, 0, 100}, 10.0f, true, 1},
        {"2000 ahead, past the camera's sphere", {0, 0, 2000}, 10.0f, true, 0},
        {"unranged is always in view", {0, 0, 2000}, 10.0f, false, 1},
        {"behind the eye", {0, 0, -20}, 10.0f, true, 0},
        {"behind but reaching forward", {0, 0, -20}, 30.0f, true, 1},
        {"past the far distance", {0, 0, 1300}, 10.0f, true, 0},
        {"within the far distance and radius", {0, 0, 1205}, 10.0f, true, 1},
        {"to the side", {300, 0, 0}, 10.0f, true, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        World world;
        Camera camera;
        camera.AttachTo(&world);
        Object3D object;
        object.AttachTo(&world);
        object.position = test.position;
        object.bounds.radius = test.radius;
        // Cleared bounds flags mark the object unranged, which InView accepts even 2000 ahead.
        if (!test.ranged)
            object.bounds.flags = 0;
        world.UpdateTransforms();
        world.Prepare(&camera);
        EXPECT_EQ(world.InView(&object), test.expected);
    }
}

TEST(WorldTest, LightsOutOfReachAreDropped)
{
    // reach = 2 x the largest drawable radius (5) + the camera's radius (1614.68884); a point light is dropped
    // at reach + its range (100) or more from the camera.
    World world;
    Camera camera;
    camera.AttachTo(&world);
    Mesh mesh;
    mesh.position.Set(0.0f, 0.0f, 10.0f);
    mesh.bounds.radius = 5.0f;
    mesh.AttachTo(&world);
    PointLight kept;
    kept.position.Set(0.0f, 1700.0f, 0.0f);
    // 1700 is below 1724.68884, so the kept light stays; 1800 is past it, so the dropped light
    // goes.
    PointLight dropped;
    dropped.position.Set(0.0f, 1800.0f, 0.0f);
    // A directional light at the same 1800 is still listed, so only point lights are held to the
    // reach.
    DirectionalLight sun;
    sun.position.Set(0.0f, 1800.0f, 0.0f);
    PointLight second;
    second.position.Set(0.0f, -10.0f, 0.0f);
    second.AttachTo(&world);
    kept.AttachTo(&world);
    dropped.AttachTo(&world);
    sun.AttachTo(&world);

    world.UpdateTransforms();
    world.Prepare(&camera);
    EXPECT_EQ(world.LargestRadius(), 5.0f);
    // The light list follows walk order: last attached comes first, as the attach order second,
    // kept, dropped, sun shows.
    EXPECT_EQ(world.LightList(), (std::vector<Object3D*>{&sun, &kept, &second}));
}

TEST(WorldTest, RenderSetsUpTheDeviceThenDrawsTheListInOrder)
{
    World world;
    Camera camera;
    camera.AttachTo(&world);
    camera.position.Set(0.0f, 0.0f, -5.0f);
    Mesh first(1, 0);
    Mesh second(1, 0);
    for (Mesh* mesh : {&first, &second}) {
        mesh->position.Set(0.0f, 0.0f, 20.0f);
        mesh->Update();
        mesh->AttachTo(&world);
    }
    world.fog.enabled = 1;
    world.ambient.Set(0.25f, 0.5f, 0.75f);
    RecordingDevice device;
    device.SetViewport(0, 0, 64, 64);
    device.recordProjections = false;
    world.UpdateTransforms();
    world.Prepare(&camera);
    // Calls made before rendering are discarded, so only Render's own calls are compared.
    device.ClearCalls();
    // A stale count shows that Render resets drawnCount and then counts the two meshes it draws.
    world.drawnCount = 7;

    EXPECT_EQ(world.Render(&device, &camera), 1);
    // Fog, view and projection are set once per render. Each drawn object then gets its own
    // transform, light setup and geometry call.
    EXPECT_EQ(Ops(device), (std::vector<Op>{Op::kSetFog, Op::kSetView, Op::kSetPerspective, Op::kSetTransform,
                                            Op::kBeginLights, Op::kDrawGeometry, Op::kSetTransform,
                                            Op::kBeginLights, Op::kDrawGeometry}));
    const auto& calls = device.Calls();
    EXPECT_EQ(calls[0].fog.enabled, 1);
    EXPECT_EQ(device.ambient, Vector3(0.25f, 0.5f, 0.75f));
    // The view matrix carries the camera's position (0, 0, -5) in its translation row.
    EXPECT_EQ(Vector3(calls[1].matrix[3]), Vector3(0.0f, 0.0f, -5.0f));
    EXPECT_EQ(calls[2].values, (std::array<float, 6>{1.5707964f, 1.0f, 1.0f, 1200.0f, 0.0f, 0.0f}));
    // The second mesh was attached last, walked first, and so drawn last.
    EXPECT_EQ(calls[5].object, first.geometry);
    EXPECT_EQ(calls[8].object, second.geometry);
    EXPECT_EQ(world.drawnCount, 2);

    camera.SetProjection(Camera::kParallel);
    camera.SetExtent1(-10.0f);
    camera.SetExtent2(20.0f);
    camera.SetExtent3(30.0f);
    camera.SetExtent4(-40.0f);
    device.ClearCalls();
    world.Render(&device, &camera);
    const auto parallel = device.CallsOf(Op::kSetParallel);
    ASSERT_EQ(parallel.size(), 1u);
    // The extents reach the device as first, third, second, fourth, followed by 1 and 1200, the
    // same two values that close the perspective call.
    EXPECT_EQ(parallel[0].values, (std::array<float, 6>{-10.0f, 30.0f, 20.0f, -40.0f, 1.0f, 1200.0f}));
}

TEST(WorldTest, RenderRefusesACameraOfAnotherWorld)
{
    World world;
    World other;
    Camera foreign;
    foreign.AttachTo(&other);
    Camera loose;
    RecordingDevice device;
    device.ClearCalls();
    // A camera attached to another world, a camera in no world, a null device and a null camera
    // are each refused before anything reaches the device.
    EXPECT_EQ(world.Render(&device, &foreign), 0);
    EXPECT_EQ(world.Render(&device, &loose), 0);
    EXPECT_EQ(world.Render(nullptr, &foreign), 0);
    EXPECT_EQ(world.Render(&device, nullptr), 0);
    EXPECT_TRUE(device.Calls().empty());
}

TEST(WorldTest, DeepTreesAreWalkedWithoutRecursion)
{
    // A chain far deeper than any recursion could follow on a default stack.
    constexpr int kDepth = 200000;
    auto world = std::make_unique<World>();
    std::vector<std::unique_ptr<Object3D>> chain;
    chain.reserve(kDepth);
    Object3D* parent = world.get();
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(std::make_unique<Mesh>());
        chain.back()->position.Set(0.0f, 0.0f, 1.0f);
        chain.back()->bounds.flags = 0;
        chain.back()->AttachTo(parent);
        parent = chain.back().get();
    }
    Camera camera;
    camera.AttachTo(world.get());

    world->UpdateTransforms();
    EXPECT_EQ(chain.back()->WorldPosition(), Vector3(0.0f, 0.0f, static_cast<float>(kDepth)));
    world->Prepare(&camera);
    EXPECT_EQ(world->DrawList().size(), static_cast<std::size_t>(kDepth));
    // The draw list runs against the walk, so the deepest mesh, walked last, is first in the list.
    EXPECT_EQ(world->DrawList().front(), chain.back().get());

    // Parents go before their children.
    world.reset();
    // Destroying the world detaches its direct child and clears the world of every object down the
    // chain, the deepest included.
    EXPECT_EQ(chain.front()->Parent(), nullptr);
    EXPECT_EQ(chain.back()->World(), nullptr);
    // Destroying the chain from the front removes each parent before its child, so no child
    // outlives its parent.
    for (auto& object : chain)
        object.reset();
}

} // namespace
