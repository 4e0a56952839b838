/*
 * Checks Mesh construction, bounds, data sharing and drawing. Draw's output is read back from a
 * RecordingDevice, which keeps each call with its op, matrix, object, material, primitive type and
 * vertices. MeshScene holds a World, a Camera at the origin, a triangle Mesh 50 units ahead and a
 * device with a 100 by 100 viewport. Its DrawFrame updates transforms, prepares the world for the
 * camera, clears the record and only then calls Draw, so each frame's checks see nothing but that
 * Draw's calls. The tests outside the fixture cover ShareFrom's ownership rules across deletion
 * orders and Draw's early exits.
 */
#include "engine/Mesh.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Light.h"
#include "engine/LodList.h"
#include "engine/Material.h"
#include "engine/RecordingDevice.h"
#include "engine/World.h"

namespace {

using Op = RecordingDevice::Op;

// A triangle (-1, -1, 0), (1, -1, 0), (0, 1, 0) around the mesh's origin.
void MakeTriangle(Mesh& mesh)
{
    // Corners hold pointers into the vertex array, so they are taken after Allocate; Update then
    // derives the mesh bounds from the new positions.
    Geometry& geometry = *mesh.geometry;
    geometry.Allocate(3, 1);
    geometry.vertices[0].position.Set(-1.0f, -1.0f, 0.0f);
    geometry.vertices[1].position.Set(1.0f, -1.0f, 0.0f);
    geometry.vertices[2].position.Set(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        geometry.polygons[0].corners[i] = &geometry.vertices[i];
    mesh.Update();
}

std::vector<Op> Ops(const RecordingDevice& device)
{
    // Keeps only each call's op, for comparing the order of a frame's calls.
    std::vector<Op> ops;
    for (const auto& call : device.Calls())
        ops.push_back(call.op);
    return ops;
}

// A World with a default camera at the origin looking along +z and one triangle mesh 50 units ahead.
class MeshScene : public testing::Test {
protected:
    MeshScene()
    {
        camera.AttachTo(&world);
        MakeTriangle(mesh);
        mesh.position.Set(0.0f, 0.0f, 50.0f);
        mesh.AttachTo(&world);
        // Turning projection recording off keeps Project calls out of the op lists;
        // DrawProjectsTheBoundsAndSkipsAMeshOffScreen turns it back on.
        device.SetViewport(0, 0, 100, 100);
        device.recordProjections = false;
    }

    // The mesh's own calls of one frame.
    int DrawFrame()
    {
        // Transforms are updated before Prepare, and clearing just before Draw drops every earlier
        // frame's calls; the result is Draw's return value.
        world.UpdateTransforms();
        world.Prepare(&camera);
        device.ClearCalls();
        return mesh.Draw(&device, &camera);
    }

    World world;
    Camera camera;
    Mesh mesh;
    RecordingDevice device;
};

TEST(MeshTest, NewMeshHasAnEmptyGeometryAndLodList)
{
    // A new Mesh owns an empty Geometry and an empty LOD list; the sized constructor passes its
    // vertex and polygon counts on to the geometry.
    Mesh mesh;
    EXPECT_EQ(mesh.Type(), Object3D::kMesh);
    ASSERT_NE(mesh.geometry, nullptr);
    ASSERT_NE(mesh.lods, nullptr);
    EXPECT_EQ(mesh.geometry->vertexCount, 0);
    EXPECT_EQ(mesh.lods->First(), nullptr);
    EXPECT_TRUE(mesh.OwnsGeometry());
    Mesh sized(5, 2);
    EXPECT_EQ(sized.geometry->vertexCount, 5);
    EXPECT_EQ(sized.geometry->polygonCount, 2);
}

TEST(MeshTest, UpdateCopiesTheGeometryBoundsFlagsIncluded)
{
    Mesh mesh(2, 0);
    mesh.geometry->vertices[0].position.Set(1.0f, -2.0f, 2.0f);
    mesh.geometry->vertices[1].position.Set(-3.0f, 0.0f, 0.0f);
    mesh.geometry->bounds.flags = 0x10u;
    // Update returns 1 and takes flags, min, max and radius from the geometry's bounds; both
    // vertices lie 3 from the origin, sqrt(1 + 4 + 4) and sqrt(9).
    EXPECT_EQ(mesh.Update(), 1);
    EXPECT_EQ(mesh.bounds.flags, 0x10u);
    EXPECT_EQ(mesh.bounds.min, Vector3(-3.0f, -2.0f, 0.0f));
    // No vertex has a positive y: the maximum stays where the bounds start.
    EXPECT_EQ(mesh.bounds.max, Vector3(1.0f, 1.1754944e-38f, 2.0f));
    EXPECT_EQ(mesh.bounds.radius, 3.0f);
}

TEST(MeshTest, ASharingMeshOwnsNothing)
{
    // Runs twice so that both deletion orders of owner and sharer are exercised.
    for (bool ownerFirst : {false, true}) {
        SCOPED_TRACE(ownerFirst ? "owner deleted first" : "sharer deleted first");
        auto owner = std::make_unique<Mesh>(1, 0);
        owner->name = "wheel";
        owner->geometry->vertices[0].position.Set(0.0f, 4.0f, 0.0f);
        auto sharer = std::make_unique<Mesh>(3, 1);
        // The sharer stops using its own 3-vertex geometry and takes the owner's geometry, LOD
        // list, name and bounds; the radius 4 is the distance of (0, 4, 0).
        EXPECT_EQ(sharer->ShareFrom(*owner), 1);
        EXPECT_EQ(sharer->geometry, owner->geometry);
        EXPECT_EQ(sharer->lods, owner->lods);
        EXPECT_STREQ(sharer->name.c_str(), "wheel");
        EXPECT_EQ(sharer->bounds.radius, 4.0f);
        EXPECT_FALSE(sharer->OwnsGeometry());
        EXPECT_TRUE(owner->OwnsGeometry());
        if (ownerFirst)
            owner.reset();
        sharer.reset();
        owner.reset();
    }
    Mesh self(1, 0);
    // Sharing from itself returns 1 and keeps ownership.
    EXPECT_EQ(self.ShareFrom(self), 1);
    EXPECT_TRUE(self.OwnsGeometry());
}

// The owner sharing back from a mesh that shares its data must neither free that data nor give up owning it.
TEST(MeshTest, SharingBackFromASharerKeepsTheDataAndItsOwner)
{
    for (bool ownerFirst : {false, true}) {
        SCOPED_TRACE(ownerFirst ? "owner deleted first" : "sharer deleted first");
        auto owner = std::make_unique<Mesh>(2, 0);
        owner->geometry->vertices[0].position.Set(0.0f, 3.0f, 4.0f);
        // The entry goes into the owner's list, which the sharer then points at too.
        auto* level = new LodEntry(owner->geometry, 100.0f);
        owner->lods->Insert(level);
        Geometry* geometry = owner->geometry;
        LodList* lods = owner->lods;
        auto sharer = std::make_unique<Mesh>();
        sharer->ShareFrom(*owner);
        sharer->name = "door";

        // Sharing back returns 1 and copies the sharer's name, but the geometry and LOD list stay
        // the same objects, still owned by the owner.
        EXPECT_EQ(owner->ShareFrom(*sharer), 1);
        EXPECT_EQ(owner->geometry, geometry);
        EXPECT_EQ(owner->lods, lods);
        EXPECT_TRUE(owner->OwnsGeometry());
        EXPECT_FALSE(sharer->OwnsGeometry());
        EXPECT_STREQ(owner->name.c_str(), "door");
        // Update ran on the live geometry: (0, 3, 4) is 5 from the origin.
        EXPECT_EQ(owner->bounds.radius, 5.0f);
        // Pick at 150, past the entry's 100, still returns the entry's geometry, so the list kept
        // its entry.
        EXPECT_EQ(owner->lods->Pick(150.0f), level->GetGeometry());
        if (ownerFirst)
            owner.reset();
        sharer.reset();
        owner.reset();
    }
}

TEST(MeshTest, DrawNeedsADeviceACameraAndAWorld)
{
    Mesh loose;
    Camera camera;
    RecordingDevice device;
    // Without a World, Draw returns 0 even with a device and a camera; once attached, a null
    // device or camera also gives 0.
    EXPECT_EQ(loose.Draw(&device, &camera), 0);
    World world;
    loose.AttachTo(&world);
    EXPECT_EQ(loose.Draw(nullptr, &camera), 0);
    EXPECT_EQ(loose.Draw(&device, nullptr), 0);
    // With drawMode 0, Draw returns 1 yet records no call and leaves the World's drawn count at 0.
    loose.drawMode = 0;
    EXPECT_EQ(loose.Draw(&device, &camera), 1);
    EXPECT_TRUE(device.Calls().empty());
    EXPECT_EQ(world.drawnCount, 0);
}

TEST_F(MeshScene, LitDrawSetsTheTransformAndTheLightsThatReach)
{
    // nearLight is 10 from the mesh at z 50 and reaches the device; farLight and masked, whose
    // lightMask is 0, do not; the directional sun does although it is 5000 away.
    PointLight nearLight;
    nearLight.position.Set(0.0f, 0.0f, 40.0f);
    PointLight farLight; // 550 from the mesh, range 100
    farLight.position.Set(0.0f, 0.0f, -500.0f);
    PointLight masked;
    masked.position.Set(0.0f, 0.0f, 45.0f);
    masked.lightMask = 0;
    DirectionalLight sun;
    sun.position.Set(0.0f, 0.0f, 5000.0f);
    // The casts give the initializer list the single element type Light*.
    for (Light* light : {static_cast<Light*>(&nearLight), static_cast<Light*>(&farLight),
                         static_cast<Light*>(&masked), static_cast<Light*>(&sun)})
        light->AttachTo(&world);

    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(Ops(device), (std::vector<Op>{Op::kSetTransform, Op::kBeginLights, Op::kAddLight, Op::kAddLight,
                                            Op::kDrawGeometry}));
    const auto& calls = device.Calls();
    // The transform's row 3 is the mesh position (0, 0, 50).
    EXPECT_EQ(Vector3(calls[0].matrix[3]), Vector3(0.0f, 0.0f, 50.0f));
    // The World's light list runs in walk order: the sun was attached last, so it comes first.
    EXPECT_EQ(calls[2].object, &sun);
    EXPECT_EQ(calls[3].object, &nearLight);
    EXPECT_EQ(calls[4].object, mesh.geometry);
    EXPECT_EQ(world.drawnCount, 1);
}

TEST_F(MeshScene, DrawPicksTheLevelOfDetailByDistance)
{
    // The drawn geometry is expected to be the mesh's own while the only entry is for 60, and the
    // entry for 40 once one exists, the mesh being 50 away.
    auto* far = new LodEntry(mesh.geometry, 60.0f);
    mesh.lods->Insert(far);
    DrawFrame();
    EXPECT_EQ(device.CallsOf(Op::kDrawGeometry).at(0).object, mesh.geometry);

    auto* near = new LodEntry(mesh.geometry, 40.0f);
    mesh.lods->Insert(near);
    DrawFrame();
    EXPECT_EQ(device.CallsOf(Op::kDrawGeometry).at(0).object, near->GetGeometry());
}

TEST_F(MeshScene, DrawProjectsTheBoundsAndSkipsAMeshOffScreen)
{
    device.recordProjections = true;
    EXPECT_EQ(DrawFrame(), 1);
    // Eight Project calls, as many as a box has corners.
    EXPECT_EQ(device.CallsOf(Op::kProject).size(), 8u);

    // The first frame counted the mesh, so the count is reset; bounds moved far to the right of
    // the 100-wide viewport then make Draw return 0 without drawing.
    world.drawnCount = 0;
    mesh.bounds.min.Set(1000.0f, 0.0f, 0.0f);
    mesh.bounds.max.Set(1001.0f, 1.0f, 0.0f);
    device.ClearCalls();
    EXPECT_EQ(mesh.Draw(&device, &camera), 0);
    EXPECT_TRUE(device.CallsOf(Op::kDrawGeometry).empty());
    EXPECT_EQ(world.drawnCount, 0);
}

TEST_F(MeshScene, OutlineDrawClosesEachPolygonInItsMaterialColour)
{
    Geometry& geometry = *mesh.geometry;
    // Reallocating replaces the triangle with four points on the x axis and three polygons whose
    // corners point into the new array.
    geometry.Allocate(4, 3);
    for (int i = 0; i < 4; ++i)
        geometry.vertices[i].position.Set(static_cast<float>(i), 0.0f, 0.0f);
    const int corners[3][3] = {{0, 1, 2}, {1, 2, 3}, {3, 2, 0}};
    for (int p = 0; p < 3; ++p) {
        for (int j = 0; j < 3; ++j)
            geometry.polygons[p].corners[j] = &geometry.vertices[corners[p][j]];
    }
    Material red("red", Vector3(1.0f, 0.0f, 0.0f));
    geometry.polygons[1].material = &red;
    mesh.Update();
    // In drawMode 1 the frame is one SetMaterial with the device's default material followed by a
    // line strip per polygon.
    mesh.drawMode = 1;

    EXPECT_EQ(DrawFrame(), 1);
    EXPECT_EQ(Ops(device), (std::vector<Op>{Op::kSetTransform, Op::kSetMaterial, Op::kDrawPrimitives,
                                            Op::kDrawPrimitives, Op::kDrawPrimitives}));
    EXPECT_EQ(device.Calls()[1].material, device.DefaultMaterial());
    const auto strips = device.CallsOf(Op::kDrawPrimitives);
    const Vector3 white(1.0f, 1.0f, 1.0f);
    const Vector3 colours[3] = {white, red.colour, red.colour}; // a polygon without material keeps the last colour
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(strips[p].type, RenderDevice::kLineStrip);
        ASSERT_EQ(strips[p].count, 4);
        for (int j = 0; j < 4; ++j) {
            // Four points per strip: the three corners and the first one again, hence j % 3.
            EXPECT_EQ(strips[p].vertices[j].position.x, static_cast<float>(corners[p][j % 3]));
            EXPECT_EQ(strips[p].vertices[j].colour, colours[p]);
        }
    }
}

TEST_F(MeshScene, OverlaysFollowTheMeshFlagsAndTheWorldMask)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::uint32_t mask;
        std::vector<int> batches; // primitive type and count of each overlay batch, in order
    };
    // The cases share one mesh, and only the last frame's draws count because DrawFrame clears the
    // record. The box is 24 points, twelve segments; axes are 6 points, three segments; vertex
    // normals give one 2-point batch per vertex and face normals one per polygon. The World's mask
    // keeps only the flags it shares, so 1 | 4 under mask 4 leaves the axes.
    const Case cases[] = {
        {"box", 1u, 65535u, {RenderDevice::kLines, 24}},
        {"circles", 2u, 65535u, {3, 33, 3, 33, 3, 33}},
        {"axes and pivot axes", 4u | 32u, 65535u, {2, 6, 2, 6}},
        {"vertex normals", 8u, 65535u, {2, 2, 2, 2, 2, 2}},
        {"face normals", 16u, 65535u, {2, 2}},
        {"masked by the World", 1u | 4u, 4u, {2, 6}},
        {"none", 0u, 65535u, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        mesh.overlayFlags = test.flags;
        world.overlayMask = test.mask;
        DrawFrame();
        std::vector<int> batches;
        for (const auto& call : device.CallsOf(Op::kDrawPrimitives)) {
            batches.push_back(call.type);
            batches.push_back(call.count);
        }
        EXPECT_EQ(batches, test.batches);
    }
}

// With every overlay on, they come in this order: box, circles, axes, pivot axes, vertex normals, face normals;
// each in its own colour and length.
TEST_F(MeshScene, OverlaysComeInOrderWithTheirColoursAndLengths)
{
    // A larger triangle with every normal along +z keeps the normal lines easy to predict; 63 is 1
    // + 2 + 4 + 8 + 16 + 32, every flag used in the cases above.
    Geometry& geometry = *mesh.geometry;
    geometry.Allocate(3, 1);
    geometry.vertices[0].position.Set(-3.0f, -3.0f, 0.0f);
    geometry.vertices[1].position.Set(3.0f, -3.0f, 0.0f);
    geometry.vertices[2].position.Set(0.0f, 3.0f, 0.0f);
    const Vector3 up(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        geometry.vertices[i].normal = up;
        geometry.polygons[0].corners[i] = &geometry.vertices[i];
    }
    geometry.polygons[0].normal = up;
    mesh.Update();
    mesh.pivot.Set(0.5f, 0.0f, 0.0f);
    mesh.overlayFlags = 63u;
    world.overlayMask = 65535u;

    EXPECT_EQ(DrawFrame(), 1);
    const auto batches = device.CallsOf(Op::kDrawPrimitives);
    std::vector<int> shapes;
    for (const auto& call : batches) {
        shapes.push_back(call.type);
        shapes.push_back(call.count);
    }
    // Ten batches: box, three circles, axes, pivot axes, one normal per vertex and one face
    // normal.
    ASSERT_EQ(shapes, (std::vector<int>{2, 24, 3, 33, 3, 33, 3, 33, 2, 6, 2, 6, 2, 2, 2, 2, 2, 2, 2, 2}));

    const Vector3 white(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(batches[0].vertices[0].colour, white);
    // The circles have the bounding radius, the distance of (-3, -3, 0) from the origin; the first point of the
    // first circle lies on +x.
    EXPECT_EQ(batches[1].vertices[0].position, Vector3(std::sqrt(18.0f), 0.0f, 0.0f));
    EXPECT_EQ(batches[1].vertices[0].colour, white);

    struct Line {
        Vector3 from, to, colour;
    };
    // Each line is two consecutive vertices with the same colour at both ends; a failed ASSERT
    // returns from the lambda only, skipping the rest of that batch's checks.
    const auto expectLines = [](const RecordingDevice::Call& call, const std::vector<Line>& lines) {
        ASSERT_EQ(call.vertices.size(), lines.size() * 2);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(call.vertices[2 * i].position, lines[i].from);
            EXPECT_EQ(call.vertices[2 * i + 1].position, lines[i].to);
            EXPECT_EQ(call.vertices[2 * i].colour, lines[i].colour);
            EXPECT_EQ(call.vertices[2 * i + 1].colour, lines[i].colour);
        }
    };
    const Vector3 red(1.0f, 0.0f, 0.0f);
    const Vector3 green(0.0f, 1.0f, 0.0f);
    const Vector3 blue(0.0f, 0.0f, 1.0f);
    const Vector3 origin;
    const Vector3 pivot(0.5f, 0.0f, 0.0f);
    // The axes run 2 units along x, y and z in red, green and blue, first from the origin and then
    // from the pivot.
    expectLines(batches[4], {{origin, {2.0f, 0.0f, 0.0f}, red},
                             {origin, {0.0f, 2.0f, 0.0f}, green},
                             {origin, {0.0f, 0.0f, 2.0f}, blue}});
    expectLines(batches[5], {{pivot, {2.5f, 0.0f, 0.0f}, red},
                             {pivot, {0.5f, 2.0f, 0.0f}, green},
                             {pivot, {0.5f, 0.0f, 2.0f}, blue}});
    const Vector3 vertexColour(1.0f, 0.4f, 0.4f);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Vector3 p = geometry.vertices[i].position;
        // Each vertex normal is one unit long, drawn from the vertex along its normal.
        expectLines(batches[6 + i], {{p, p + up, vertexColour}});
    }
    // The face normal starts at the corners' average, (0, -3, 0) / 3.
    expectLines(batches[9], {{{0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 1.0f}, {0.5f, 0.5f, 0.9f}}});
}

} // namespace
