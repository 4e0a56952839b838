/*
 * Tests whole mesh records (CD_AUTOMESH) written by WriteMeshChunk and read by ReadMeshChunk.
 * EncodeMesh builds the expected record from a MeshRecord, whose fields bend the worked example
 * into the malformed shapes the reader has to refuse. ExampleMesh builds the same mesh as engine
 * objects. A mesh that is read goes into the mesh table at its MESH_INDEX slot, and its polygons
 * take materials from the material table. Whether or not the reader accepts a record, it must
 * still be able to walk on to the next root child.
 */
#include "game/GeometryChunks.h"

#include "ChunkFiles.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "game/PaintOnMarker.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

using namespace chunkfiles;
using Bytes = std::vector<uint8_t>;

// Bit patterns of the floats 1, 2 and 3, written as raw words for locations, matrix rows, normals
// and mappings.
constexpr uint32_t kOne = 0x3F800000;
constexpr uint32_t kTwo = 0x40000000;
constexpr uint32_t kThree = 0x40400000;

// The mesh of the worked example: "mesh", index 0, at (1, 2, 3), identity matrix, vertices (0,0,0) (1,0,0)
// (0,1,0) with normal (0,0,1), one polygon 0 1 2 mapped (0,0) (1,0) (0,1) with material 0.
struct MeshRecord {
    int numPolys = 1;
    int numVerts = 3;
    int index = 0;
    std::vector<std::array<int, 3>> polys = {{0, 1, 2}};
    int matIndex = 0;
    // extraVerts and the flags below each break the record in one way: extra vertices after the
    // three, a vertex before MESH_NUMVERTS, the count written twice or left out, or an extra int
    // child.
    int extraVerts = 0;
    bool vertexFirst = false;
    bool secondNumVerts = false;
    bool numVertsMissing = false;
    bool unknownChild = false;
};

void EncodeVertex(TagFileBytes& f, uint32_t x, uint32_t y)
{
    f.Begin(N(MESH_VERT)).Raw(N(VERT_LOC), TagFileBytes::Words({x, y, 0}));
    f.Raw(N(VERT_NORMAL), TagFileBytes::Words({0, 0, kOne})).End();
}

void EncodeMesh(TagFileBytes& f, const MeshRecord& r)
{
    // Children follow the writer's order: counts, name, index, location, three matrix rows,
    // vertices, then polygons, each mapped (0,0) (1,0) (0,1).
    f.Begin(N(CD_AUTOMESH));
    if (r.vertexFirst)
        EncodeVertex(f, 0, 0);
    f.Int(N(MESH_NUMPOLYS), r.numPolys);
    if (!r.numVertsMissing)
        f.Int(N(MESH_NUMVERTS), r.numVerts);
    if (r.secondNumVerts)
        f.Int(N(MESH_NUMVERTS), r.numVerts);
    f.String(N(MESH_NAME), "mesh").Int(N(MESH_INDEX), r.index);
    f.Raw(N(MESH_LOC), TagFileBytes::Words({kOne, kTwo, kThree}));
    f.Raw(N(MESH_MATRIXX), TagFileBytes::Words({kOne, 0, 0}));
    f.Raw(N(MESH_MATRIXY), TagFileBytes::Words({0, kOne, 0}));
    f.Raw(N(MESH_MATRIXZ), TagFileBytes::Words({0, 0, kOne}));
    // An int under a tag 50 above MESH_POLY, for the unknown-child case.
    if (r.unknownChild)
        f.Int(N(MESH_POLY) + 50, 1);
    EncodeVertex(f, 0, 0);
    EncodeVertex(f, kOne, 0);
    EncodeVertex(f, 0, kOne);
    for (int i = 0; i < r.extraVerts; ++i)
        EncodeVertex(f, kTwo, kTwo);
    for (const auto& p : r.polys) {
        f.Begin(N(MESH_POLY)).Int(N(POLY_VERTINDEX1), p[0]).Int(N(POLY_VERTINDEX2), p[1]);
        f.Int(N(POLY_VERTINDEX3), p[2]);
        f.Raw(N(POLY_MAP1), TagFileBytes::Words({0, 0})).Raw(N(POLY_MAP2), TagFileBytes::Words({kOne, 0}));
        f.Raw(N(POLY_MAP3), TagFileBytes::Words({0, kOne})).Int(N(POLY_MATINDEX), r.matIndex).End();
    }
    f.End();
}

class MeshChunksTest : public ChunkFileTest {
protected:
    // The single material is at index 0; meshes deletes whatever it holds.
    MeshChunksTest() { materials.Append(&material); }

    // The example mesh built as engine objects.
    std::unique_ptr<Mesh> ExampleMesh()
    {
        auto mesh = std::make_unique<Mesh>(3, 1);
        mesh->name = "mesh";
        mesh->position = Vector3(1, 2, 3);
        Geometry& g = *mesh->geometry;
        // Vertex 0 keeps its default position, which has to be the origin for the bytes to match
        // the example.
        g.vertices[1].position = Vector3(1, 0, 0);
        g.vertices[2].position = Vector3(0, 1, 0);
        for (int i = 0; i < 3; ++i) {
            g.vertices[i].normal = Vector3(0, 0, 1);
            g.polygons[0].corners[i] = &g.vertices[i];
        }
        g.polygons[0].uv1[1] = Vector2(1, 0);
        g.polygons[0].uv1[2] = Vector2(0, 1);
        g.polygons[0].material = &material;
        return mesh;
    }

    Material material;
    PtrArray<Material> materials{0, NoDelete<Material>};
    PtrArray<Mesh> meshes{0, DeleteItem<Mesh>};
};

TEST_F(MeshChunksTest, ExampleMeshWritesTheWorkedBytesAndReadsBackTheSame)
{
    const std::unique_ptr<Mesh> mesh = ExampleMesh();
    const Bytes file = Written([&](TagFileWriter& w) { EXPECT_TRUE(WriteMeshChunk(w, CD_AUTOMESH.Id(), *mesh, 0, materials)); });
    EXPECT_EQ(file, CarFile([](TagFileBytes& f) { EncodeMesh(f, MeshRecord{}); }).Data());
    // 20 bytes of root header and VERSION come before a 384-byte mesh record.
    ASSERT_EQ(file.size(), 20u + 384u);
    EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 20 + 44),
              TagFileBytes::Words({0x800000CC, 0x00000178, 0x200002C2, 0x00000004, 0x00000001, 0x200002C3, 0x00000004,
                                   0x00000003, 0x600002BC, 0x00000004, 0x6873656D}));

    OpenBytes(file);
    ASSERT_TRUE(Next(CD_AUTOMESH));
    // The mesh that is read lands in slot 0 of meshes, following MESH_INDEX 0, and the table's
    // deleter frees it.
    Mesh* read = ReadMeshChunk(reader, meshes, materials);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(meshes.Count(), 1u);
    EXPECT_EQ(meshes[0], read);
    EXPECT_STREQ(read->name.c_str(), "mesh");
    EXPECT_EQ(read->position, Vector3(1, 2, 3));
    EXPECT_EQ(static_cast<const Vector3&>(read->local[2]), Vector3(0, 0, 1));
    const Geometry& g = *read->geometry;
    ASSERT_EQ(g.vertexCount, 3);
    ASSERT_EQ(g.polygonCount, 1);
    EXPECT_EQ(g.vertices[2].position, Vector3(0, 1, 0));
    EXPECT_EQ(g.vertices[2].normal, Vector3(0, 0, 1));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.polygons[0].corners[i], &g.vertices[i]);
    EXPECT_EQ(g.polygons[0].uv1[1].u, 1.0f);
    EXPECT_EQ(g.polygons[0].material, &material);

    // Writing the mesh that was read gives back the same bytes.
    EXPECT_EQ(Written([&](TagFileWriter& w) { WriteMeshChunk(w, CD_AUTOMESH.Id(), *read, 0, materials); }), file);
}

TEST_F(MeshChunksTest, BadMeshRecordsAreRefusedAndTheWalkGoesOn)
{
    using Change = std::function<void(MeshRecord&)>;
    // Counts must not be negative. 1,000,000 vertices is more than the record holds, and both
    // counts at 0x7FFFFFFF are refused too. Exactly one MESH_NUMVERTS must come before any vertex,
    // and vertices and polygons may not pass the counts, though fewer polygons than the count is
    // accepted. Corners must index vertices that exist, and MESH_INDEX must lie in 0 through
    // 65535.
    const struct {
        const char* name;
        Change change;
        bool accepted;
    } cases[] = {
        {"as written", [](MeshRecord&) {}, true},
        {"unknown child", [](MeshRecord& r) { r.unknownChild = true; }, true},
        {"index 65535", [](MeshRecord& r) { r.index = 65535; }, true},
        {"negative vertex count", [](MeshRecord& r) { r.numVerts = -1; }, false},
        {"negative polygon count", [](MeshRecord& r) { r.numPolys = -1; }, false},
        {"counts past the record", [](MeshRecord& r) { r.numVerts = 1'000'000; }, false},
        {"counts overflowing", [](MeshRecord& r) { r.numVerts = 0x7FFFFFFF, r.numPolys = 0x7FFFFFFF; }, false},
        {"vertex before the count", [](MeshRecord& r) { r.vertexFirst = true; }, false},
        {"vertex beyond the count", [](MeshRecord& r) { r.extraVerts = 1; }, false},
        {"polygon beyond the count", [](MeshRecord& r) { r.polys.push_back({0, 1, 2}); }, false},
        {"second vertex count", [](MeshRecord& r) { r.secondNumVerts = true; }, false},
        {"no vertex count", [](MeshRecord& r) { r.numVertsMissing = true; }, false},
        {"corner past the vertices", [](MeshRecord& r) { r.polys[0][2] = 3; }, false},
        {"negative corner", [](MeshRecord& r) { r.polys[0][0] = -1; }, false},
        {"polygon count above the polygons read", [](MeshRecord& r) { r.numPolys = 2; }, true},
        {"index -1", [](MeshRecord& r) { r.index = -1; }, false},
        {"index 65536", [](MeshRecord& r) { r.index = 65536; }, false},
    };
    // Each case writes one changed record followed by CD_MINSKILL and reads it into a fresh table.
    // An accepted mesh grows the table to index + 1 slots (65536 for index 65535), while a refused
    // one leaves it empty. Either way the reader must reach CD_MINSKILL without failing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRecord record;
        c.change(record);
        OpenBytes(CarFile([&](TagFileBytes& f) {
            EncodeMesh(f, record);
            f.Int(N(CD_MINSKILL), 4);
        }));
        ASSERT_TRUE(Next(CD_AUTOMESH));
        PtrArray<Mesh> table(0, DeleteItem<Mesh>);
        Mesh* read = ReadMeshChunk(reader, table, materials);
        EXPECT_EQ(read != nullptr, c.accepted);
        EXPECT_EQ(table.Count(), c.accepted ? unsigned(record.index) + 1 : 0u);
        ASSERT_TRUE(reader.NextChunk());
        EXPECT_EQ(reader.Tag(), CD_MINSKILL.Id());
        EXPECT_FALSE(reader.Failed());
    }
}

TEST_F(MeshChunksTest, PolygonsNotReadPointAtTheFirstVertex)
{
    // MESH_NUMPOLYS 2 comes with one polygon record, yet the second polygon is built anyway, with
    // corner 2 on vertex 0, no material and a zero mapping.
    MeshRecord record;
    record.numPolys = 2;
    OpenBytes(CarFile([&](TagFileBytes& f) { EncodeMesh(f, record); }));
    ASSERT_TRUE(Next(CD_AUTOMESH));
    Mesh* read = ReadMeshChunk(reader, meshes, materials);
    ASSERT_NE(read, nullptr);
    const Polygon& unread = read->geometry->polygons[1];
    EXPECT_EQ(unread.corners[2], &read->geometry->vertices[0]);
    EXPECT_EQ(unread.material, nullptr);
    EXPECT_EQ(unread.uv1[2].v, 0.0f);
}

TEST_F(MeshChunksTest, MaterialIndexesResolveToTheTableTheMarkerOrNothing)
{
    for (const auto& [index, expected] : std::vector<std::pair<int, Material*>>{
             {0, &material}, {666, PaintOnMarker()}, {1, nullptr}, {-5, nullptr}, {665, nullptr}}) {
        SCOPED_TRACE(index);
        MeshRecord record;
        record.matIndex = index;
        OpenBytes(CarFile([&](TagFileBytes& f) { EncodeMesh(f, record); }));
        ASSERT_TRUE(Next(CD_AUTOMESH));
        PtrArray<Mesh> table(0, DeleteItem<Mesh>);
        Mesh* read = ReadMeshChunk(reader, table, materials);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->geometry->polygons[0].material, expected);
    }
}

TEST_F(MeshChunksTest, MeshTakesItsSlotAndMovesTheOccupantToTheFirstFreeOne)
{
    // Slot 0 holds occupant and slot 1 is empty. The new mesh, index 0, takes slot 0 and occupant
    // moves to slot 1, the first free one, so the table still holds and deletes it.
    Mesh* occupant = new Mesh();
    meshes.Append(occupant);
    meshes.Append(nullptr);
    meshes.Append(new Mesh());
    OpenBytes(CarFile([&](TagFileBytes& f) { EncodeMesh(f, MeshRecord{}); }));
    ASSERT_TRUE(Next(CD_AUTOMESH));
    Mesh* read = ReadMeshChunk(reader, meshes, materials);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(meshes[0], read);
    EXPECT_EQ(meshes[1], occupant);
}

TEST_F(MeshChunksTest, WriterRefusesBrokenPolygonsAndTooManyMaterials)
{
    const std::unique_ptr<Mesh> mesh = ExampleMesh();
    PtrArray<Material> many(0, NoDelete<Material>);
    // With 667 entries, 666 becomes a table index, the same value that reads turn into
    // PaintOnMarker(); the writer refuses and writes nothing.
    many.SetSize(667);
    const Bytes empty = CarFile([](TagFileBytes&) {}).Data();
    EXPECT_EQ(Written([&](TagFileWriter& w) { EXPECT_FALSE(WriteMeshChunk(w, CD_AUTOMESH.Id(), *mesh, 0, many)); }),
              empty);
    Vertex stray;
    // A corner outside the mesh's vertices also refuses the whole mesh, leaving no child after
    // VERSION.
    mesh->geometry->polygons[0].corners[1] = &stray;
    EXPECT_EQ(Written([&](TagFileWriter& w) { EXPECT_FALSE(WriteMeshChunk(w, CD_AUTOMESH.Id(), *mesh, 0, materials)); }),
              empty);
}

}  // namespace
