/*
 * Checks LayoutPaintOnAtlas, which rewrites the first map coordinates of a car's paint-on faces so
 * that each qualifying mesh gets its own cell of a grid in the unit square. The meshes are built
 * here with MakeMesh, one unshared triangle per face, marked paint-on through PaintOnMarker unless
 * listed as plain. In the cases shown, meshes named with '$' that have paint-on faces are laid
 * out, and a trailing '*' keeps the mesh's own mapping but flips v and normalises it. The other
 * meshes are projected along their faces' mean normal and normalised per axis. Each coordinate is
 * then scaled by the cell size times 0.99, and Debug output is captured into messages so that
 * fatal text can be checked.
 */
#include "torvane/PaintOnAtlas.h"

#include "engine/Geometry.h"
#include "engine/Mesh.h"
#include "foundation/Debug.h"
#include "game/PaintOnMarker.h"
#include "torvane/DevAuto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Global because Capture is handed to DebugInit as a plain function and cannot hold state of its
// own.
std::vector<std::string> messages;

void Capture(int level, const char* text)
{
    // Stores each message as "level:text", so tests can search for the text without knowing the
    // level.
    messages.push_back(std::to_string(level) + ":" + text);
}

// One triangle per entry of faces, each on its three corner positions with its own map coordinates; every face
// paint-on unless listed in plainFaces.
std::unique_ptr<Mesh> MakeMesh(const char* name, const std::vector<std::array<Vector3, 3>>& faces,
                               const std::vector<std::array<Vector2, 3>>& uvs, std::vector<int> plainFaces = {})
{
    // Builds a mesh with 3n vertices and n polygons; the faces share no corners, so each face's
    // coordinates can be checked on their own.
    const int n = static_cast<int>(faces.size());
    auto mesh = std::make_unique<Mesh>(3 * n, n);
    mesh->name = name;
    Geometry& geometry = *mesh->geometry;
    for (int f = 0; f < n; ++f) {
        Polygon& polygon = geometry.polygons[f];
        for (int c = 0; c < 3; ++c) {
            geometry.vertices[3 * f + c].position = faces[static_cast<size_t>(f)][static_cast<size_t>(c)];
            polygon.corners[c] = &geometry.vertices[3 * f + c];
            polygon.uv1[c] = uvs[static_cast<size_t>(f)][static_cast<size_t>(c)];
        }
        const bool plain = std::find(plainFaces.begin(), plainFaces.end(), f) != plainFaces.end();
        // Faces listed in plainFaces get no material, which leaves them out of the paint-on
        // layout.
        polygon.material = plain ? nullptr : PaintOnMarker();
    }
    return mesh;
}

// A flat right triangle in the z = 0 plane with its legs along x and y.
std::unique_ptr<Mesh> FlatTriangle(const char* name, float size = 2.0f)
{
    // The starting coordinates (5, 5), (6, 5) and (5, 6) lie outside the unit square, so a 6 read
    // back afterwards shows that the face was not touched.
    return MakeMesh(name, {{Vector3(0, 0, 0), Vector3(size, 0, 0), Vector3(0, size, 0)}},
                    {{Vector2(5, 5), Vector2(6, 5), Vector2(5, 6)}});
}

// The cell scale of the layout, formed as the layout forms it.
float InCell(float coordinate, float cell)
{
    // The product is worked out in double and then narrowed, so exact float comparisons hold:
    // InCell(1, 0.921875) is float(0.91265625).
    return static_cast<float>(coordinate * (cell * 0.99));
}

class PaintOnAtlasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages.clear();
        // Sends Debug output through Capture for the whole test; TearDown shuts it down again.
        DebugInit(Capture);
    }
    void TearDown() override { DebugShutdown(); }

    // Adds the meshes to the car without taking them over; the test's unique_ptrs must outlive the
    // layout call.
    DevAuto& Car(std::initializer_list<Mesh*> meshes)
    {
        for (Mesh* mesh : meshes)
            car.autoMeshes.Append(mesh);
        return car;
    }

    DevAuto car{"T", DevAuto::NoLoad{}};
};

TEST_F(PaintOnAtlasTest, OneProjectedMeshFillsTheWholeCell)
{
    // A square of two faces in the z = 0 plane: projected straight down, it maps to its own x and y.
    auto mesh = MakeMesh("$hood",
                         {{Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 4, 0)},
                          {Vector3(0, 0, 0), Vector3(2, 4, 0), Vector3(1, 1, 0)}},
                         {{Vector2(), Vector2(), Vector2()}, {Vector2(), Vector2(), Vector2()}});
    // The x span of 2 and the y span of 4 are normalised separately, so (2, 4) goes to (1, 1) and
    // (1, 1) goes to (0.5, 0.25) before the cell scale.
    Car({mesh.get()}).LayoutPaintOnAtlas();
    // With one mesh the grid is 1 × 1, and the cell is 1 − 0.078125 = 0.921875 once the gap is
    // taken off.
    const float cell = 0.921875f;
    const Polygon* p = mesh->geometry->polygons;
    const Vector2 expected[2][3] = {
        {Vector2(0, 0), Vector2(InCell(1, cell), 0), Vector2(InCell(1, cell), InCell(1, cell))},
        {Vector2(0, 0), Vector2(InCell(1, cell), InCell(1, cell)), Vector2(InCell(0.5f, cell), InCell(0.25f, cell))},
    };
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(std::to_string(f) + "/" + std::to_string(c));
            EXPECT_EQ(p[f].uv1[c].u, expected[f][c].u);
            EXPECT_EQ(p[f].uv1[c].v, expected[f][c].v);
        }
    }
    // Confirms that the helper rounds the same way as a direct double product narrowed to float.
    EXPECT_EQ(InCell(1, cell), static_cast<float>(0.921875 * 0.99));
}

TEST_F(PaintOnAtlasTest, FiveMeshesInThreeColumnsAndTwoRows)
{
    std::vector<std::unique_ptr<Mesh>> meshes;
    for (int i = 0; i < 5; ++i)
        meshes.push_back(FlatTriangle("$panel"));
    for (auto& mesh : meshes)
        car.autoMeshes.Append(mesh.get());
    car.LayoutPaintOnAtlas();

    // Three columns with a gap of 0.078125 each: (1 − 0.234375) / 3 ≈ 0.2552 per cell.
    const float cu = static_cast<float>((1.0 - 3 * 0.078125) / 3);
    // Two rows: (1 − 2 × 0.078125) / 2 = 0.421875; a cell plus a gap is 0.5, which is where the
    // second row starts.
    const float cv = 0.421875f;
    const float second = static_cast<float>(cu + 0.078125 + 0.0f);
    const float third = static_cast<float>(cu + 0.078125 + second);
    // Meshes fill the rows from left to right: three in the first row, then two starting at v =
    // 0.5.
    const Vector2 origins[5] = {{0, 0}, {second, 0}, {third, 0}, {0, 0.5f}, {second, 0.5f}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Vector2* uv = meshes[static_cast<size_t>(i)]->geometry->polygons[0].uv1;
        EXPECT_EQ(uv[0].u, origins[i].u);
        EXPECT_EQ(uv[0].v, origins[i].v);
        EXPECT_EQ(uv[1].u, origins[i].u + InCell(1, cu));
        EXPECT_EQ(uv[2].v, origins[i].v + InCell(1, cv));
    }
}

TEST_F(PaintOnAtlasTest, StarMeshKeepsItsOwnMappingFlippedAndNormalised)
{
    auto star = MakeMesh("$hood*", {{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}},
                         {{Vector2(0, 0), Vector2(2, 0), Vector2(0, 4)}});
    // A '*' mesh keeps the shape of its own coordinates instead of being projected; the single
    // mesh still gets the full 0.921875 cell.
    Car({star.get()}).LayoutPaintOnAtlas();
    // v flipped: 0, 0, -4; then (uv - (0, -4)) x 0.99 / span: u 0, 0.99, 0 and v 0.99, 0.99, 0.
    const float top = static_cast<float>(4 * (0.99 / 4));
    const Vector2* uv = star->geometry->polygons[0].uv1;
    EXPECT_EQ(uv[0].u, 0.0f);
    EXPECT_EQ(uv[0].v, InCell(top, 0.921875f));
    EXPECT_EQ(uv[1].u, InCell(static_cast<float>(2 * (0.99 / 2)), 0.921875f));
    EXPECT_EQ(uv[1].v, InCell(top, 0.921875f));
    EXPECT_EQ(uv[2].u, 0.0f);
    EXPECT_EQ(uv[2].v, 0.0f);
}

TEST_F(PaintOnAtlasTest, MeshesOutsideTheAtlasKeepTheirCoordinates)
{
    auto engine = FlatTriangle("#block");
    auto plainBody = MakeMesh("$door", {{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}},
                              {{Vector2(5, 5), Vector2(6, 5), Vector2(5, 6)}}, {0});
    // A projected mesh's plain face keeps its coordinates.
    auto mixed = MakeMesh("$hood",
                          {{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)},
                           {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}},
                          {{Vector2(5, 5), Vector2(6, 5), Vector2(5, 6)}, {Vector2(7, 7), Vector2(8, 7), Vector2(7, 8)}},
                          {1});
    // Only the mixed mesh qualifies, so it has the 1 × 1 grid to itself: "#block" does not start
    // with '$', and "$door" has no paint-on face.
    Car({engine.get(), plainBody.get(), mixed.get()}).LayoutPaintOnAtlas();
    for (const Mesh* mesh : {engine.get(), plainBody.get()}) {
        EXPECT_EQ(mesh->geometry->polygons[0].uv1[1].u, 6.0f);
        EXPECT_EQ(mesh->geometry->polygons[0].uv1[2].v, 6.0f);
    }
    EXPECT_EQ(mixed->geometry->polygons[1].uv1[1].u, 8.0f);
    // The paint-on face gets 1 × 0.921875 × 0.99, while the plain face next to it keeps its 8.
    EXPECT_EQ(mixed->geometry->polygons[0].uv1[1].u, InCell(1, 0.921875f));
}

TEST_F(PaintOnAtlasTest, DegenerateMeshesGiveFiniteCoordinates)
{
    // No span at all in a '*' mesh; a mean normal along x; two opposite faces whose normals cancel.
    auto flat = MakeMesh("$a*", {{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}},
                         {{Vector2(3, 3), Vector2(3, 3), Vector2(3, 3)}});
    // Its face normal points along x, so projecting onto an x-y plane would collapse it to a line.
    auto sideways = MakeMesh("$b", {{Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}},
                             {{Vector2(), Vector2(), Vector2()}});
    auto opposite = MakeMesh("$c",
                             {{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)},
                              {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0)}},
                             {{Vector2(), Vector2(), Vector2()}, {Vector2(), Vector2(), Vector2()}});
    // Three collinear corners give a zero face normal and no area.
    auto line = MakeMesh("$d", {{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)}},
                         {{Vector2(), Vector2(), Vector2()}});
    Car({flat.get(), sideways.get(), opposite.get(), line.get()}).LayoutPaintOnAtlas();
    for (const Mesh* mesh : {flat.get(), sideways.get(), opposite.get(), line.get()}) {
        SCOPED_TRACE(mesh->name.c_str());
        for (int f = 0; f < mesh->geometry->polygonCount; ++f) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_TRUE(std::isfinite(mesh->geometry->polygons[f].uv1[c].u));
                EXPECT_TRUE(std::isfinite(mesh->geometry->polygons[f].uv1[c].v));
            }
        }
    }
    // The sideways triangle still spreads over its cell: its basis comes from the y axis.
    const Vector2* uv = sideways->geometry->polygons[0].uv1;
    // Nonzero differences show the corners were spread over the cell and not collapsed to one
    // point.
    EXPECT_NE(uv[1].u - uv[0].u, 0.0f);
    EXPECT_NE(uv[2].v - uv[0].v, 0.0f);
}

TEST_F(PaintOnAtlasTest, MoreThan144PaintOnMeshesAreFatal)
{
    std::vector<std::unique_ptr<Mesh>> meshes;
    // One mesh more than the 144 that the message allows.
    for (int i = 0; i < 145; ++i) {
        meshes.push_back(FlatTriangle("$panel"));
        car.autoMeshes.Append(meshes.back().get());
    }
    car.LayoutPaintOnAtlas();
    // The limit marks the car as failed instead of laying out a partial atlas.
    EXPECT_TRUE(car.Failed());
    // Exactly one message, so the failure is reported once and nothing else is logged.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Too many paint-on meshes: 145 (at most 144)"), std::string::npos);
    // Nothing was moved.
    EXPECT_EQ(meshes[0]->geometry->polygons[0].uv1[1].u, 6.0f);
}

}  // namespace
