/*
 * Tests Geometry: allocation of vertex and polygon arrays, face and vertex normals, bounding
 * boxes, centring and scaling, deep copies, material lists, spherical UV generation, and Weld,
 * which merges vertices whose positions fall in one grid cell of the tolerance. Build fills a
 * geometry from position and triangle lists, with corners as pointers into the geometry's own
 * vertex array. CornerIndex turns such a pointer back into an index. The random-mesh test checks
 * Weld against PairwiseNumbers, a plain quadratic statement of the same numbering rule.
 */
#include "engine/Geometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Material.h"

namespace {

// A geometry of the given positions and triangles (indexes into the positions).
void Build(Geometry& geometry, const std::vector<Vector3>& positions, const std::vector<std::array<int, 3>>& faces)
{
    // Allocate sizes both arrays; the loop below fills only the three corner slots that each
    // allocated polygon starts with.
    ASSERT_TRUE(geometry.Allocate(static_cast<int>(positions.size()), static_cast<int>(faces.size())));
    for (std::size_t i = 0; i < positions.size(); ++i)
        geometry.vertices[i].position = positions[i];
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (int j = 0; j < 3; ++j)
            geometry.polygons[f].corners[j] = &geometry.vertices[faces[f][j]];
    }
}

int CornerIndex(const Geometry& geometry, int polygon, int corner)
{
    // Pointer difference from the start of the vertex array, meaningful only for a non-null corner
    // into this geometry.
    return static_cast<int>(geometry.polygons[polygon].corners[corner] - geometry.vertices);
}

TEST(GeometryTest, AllocateMakesZeroedVerticesAndTriangles)
{
    // The constructor with counts allocates at once: vertices start zeroed, and each polygon
    // starts as a triangle with null corners.
    Geometry geometry(4, 2);
    EXPECT_EQ(geometry.vertexCount, 4);
    EXPECT_EQ(geometry.polygonCount, 2);
    EXPECT_EQ(geometry.deviceGeometry, nullptr);
    EXPECT_EQ(geometry.vertices[3].position, Vector3());
    EXPECT_EQ(geometry.polygons[1].cornerCount, 3);
    EXPECT_EQ(geometry.polygons[1].corners[2], nullptr);

    // Negative counts give an empty geometry with no arrays rather than a failure.
    Geometry negative(-1, -5);
    EXPECT_EQ(negative.vertexCount, 0);
    EXPECT_EQ(negative.polygonCount, 0);
    EXPECT_EQ(negative.vertices, nullptr);
    EXPECT_EQ(geometry.VertexIndex(&geometry.vertices[3]), 3);
    // VertexIndex gives -1 both for null and for a vertex outside this geometry's array.
    EXPECT_EQ(geometry.VertexIndex(nullptr), -1);
    Vertex elsewhere;
    EXPECT_EQ(geometry.VertexIndex(&elsewhere), -1);
    // Reallocating with zero polygons leaves the polygon array null.
    EXPECT_TRUE(geometry.Allocate(1, 0));  // the old arrays are freed (the sanitizer sees a leak otherwise)
    EXPECT_EQ(geometry.polygons, nullptr);
}

// Vertex 0 is shared by a face in the z = 0 plane (normal +z) and one in the x = 0 plane (normal +x); vertex 5
// belongs to no face; the last polygon has a null corner and is passed over.
TEST(GeometryTest, VertexNormalsAreNormalisedSumsOfFaceNormals)
{
    Geometry geometry;
    Build(geometry,
          {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {7, 7, 7}},
          {{0, 1, 2}, {0, 2, 3}, {1, 2, 4}});
    // With a null corner the third face is skipped: its normal stays zero, and vertex 4, used only
    // there, gets no contribution.
    geometry.polygons[2].corners[1] = nullptr;
    // A stale normal on an unused vertex must come back as zero, so vertex normals are reset
    // before summing.
    geometry.vertices[5].normal = Vector3(1, 0, 0);
    geometry.ComputeNormals();
    EXPECT_EQ(geometry.polygons[0].normal, Vector3(0, 0, 1));
    EXPECT_EQ(geometry.polygons[1].normal, Vector3(1, 0, 0));
    EXPECT_EQ(geometry.polygons[2].normal, Vector3());
    // Vertex 0 sums (0, 0, 1) and (1, 0, 0); normalising (1, 0, 1) gives 1/sqrt(2) in x and z, and
    // 0 in y.
    const float s = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(geometry.vertices[0].normal.x, s, 1e-6);
    EXPECT_EQ(geometry.vertices[0].normal.y, 0.0f);
    EXPECT_NEAR(geometry.vertices[0].normal.z, s, 1e-6);
    // Vertex 1 is only in face 0 and vertex 3 only in face 1, so each takes that face's normal
    // unchanged.
    EXPECT_EQ(geometry.vertices[1].normal, Vector3(0, 0, 1));
    EXPECT_EQ(geometry.vertices[3].normal, Vector3(1, 0, 0));
    EXPECT_EQ(geometry.vertices[4].normal, Vector3());
    EXPECT_EQ(geometry.vertices[5].normal, Vector3());
}

TEST(GeometryTest, BoundsStartAtTheLargestAndSmallestPositiveFloat)
{
    Geometry empty;
    // A flag value set beforehand must come through ComputeBounds unchanged.
    empty.bounds.flags = 0x40;
    empty.ComputeBounds();
    // With no vertices the bounds keep their starting values, the largest float for min and the
    // smallest positive normal float for max, so an empty box has min above max.
    EXPECT_EQ(empty.bounds.min, Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(empty.bounds.max, Vector3(1.1754944e-38f, 1.1754944e-38f, 1.1754944e-38f));
    EXPECT_EQ(empty.bounds.radius, 0.0f);
    EXPECT_EQ(empty.bounds.flags, 0x40u);

    Geometry below;
    Build(below, {{1, -2, 3}, {-4, -1, 0}, {0, -5, 2}}, {});
    below.ComputeBounds();
    EXPECT_EQ(below.bounds.min, Vector3(-4, -5, 0));
    // Max starts at the smallest positive float, not at the most negative one, so an axis where
    // every coordinate is at or below zero reports that tiny value as its max, as y does here.
    EXPECT_EQ(below.bounds.max, Vector3(1, 1.1754944e-38f, 3));
    // This matches the largest distance of a vertex from the origin: (0, -5, 2) gives sqrt(0 + 25
    // + 4).
    EXPECT_EQ(below.bounds.radius, std::sqrt(29.0f));
    EXPECT_EQ(below.BoundsMin(), below.bounds.min);
    EXPECT_EQ(below.BoundsMax(), below.bounds.max);
}

TEST(GeometryTest, CentreAndScaleMovePositionsOnly)
{
    Geometry geometry;
    Build(geometry, {{1, 2, 3}, {3, 6, 5}}, {});
    geometry.ComputeBounds();
    const BoundingBox before = geometry.bounds;
    // Centre shifts positions so that the centre of the computed bounds, (2, 4, 4) here, lands at
    // the origin: (1, 2, 3) becomes (-1, -2, -1).
    geometry.Centre();
    EXPECT_EQ(geometry.vertices[0].position, Vector3(-1, -2, -1));
    EXPECT_EQ(geometry.vertices[1].position, Vector3(1, 2, 1));
    geometry.vertices[0].normal = Vector3(0, 1, 0);
    // Scale multiplies positions only; the normal set above must be kept.
    geometry.Scale(2.0f);
    EXPECT_EQ(geometry.vertices[1].position, Vector3(2, 4, 2));
    EXPECT_EQ(geometry.vertices[0].normal, Vector3(0, 1, 0));
    // Neither Centre nor Scale recomputes bounds, so they still hold the values from before
    // centring.
    EXPECT_EQ(geometry.bounds.max, before.max);
}

TEST(GeometryTest, CopyFromSharesMaterialsAndPointsIntoItsOwnVertices)
{
    Material paint;
    Geometry source;
    Build(source, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    // Polygon 1 is widened to a quad with reversed corners and per-corner UVs, so the copy must
    // size its corner and UV arrays from cornerCount.
    ASSERT_TRUE(source.polygons[1].Resize(4));
    for (int j = 0; j < 4; ++j) {
        source.polygons[1].corners[j] = &source.vertices[3 - j];
        source.polygons[1].uv1[j] = Vector2(0.1f * j, 0.2f);
        source.polygons[1].uv2[j] = Vector2(0.5f, 0.3f * j);
    }
    // A null corner must stay null in the copy rather than be remapped.
    source.polygons[0].corners[2] = nullptr;
    // The copy must point at this same Material, not at a copy of it.
    source.polygons[1].material = &paint;
    source.polygons[1].normal = Vector3(0, 0, -1);
    source.vertices[2].colour = Vector3(0.25f, 0.5f, 1.0f);
    source.ComputeBounds();
    // Flags are set by hand after ComputeBounds, and the copy must carry that value.
    source.bounds.flags = 0;

    Geometry copy;
    ASSERT_TRUE(copy.CopyFrom(source));
    ASSERT_EQ(copy.vertexCount, 4);
    ASSERT_EQ(copy.polygonCount, 2);
    // The copy has its own vertex array, and its corners are remapped into it by index, so
    // CornerIndex on the copy gives the source's indices.
    EXPECT_NE(copy.vertices, source.vertices);
    EXPECT_EQ(copy.vertices[2].colour, Vector3(0.25f, 0.5f, 1.0f));
    EXPECT_EQ(CornerIndex(copy, 0, 1), 1);
    EXPECT_EQ(copy.polygons[0].corners[2], nullptr);
    ASSERT_EQ(copy.polygons[1].cornerCount, 4);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(CornerIndex(copy, 1, j), 3 - j);
        EXPECT_EQ(copy.polygons[1].uv1[j].u, 0.1f * j);
        EXPECT_EQ(copy.polygons[1].uv2[j].v, 0.3f * j);
    }
    EXPECT_EQ(copy.polygons[1].material, &paint);
    EXPECT_EQ(copy.polygons[1].normal, Vector3(0, 0, -1));
    EXPECT_EQ(copy.bounds.flags, 0u);
    EXPECT_EQ(copy.bounds.max, source.bounds.max);
    EXPECT_EQ(copy.bounds.radius, source.bounds.radius);
}

TEST(GeometryTest, MaterialListInOrderOfFirstUsePassingOverNull)
{
    Material first;
    Material second;
    Geometry geometry(0, 5);
    geometry.polygons[0].material = &first;
    geometry.polygons[1].material = &first;
    geometry.polygons[2].material = nullptr;
    geometry.polygons[3].material = &second;
    geometry.polygons[4].material = &first;
    // Each material appears once, in the order of the first polygon that uses it; null materials
    // are left out.
    EXPECT_EQ(geometry.MaterialList(), (std::vector<Material*>{&first, &second}));
    // A geometry without polygons gives an empty list.
    EXPECT_TRUE(Geometry().MaterialList().empty());
}

TEST(GeometryTest, GenerateMappingIsSphericalAroundTheOrigin)
{
    Geometry geometry;
    // Corner 0 straight ahead on +z (u a quarter turn), corner 1 on -x (half a turn), corner 2 at the top.
    Build(geometry, {{0, 0, 2}, {-3, 0, 0}, {0, 5, 0}, {0, 0, 0}, {4, 0, 0}}, {{0, 1, 2}, {3, 4, 4}});
    // With argument 2, uv1 stays zero; argument 1 fills uv2 below, and argument 0 fills uv1 in the
    // next test.
    geometry.GenerateMapping(2);
    EXPECT_EQ(geometry.polygons[0].uv1[0].u, 0.0f);
    geometry.GenerateMapping(1);
    const Polygon& p = geometry.polygons[0];
    // (0, 0, 2) gets u a quarter turn and v -0.5, the value of a point at y = 0; only the
    // direction counts, since the positions lie at distances 2, 3 and 5.
    EXPECT_NEAR(p.uv2[0].u, 0.25f, 1e-6);
    EXPECT_NEAR(p.uv2[0].v, -0.5f, 1e-6);
    EXPECT_NEAR(p.uv2[1].u, 0.5f, 1e-6);
    EXPECT_NEAR(p.uv2[2].u, 0.0f, 1e-6);
    // The top point (0, 5, 0) gets v -1 and u 0.
    EXPECT_NEAR(p.uv2[2].v, -1.0f, 1e-6);
    EXPECT_EQ(p.uv1[0].u, 0.0f);
    // The origin has no direction: (0, -0.5), as for a point on +x.
    EXPECT_EQ(geometry.polygons[1].uv2[0].u, 0.0f);
    EXPECT_EQ(geometry.polygons[1].uv2[0].v, -0.5f);
    // (4, 0, 0) on +x maps the same as the origin: u 0, v -0.5.
    EXPECT_EQ(geometry.polygons[1].uv2[1].u, 0.0f);
    EXPECT_EQ(geometry.polygons[1].uv2[1].v, -0.5f);
}

// Behind the origin (z < 0) u runs from one half to one turn; a face across the seam at +x (u 0) is then brought
// within half a unit of its corner 0, so its +x corner reads 1 rather than 0.
TEST(GeometryTest, GenerateMappingBehindTheOriginAndAcrossTheSeam)
{
    Geometry geometry;
    Build(geometry, {{1, 0, -1}, {3, 0, 0}, {0, 0, -2}, {0, 1, -1}, {-1, 0, -1}}, {{0, 1, 2}, {3, 4, 2}});
    // Argument 0 writes uv1.
    geometry.GenerateMapping(0);

    const Polygon& seam = geometry.polygons[0];
    // (1, 0, -1): acos(x / r) is an eighth of a turn, 2 pi less that is seven eighths.
    EXPECT_NEAR(seam.uv1[0].u, 0.875f, 1e-6);
    // (3, 0, 0) maps to u 0, one unit below corner 0's 0.875 at more than half a unit: it becomes exactly 1.
    EXPECT_EQ(seam.uv1[1].u, 1.0f);
    // (0, 0, -2): a quarter turn taken from the full turn, three quarters.
    EXPECT_NEAR(seam.uv1[2].u, 0.75f, 1e-6);
    // All three corners lie in the y = 0 plane, so each has v -0.5.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(seam.uv1[j].v, -0.5f) << j;

    const Polygon& behind = geometry.polygons[1];
    // (0, 1, -1): 45 degrees up (v = -(1/4 + 1/2)), straight behind in x-z (u three quarters).
    EXPECT_NEAR(behind.uv1[0].u, 0.75f, 1e-6);
    EXPECT_NEAR(behind.uv1[0].v, -0.75f, 1e-6);
    // (-1, 0, -1): three eighths of a turn taken from the full turn, five eighths.
    EXPECT_NEAR(behind.uv1[1].u, 0.625f, 1e-6);
    // (0, 0, -2) again, now as corner 2 of the second face: three quarters, within half a unit of
    // corner 0, so it is unchanged.
    EXPECT_NEAR(behind.uv1[2].u, 0.75f, 1e-6);
}

TEST(GeometryTest, ToFixedUVCoversEveryPolygonOfTheSet)
{
    Geometry geometry(0, 2);
    for (int i = 0; i < 2; ++i) {
        geometry.polygons[i].uv1[0].u = 0.9f;
        geometry.polygons[i].uv1[1].u = 0.1f;
        geometry.polygons[i].uv2[1].u = 0.9f;
    }
    // Set 0 is uv1: corner 1 at 0.1 lies 0.8 below corner 0's 0.9 and is raised by one to 1.1 on
    // each polygon. After the call with 5, uv2 still reads 0.9.
    geometry.ToFixedUV(0);
    geometry.ToFixedUV(5);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(geometry.polygons[i].uv1[1].u, 1.1f, 1e-6);
        EXPECT_EQ(geometry.polygons[i].uv2[1].u, 0.9f);
    }
}

// ---- Weld ----

TEST(GeometryWeldTest, MergesVerticesOfOneGridCell)
{
    Geometry geometry;
    Build(geometry, {{0.1f, 0, 0}, {0.15f, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
    // 0.1 and 0.15 truncate into the same cell of width 0.1, and 1 lies in another cell, so Weld
    // reports one vertex removed.
    EXPECT_EQ(geometry.Weld(0.1f), 1);
    EXPECT_EQ(geometry.vertexCount, 2);

    Geometry fine;
    Build(fine, {{0.0004f, 0, 0}, {0.0009f, 0, 0}}, {});
    // 0.0004 and 0.0009 are both under one cell of 0.001 and truncate to cell 0, so the survivor
    // snaps to the origin.
    EXPECT_EQ(fine.Weld(0.001f), 1);
    EXPECT_EQ(fine.vertices[0].position, Vector3());
}

TEST(GeometryWeldTest, SnapsInFloatAndTruncatesTowardZero)
{
    Geometry geometry;
    Build(geometry, {{0.5f, -0.5f, 0.0015f}}, {});
    // A single vertex merges with nothing, yet Weld still snaps its position to the grid: -0.5
    // truncates toward zero to cell -499, and 0.0015 to cell 1.
    EXPECT_EQ(geometry.Weld(0.001f), 0);
    // 0.5 x (1 / 0.001f) is just below 500 in float: cell 499.
    EXPECT_EQ(geometry.vertices[0].position, Vector3(499 * 0.001f, -499 * 0.001f, 1 * 0.001f));
}

TEST(GeometryWeldTest, MinusZeroEqualsZeroNotANumberNeverMerges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Geometry geometry;
    Build(geometry, {{0.0f, 0, 0}, {-0.0f, 0, 0}, {-0.0004f, -0.0f, 0}, {nan, 0, 0}, {nan, 0, 0}}, {});
    // 0, -0 and -0.0004 all truncate to cell 0 and merge into one vertex, which removes two; the
    // two NaN vertices stay apart and keep NaN positions.
    EXPECT_EQ(geometry.Weld(0.001f), 2);
    ASSERT_EQ(geometry.vertexCount, 3);
    EXPECT_EQ(geometry.vertices[0].position, Vector3(0, 0, 0));
    EXPECT_TRUE(std::isnan(geometry.vertices[1].position.x));
    EXPECT_TRUE(std::isnan(geometry.vertices[2].position.x));
}

TEST(GeometryWeldTest, CoordinatesBeyondTheIntRangeSnapToIntMin)
{
    Geometry geometry;
    Build(geometry, {{1e10f, 0, 0}, {-1e10f, 0, 0}, {3e9f, 0, 0}}, {});
    // The test expects all three out-of-range coordinates to land in the same cell at -2^31, so
    // two vertices are removed and the survivor sits at -2147483648 times 1.0.
    EXPECT_EQ(geometry.Weld(1.0f), 2);
    ASSERT_EQ(geometry.vertexCount, 1);
    EXPECT_EQ(geometry.vertices[0].position.x, -2147483648.0f);
}

TEST(GeometryWeldTest, ToleranceAtOrBelowZeroOrNotANumberChangesNothing)
{
    // Zero, negative and NaN tolerances make Weld do nothing: no merge, no reallocation and no
    // snapping, even though the two vertices share a position.
    for (float tolerance : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        Geometry geometry;
        Build(geometry, {{0.1f, 0, 0}, {0.1f, 0, 0}}, {{0, 1, 1}});
        Vertex* before = geometry.vertices;
        EXPECT_EQ(geometry.Weld(tolerance), 0);
        EXPECT_EQ(geometry.vertexCount, 2);
        // The vertex array pointer is unchanged, so nothing was reallocated.
        EXPECT_EQ(geometry.vertices, before);
        EXPECT_EQ(geometry.vertices[0].position.x, 0.1f);
    }
}

// The last vertex of a group supplies the record; corners follow their vertices; normals are recomputed.
TEST(GeometryWeldTest, LastVertexOfAGroupWinsAndCornersFollow)
{
    Geometry geometry;
    Build(geometry, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.2f, 0, 0}, {0.3f, 0, 0}}, {{0, 1, 2}, {4, 3, 2}});
    for (int i = 0; i < 5; ++i)
        geometry.vertices[i].colour = Vector3(static_cast<float>(i), 0, 0);
    // With tolerance 0.5 the cell is the truncated 2x: x 0 and 0.3 share cell 0, and x 1 and 1.2
    // share cell 2, so vertices {0, 4} and {1, 3} merge and two are removed.
    EXPECT_EQ(geometry.Weld(0.5f), 2);
    ASSERT_EQ(geometry.vertexCount, 3);
    // New indices follow first appearance (the groups of vertices 0, 1 and 2), while each record
    // comes from the group's last vertex, giving colours 4, 3 and 2.
    EXPECT_EQ(geometry.vertices[0].colour.x, 4.0f);
    EXPECT_EQ(geometry.vertices[1].colour.x, 3.0f);
    EXPECT_EQ(geometry.vertices[2].colour.x, 2.0f);
    // Face 1 was {4, 3, 2} and now names the merged vertices 0, 1 and 2.
    EXPECT_EQ(CornerIndex(geometry, 1, 0), 0);
    EXPECT_EQ(CornerIndex(geometry, 1, 1), 1);
    EXPECT_EQ(CornerIndex(geometry, 1, 2), 2);
    // After snapping, both faces lie on (0, 0, 0), (1, 0, 0) and (0, 1, 0), whose normal is +z.
    EXPECT_EQ(geometry.vertices[0].normal, Vector3(0, 0, 1));
}

TEST(GeometryWeldTest, CanStoreTheNewIndexInTheMapping)
{
    Geometry geometry;
    Build(geometry, {{5, 0, 0}, {1, 0, 0}, {5, 0, 0}}, {});
    // kStoreInMapping writes each survivor's new index as an int32 into the bytes of mapping.v;
    // the test copies those bytes out with memcpy instead of reading them as a float.
    EXPECT_EQ(geometry.Weld(0.5f, Geometry::WeldIndex::kStoreInMapping), 1);
    for (int i = 0; i < 2; ++i) {
        std::int32_t stored = -1;
        std::memcpy(&stored, &geometry.vertices[i].mapping.v, sizeof stored);
        EXPECT_EQ(stored, i);
    }
}

// The numbering of the pairwise rule: walking the vertices in order, a vertex without a number takes the next
// one and so does every later vertex whose snapped position equals its own.
std::vector<int> PairwiseNumbers(const std::vector<Vector3>& positions, float tolerance)
{
    // Snaps as Weld is expected to: multiply by the reciprocal in float, truncate toward zero
    // through int, then scale back by the tolerance.
    const float inverse = 1.0f / tolerance;
    std::vector<Vector3> snapped;
    for (const Vector3& p : positions) {
        snapped.emplace_back(static_cast<float>(static_cast<int>(p.x * inverse)) * tolerance,
                             static_cast<float>(static_cast<int>(p.y * inverse)) * tolerance,
                             static_cast<float>(static_cast<int>(p.z * inverse)) * tolerance);
    }
    std::vector<int> numbers(positions.size(), -1);
    int next = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Already numbered as a match of an earlier vertex.
        if (numbers[i] >= 0)
            continue;
        for (std::size_t j = i + 1; j < positions.size(); ++j) {
            // Only unnumbered later vertices are claimed, so each vertex takes the number of its
            // first match.
            if (numbers[j] < 0 && snapped[j] == snapped[i])
                numbers[j] = next;
        }
        // For example, snapped positions A, B, A get the numbers 0, 1, 0.
        numbers[i] = next++;
    }
    return numbers;
}

TEST(GeometryWeldTest, NumbersVerticesAsThePairwiseRuleOnARandomMesh)
{
    // A fixed seed keeps the mesh, and with it the expected counts, the same on each run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-40, 40);
    std::vector<Vector3> positions;
    for (int i = 0; i < 600; ++i) {
        // Small steps that differ per axis make many positions share a 0.05 cell without being
        // equal.
        positions.emplace_back(coordinate(random) * 0.013f, coordinate(random) * 0.0071f, coordinate(random) * 0.017f);
    }
    std::vector<std::array<int, 3>> faces;
    // Each face uses three consecutive vertices, so every vertex is the corner of exactly one
    // face.
    for (int f = 0; f < 200; ++f)
        faces.push_back({f * 3, f * 3 + 1, f * 3 + 2});
    Geometry geometry;
    Build(geometry, positions, faces);
    // Colour x records the original index, which shows which vertex supplied each surviving
    // record.
    for (int i = 0; i < 600; ++i)
        geometry.vertices[i].colour.x = static_cast<float>(i);

    const std::vector<int> numbers = PairwiseNumbers(positions, 0.05f);
    const int distinct = *std::max_element(numbers.begin(), numbers.end()) + 1;
    // Makes sure the mesh really has merges, so that Weld is exercised.
    ASSERT_LT(distinct, 600);
    EXPECT_EQ(geometry.Weld(0.05f), 600 - distinct);
    ASSERT_EQ(geometry.vertexCount, distinct);
    // last[n] ends as the highest original index numbered n, the vertex whose record Weld is
    // expected to keep.
    std::vector<int> last(distinct, -1);
    for (int i = 0; i < 600; ++i)
        last[numbers[i]] = i;
    for (int n = 0; n < distinct; ++n)
        EXPECT_EQ(geometry.vertices[n].colour.x, static_cast<float>(last[n])) << n;
    for (int f = 0; f < 200; ++f) {
        // Every corner must be remapped to its vertex's pairwise number.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(CornerIndex(geometry, f, j), numbers[faces[f][j]]);
    }
}

} // namespace
