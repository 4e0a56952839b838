/*
 * Checks ray picking against meshes attached to a World. A fixture builds side-2 squares,
 * refreshes transforms, prepares the world for the camera, then casts a ray from z = -10 along +z
 * and records what PickResult hits and where. Other tests drive PickRay directly against single
 * polygons, spheres and planes. The rest cover screen-to-camera directions, PickPart's step from
 * the mesh under the cursor to the Part using it, AffineInverse, and the bounding box of the
 * visible meshes.
 */
#include "game/Picking.h"

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Polygon.h"
#include "engine/World.h"
#include "game/PickRay.h"
#include "game/PickResult.h"
#include "game/Part.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A square of side 2 around the origin in the plane z = 0, facing -z (toward a camera on the -z side).
std::unique_ptr<Mesh> Square(const char* name)
{
    auto mesh = std::make_unique<Mesh>(4, 2);
    mesh->name = name;
    Geometry& g = *mesh->geometry;
    g.vertices[0].position = Vector3(-1, -1, 0);
    g.vertices[1].position = Vector3(-1, 1, 0);
    g.vertices[2].position = Vector3(1, 1, 0);
    g.vertices[3].position = Vector3(1, -1, 0);
    // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way, so
    // ComputeNormals gives them one facing.
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int p = 0; p < 2; ++p) {
        for (int c = 0; c < 3; ++c)
            g.polygons[p].corners[c] = &g.vertices[corners[p][c]];
    }
    g.ComputeNormals();
    mesh->Update();
    return mesh;
}

class PickingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera.AttachTo(&world);
        camera.ClearHidden();
        camera.position = Vector3(0, 0, -10);
    }

    Mesh* Add(const char* name, const Vector3& position, float scale = 1.0f)
    {
        meshes.push_back(Square(name));
        Mesh* mesh = meshes.back().get();
        // Scale goes into the local matrix while the position is set apart, so a square added at
        // scale 10 spans -10 to 10 around its position.
        mesh->local.SetScale(scale, scale, scale);
        mesh->position = position;
        mesh->AttachTo(&world);
        return mesh;
    }

    bool Pick(float x, float y)
    {
        // Every pick refreshes the transforms and prepares the world for the camera first, so
        // tests can add or move meshes between picks.
        world.UpdateTransforms();
        world.Prepare(&camera);
        PickRay ray;
        ray.origin = Vector3(x, y, -10);
        // The direction has length 1, so hit distances read directly in world units.
        ray.direction = Vector3(0, 0, 1);
        const bool hit = result.Pick(&world, ray, false);
        hitPoint = ray.hitPoint;
        return hit;
    }

    World world;
    Camera camera;
    std::vector<std::unique_ptr<Mesh>> meshes;
    PickResult result;
    Vector3 hitPoint;
};

TEST_F(PickingTest, ATranslatedMeshIsHitWhereItIsDrawn)
{
    Mesh* moved = Add("moved", Vector3(5, 0, 0));
    EXPECT_TRUE(Pick(5.5f, 0.5f));
    EXPECT_EQ(result.GetObject(), moved);
    EXPECT_NEAR(hitPoint.x, 5.5f, 1e-4);
    EXPECT_NEAR(hitPoint.z, 0.0f, 1e-4);
    EXPECT_FALSE(Pick(0.5f, 0.5f)) << "nothing where the mesh would be without its translation";
}

TEST_F(PickingTest, TheNearerMeshWinsInWorldUnits)
{
    // The far square, scaled by 10, spans -10 to 10 behind the near one at z = 2, which spans only
    // -1 to 1; (3, 3) therefore falls outside the near one.
    Add("far, scaled", Vector3(0, 0, 5), 10.0f);
    Mesh* nearMesh = Add("near", Vector3(0, 0, 2));
    ASSERT_TRUE(Pick(0.25f, 0.25f));
    EXPECT_EQ(result.GetObject(), nearMesh);
    EXPECT_NEAR(hitPoint.z, 2.0f, 1e-4);
    ASSERT_TRUE(Pick(3.0f, 3.0f)) << "only the large one is there";
    EXPECT_NEAR(hitPoint.z, 5.0f, 1e-4);
}

TEST_F(PickingTest, RaysParallelToAFaceOrWithoutLengthHitNothing)
{
    auto square = Square("square");
    const Polygon& face = square->geometry->polygons[0];
    PickRay ray;
    ray.origin = Vector3(-2, 0.5f, 0);
    ray.direction = Vector3(1, 0, 0);
    EXPECT_FALSE(ray.HitPolygon(face, false));
    ray.origin = Vector3(0.5f, 0.5f, -3);
    // A zero direction misses even the radius-5 sphere at the origin, although the ray's origin
    // (0.5, 0.5, -3) lies about 3.08 from its centre, inside it.
    ray.direction = Vector3(0, 0, 0);
    EXPECT_FALSE(ray.HitPolygon(face, false));
    EXPECT_FALSE(ray.HitSphere(BoundingSphere{Vector3(), 5.0f}));
    ray.direction = Vector3(0, 0, 1);
    ASSERT_TRUE(ray.HitPolygon(face, false));
    EXPECT_EQ(ray.HitPoint(), Vector3(0.5f, 0.5f, 0));
    // From z = -3 along a unit direction, the face at z = 0 lies exactly 3 away.
    EXPECT_EQ(ray.HitDistance(), 3.0f);
}

TEST_F(PickingTest, BackFacesAreHitUnlessCulled)
{
    auto square = Square("square");
    const Polygon& face = square->geometry->polygons[0];
    PickRay ray;
    ray.origin = Vector3(-0.5f, 0.5f, 3);
    ray.direction = Vector3(0, 0, -1);
    // The face looks toward -z: from behind, it is a back face.
    EXPECT_FALSE(ray.HitPolygon(face, true));
    EXPECT_TRUE(ray.HitPolygon(face, false));
    EXPECT_EQ(ray.HitPoint(), Vector3(-0.5f, 0.5f, 0));
}

TEST_F(PickingTest, SpheresPlanesAndScreenDirections)
{
    PickRay ray;
    ray.origin = Vector3(0, 0, -10);
    ray.direction = Vector3(0, 0, 1);
    ASSERT_TRUE(ray.HitSphere(BoundingSphere{Vector3(0, 0, 0), 2.0f}));
    // The ray enters the radius-2 sphere on its near side, at z = -2, not at the centre.
    EXPECT_EQ(ray.HitPoint(), Vector3(0, 0, -2));
    EXPECT_FALSE(ray.HitSphere(BoundingSphere{Vector3(5, 0, 0), 2.0f}));
    // The plane holds the points whose dot product with the normal (0, 0, -1) is -4, that is z =
    // 4, which is where the ray meets it.
    const float plane[4] = {0, 0, -1, -4};
    ASSERT_TRUE(ray.HitPlane(plane));
    EXPECT_EQ(ray.HitPoint(), Vector3(0, 0, 4));

    const int rect[4] = {10, 20, 640, 480};
    camera.SetZoom(2.0f);
    EXPECT_EQ(ScreenToCameraDirection(rect, &camera, 320, 240), Vector3(0, 0, 480.0f));
    // At zoom 2, (320, 240) looks straight along z, while (0, 0) gives a direction 320 to the left
    // and 240 up at the same depth of 480, so screen y grows downward.
    EXPECT_EQ(ScreenToCameraDirection(rect, &camera, 0, 0), Vector3(-320, 240, 480.0f));
}

TEST_F(PickingTest, PickPartNamesThePartUsingTheMeshUnderTheCursor)
{
    Mesh* door = Add("door", Vector3(0, 0, 0));
    Mesh* trim = Add("x0trim", Vector3(0, 5, 0));
    Part doorPart;
    doorPart.mesh = door;
    Part trimPart;
    trimPart.mesh = trim;
    PtrArray<Part> parts(0, NoDelete<Part>, 16);
    parts.Add(&trimPart);
    parts.Add(&doorPart);
    world.UpdateTransforms();
    world.Prepare(&camera);

    // The rectangle is left, top, width and height, so its centre is (10 + 100, 20 + 50) = (110,
    // 70).
    const int rect[4] = {10, 20, 200, 100};
    // The centre of the rectangle looks straight along the camera's axis.
    EXPECT_EQ(PickPart(rect, &world, &camera, CursorState{110, 70}, parts), &doorPart);
    EXPECT_EQ(ThePickResult.GetObject(), door);
    // The rectangle's top-left corner (10, 20) gives a ray that misses both squares.
    EXPECT_EQ(PickPart(rect, &world, &camera, CursorState{10, 20}, parts), nullptr) << "nothing hit";

    // A mesh whose name has '0' as second character is not pickable.
    camera.position = Vector3(0, 5, -10);
    world.UpdateTransforms();
    world.Prepare(&camera);
    EXPECT_EQ(PickPart(rect, &world, &camera, CursorState{110, 70}, parts), nullptr);
    // The pick result still records the trim mesh; only PickPart declines to name a part for it.
    EXPECT_EQ(ThePickResult.GetObject(), trim);
}

TEST_F(PickingTest, AffineInverseUndoesTheTranslation)
{
    Matrix m = ScaleMatrix(2, 2, 2);
    // Row 3 holds the translation, so (1, 1, 1) maps to 2 x (1, 1, 1) + (4, 5, 6) = (6, 7, 8), and
    // the inverse takes it back.
    m[3] = Vector3(4, 5, 6);
    const Matrix inverse = AffineInverse(m);
    EXPECT_EQ(Vector3(1, 1, 1) * m * inverse, Vector3(1, 1, 1));
}

TEST_F(PickingTest, BoundingBoxOfVisibleMeshes)
{
    Mesh* a = Add("a", Vector3(5, 0, 0));
    Mesh* hidden = Add("hidden", Vector3(-50, 0, 0));
    hidden->SetHidden();
    (void)a;
    // The hidden square at x = -50 would stretch the box to -51; only a's square around x = 5
    // counts.
    const BoundingBox box = ComputeBoundingBox(&world);
    EXPECT_EQ(box.min, Vector3(4, -1, 0));
    EXPECT_EQ(box.max, Vector3(6, 1, 0));

    const Vector3 corners[2] = {box.min, box.max};
    // The sphere at (3, 0, 0) with radius 1 just touches the box face at x = 4, which counts as an
    // intersection; at (2, 0, 0) the gap of 2 exceeds the radius of 1.5.
    EXPECT_TRUE(SphereIntersectsBox(corners, BoundingSphere{Vector3(3, 0, 0), 1.0f}));
    EXPECT_FALSE(SphereIntersectsBox(corners, BoundingSphere{Vector3(2, 0, 0), 1.5f}));
}

}  // namespace
