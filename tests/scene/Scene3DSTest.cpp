#include "scene/Scene3DS.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Light.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/World.h"
#include "scene/Chunks3DS.h"
#include "scene/Keys3DS.h"
#include "scene/SceneFixtures.h"
#include "support/BmpWriter.h"
#include "support/PngWriter.h"

namespace {

using S = Scene3dsBytes;

void ExpectVector(const Vector3& actual, float x, float y, float z)
{
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
    EXPECT_EQ(actual.z, z);
}

void ExpectNear(const Vector3& actual, float x, float y, float z)
{
    EXPECT_NEAR(actual.x, x, 1e-6);
    EXPECT_NEAR(actual.y, y, 1e-6);
    EXPECT_NEAR(actual.z, z, 1e-6);
}

// One object with one triangle; uvs optional.
S OneTriangle(const char* name, uint16_t faceFlags = 0, std::initializer_list<std::array<float, 2>> uvs = {})
{
    S s;
    s.BeginFile().BeginObject(name).Trimesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, {{0, 1, 2, faceFlags}}, uvs);
    return s.EndAll();
}

int IndexOf(const Geometry& g, const Vertex* v)
{
    return static_cast<int>(v - g.vertices);
}

TEST(Scene3DSGeometry, AxesFacesAndMappingAreConverted)
{
    LoadedScene loaded(OneTriangle("box", 0, {{0.25f, 0.75f}, {0.5f, 0.5f}, {0.0f, 1.0f}}));
    ASSERT_EQ(loaded->Error(), 0);
    ASSERT_EQ(loaded->GetMeshCount(), 1);
    Mesh* mesh = loaded->GetMesh(0);
    EXPECT_STREQ(mesh->name.c_str(), "box");
    const Geometry& g = *mesh->geometry;
    ASSERT_EQ(g.vertexCount, 3);
    ASSERT_EQ(g.polygonCount, 1);
    ExpectVector(g.vertices[0].position, -1, 3, -2);
    ExpectVector(g.vertices[2].position, -7, 10, -8);
    const Polygon& p = g.polygons[0];
    EXPECT_EQ(IndexOf(g, p.corners[0]), 2);
    EXPECT_EQ(IndexOf(g, p.corners[1]), 1);
    EXPECT_EQ(IndexOf(g, p.corners[2]), 0);
    // Corner 2 is file vertex 0: (0.25, 0.75) becomes (0.25, -0.75).
    EXPECT_EQ(p.uv1[2].u, 0.25f);
    EXPECT_EQ(p.uv1[2].v, -0.75f);
    EXPECT_EQ(p.uv1[0].v, -1.0f);
    EXPECT_EQ(p.material, &Scene3DS::DefaultMaterial());
    // Normals and bounds are computed.
    EXPECT_NE(g.vertices[0].normal.LengthSquared(), 0.0f);
    EXPECT_EQ(mesh->bounds.max.y, 10.0f);
}

TEST(Scene3DSGeometry, WrapFixFollowsTheFaceFlags)
{
    // File vertex u values 0.95, 0.05, 0.9 are corners 2, 1, 0; their spread 0.9 moves 0.05 by 1 when the U flag
    // 0x0008 is set. V values 0, 0.9, 0.05 become 0, -0.9, -0.05: with the V flag 0x0800 every one below 0.5
    // moves by 1. Flag 0x0010 is no wrap flag.
    const struct {
        uint16_t flags;
        float u1;
        float v0;
        float v1;
    } rows[] = {
        {0x0000, 0.05f, -0.05f, -0.9f},
        {0x0008, 1.05f, -0.05f, -0.9f},
        {0x0800, 0.05f, -0.05f + 1.0f, -0.9f + 1.0f},
        {0x0808, 1.05f, -0.05f + 1.0f, -0.9f + 1.0f},
        {0x0010, 0.05f, -0.05f, -0.9f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        LoadedScene loaded(OneTriangle("box", row.flags, {{0.95f, 0.0f}, {0.05f, 0.9f}, {0.9f, 0.05f}}));
        ASSERT_EQ(loaded->Error(), 0);
        const Polygon& p = loaded->GetMesh(0)->geometry->polygons[0];
        EXPECT_FLOAT_EQ(p.uv1[1].u, row.u1);
        EXPECT_FLOAT_EQ(p.uv1[0].v, row.v0);
        EXPECT_FLOAT_EQ(p.uv1[1].v, row.v1);
    }
}

TEST(Scene3DSGeometry, MatrixChunkMovesVerticesIntoTheObjectFrame)
{
    // Identity rotation, translation (10, 20, 30): file vertex (11, 22, 33) ends at (1, 2, 3) in file axes.
    S s;
    s.BeginFile().BeginObject("moved").Begin(S::kTrimesh).Vertices({{11, 22, 33}, {10, 20, 30}, {10, 21, 30}});
    s.BeginFaces({{0, 1, 2, 0}}).End().MeshMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30});
    // A quarter turn about the file's z axis: file vertex (1, 0, 0) becomes the engine point (0, 0, 1).
    s.End().End().BeginObject("turned").Begin(S::kTrimesh).Vertices({{1, 0, 0}, {0, 0, 0}, {0, 1, 0}});
    s.BeginFaces({{0, 1, 2, 0}}).End().MeshMatrix({0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0});
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    ExpectVector(loaded->FindMesh("moved")->geometry->vertices[0].position, -1, 3, -2);
    const Vector3 turned = loaded->FindMesh("turned")->geometry->vertices[0].position;
    EXPECT_EQ(turned.x, 0.0f);
    EXPECT_EQ(turned.y, 0.0f);
    EXPECT_EQ(turned.z, 1.0f);
}

TEST(Scene3DSGeometry, PivotOfAMeshNodeMovesItsVertices)
{
    S s;
    s.BeginFile().BeginObject("box").Trimesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2, 0}}).End().End();
    s.Begin(S::kKeyframer).Begin(S::kObjectTrack).NodeId(0).NodeHeader("box", 0xFFFF).Pivot({1, 2, 3});
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    const Geometry& g = *loaded->GetMesh(0)->geometry;
    ExpectVector(g.vertices[0].position, 0, 0, 0);
    ExpectVector(g.vertices[1].position, -3, 3, -3);
}

// A mesh moves by exactly its one pivot: file zeros are engine zeros of either sign (x and z turn round), and a
// zero pivot, (-0, 0, -0) in the engine's axes, takes -0 to +0 as the subtraction does.
TEST(Scene3DSGeometry, OneZeroPivotSubtractsExactlyTheSignOfZeroIncluded)
{
    S s;
    s.BeginFile().BeginObject("box").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End().End();
    s.Begin(S::kKeyframer).Begin(S::kObjectTrack).NodeId(0).NodeHeader("box", 0xFFFF).Pivot({0, 0, 0});
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    const Geometry& g = *loaded->GetMesh(0)->geometry;
    // Engine vertices before the pivot: (-0, 0, -0), (-1, 0, -0), (-0, 0, -1).
    const Vector3 expected[] = {{0, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Vector3& p = g.vertices[i].position;
        ExpectVector(p, expected[i].x, expected[i].y, expected[i].z);
        for (int axis = 0; axis < 3; ++axis)
            if (p[axis] == 0.0f) {
                EXPECT_FALSE(std::signbit(p[axis])) << "axis " << axis;
            }
    }
}

// Several pivots on one mesh come off one after another in file order, each subtraction rounded to float, as the
// float bits worked by hand show (file (x, y, z) is the engine's (-x, z, -y); the pivots' sum would give the
// values in brackets):
// - x = 100.1 (100.09999847...) less 100 is 0.09999847412109375 exactly, less 0.1 (0.100000001490116...) is
//   -1.52736902...e-6 (bits b5cd0000), the engine's +1.527e-6 (35cd0000) [0: the pivots sum to 100.1];
// - y = 1.5 less 2^24 is -16777214.5, rounded to even -16777214, plus 2^24 is 2; the engine's z is -2 [-1.5];
// - zeros less -0 then +0: the engine's -0 vertex x less +0 stays -0, less -0 gives +0 [-0: -0 less the +0 sum];
// - z = 63.87 less 182.52 is -118.65000915527344, less 73.46 is -192.11001586914062, less -192.11
//   (-192.11000061035156) leaves -1.52587890625e-5 (b7800000), the engine's y [-1.1444e-5].
// Every other coordinate is a zero that ends +0.
TEST(Scene3DSGeometry, SeveralPivotsComeOffOneByOneInFileOrder)
{
    struct Case {
        const char* name;
        S::Vec3 vertex;
        std::vector<S::Vec3> pivots;
        std::array<std::uint32_t, 3> bits;
    };
    constexpr float k2To24 = 16777216.0f;
    const Case cases[] = {
        {"pivots taking nearly all of x", {100.1f, 0, 0}, {{100, 0, 0}, {0.1f, 0, 0}}, {0x35cd0000, 0, 0}},
        {"pivots of 2^24 that cancel", {0, 1.5f, 0}, {{0, k2To24, 0}, {0, -k2To24, 0}}, {0, 0, 0xc0000000}},
        {"zero pivots of both signs", {0, 0, 0}, {{-0.0f, -0.0f, -0.0f}, {0, 0, 0}}, {0, 0, 0}},
        {"three pivots within 200", {0, 0, 63.87f}, {{0, 0, 182.52f}, {0, 0, 73.46f}, {0, 0, -192.11f}},
         {0, 0xb7800000, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        S s;
        s.BeginFile().BeginObject("box").Trimesh({test.vertex, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End().End();
        s.Begin(S::kKeyframer).Begin(S::kObjectTrack).NodeId(0).NodeHeader("box", 0xFFFF);
        for (const S::Vec3& pivot : test.pivots) s.Pivot(pivot);
        LoadedScene loaded(s.EndAll());
        ASSERT_EQ(loaded->Error(), 0);
        const Vector3& p = loaded->GetMesh(0)->geometry->vertices[0].position;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(p[axis]), test.bits[axis]) << "axis " << axis << ": " << p[axis];
    }
}

// Matrix chunks act on the vertices read before them, in file order: one read before the vertices moves nothing,
// and vertices read again are not moved by the chunks before them.
TEST(Scene3DSGeometry, MatrixChunksMoveTheVerticesReadBeforeThemInFileOrder)
{
    const std::array<float, 12> moved = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
    const std::array<float, 12> quarterTurn = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
    const std::array<float, 12> lowered = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 5};
    const std::initializer_list<S::Vec3> vertices = {{11, 22, 33}, {10, 20, 30}, {10, 21, 30}};
    S s;
    s.BeginFile();
    // The engine's (-11, 33, -22) less the translation (-10, 30, -20) is (-1, 3, -2); the quarter turn takes an
    // engine point (x, y, z) to (z, y, -x): (-2, 3, 1); then (0, 5, 0) comes off: (-2, -2, 1).
    s.BeginObject("three").Begin(S::kTrimesh).Vertices(vertices).BeginFaces({{0, 1, 2, 0}}).End();
    s.MeshMatrix(moved).MeshMatrix(quarterTurn).MeshMatrix(lowered).End().End();
    s.BeginObject("before").Begin(S::kTrimesh).MeshMatrix(moved).Vertices(vertices);
    s.BeginFaces({{0, 1, 2, 0}}).End().End().End();
    s.BeginObject("again").Begin(S::kTrimesh).Vertices({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}).MeshMatrix(moved);
    s.Vertices(vertices).BeginFaces({{0, 1, 2, 0}}).End().End().End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    ExpectVector(loaded->FindMesh("three")->geometry->vertices[0].position, -2, -2, 1);
    ExpectVector(loaded->FindMesh("before")->geometry->vertices[0].position, -11, 33, -22);
    ExpectVector(loaded->FindMesh("again")->geometry->vertices[0].position, -11, 33, -22);
}

TEST(Scene3DSGeometry, FaceMaterialGroupsUseTheLastMaterialOfTheirName)
{
    S s;
    s.BeginFile().BeginMaterial("PAINT").Diffuse(255, 0, 51).End().BeginMaterial("PAINT").Diffuse(0, 255, 0).End();
    s.BeginObject("box").Begin(S::kTrimesh).Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    s.BeginFaces({{0, 1, 2, 0}, {2, 1, 0, 0}}).FaceMaterial("PAINT", {1}).FaceMaterial("NONE", {0}).End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    ASSERT_EQ(loaded->GetMaterialCount(), 2);
    const Geometry& g = *loaded->GetMesh(0)->geometry;
    EXPECT_EQ(g.polygons[0].material, &Scene3DS::DefaultMaterial());
    EXPECT_EQ(g.polygons[1].material, loaded->GetMaterial(0));
    ExpectVector(loaded->GetMaterial(0)->colour, 0.0f, 1.0f, 0.0f);
    ExpectVector(loaded->GetMaterial(1)->colour, 1.0f, 0.0f, 51 / 255.0f);
}

TEST(Scene3DSGeometry, EmptyMeshesAreListedWithTheirCounts)
{
    S s;
    s.BeginFile().BeginObject("verticesOnly").Begin(S::kTrimesh).Vertices({{1, 2, 3}}).End().End();
    s.BeginObject("nothing").Begin(S::kTrimesh).End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    ASSERT_EQ(loaded->GetMeshCount(), 2);
    EXPECT_EQ(loaded->GetMesh(0)->geometry->vertexCount, 0);
    EXPECT_EQ(loaded->GetMesh(1)->geometry->vertexCount, 1);
    EXPECT_EQ(loaded->GetMesh(1)->geometry->polygonCount, 0);
}

TEST(Scene3DSMaterials, BlendAlphaAndFlags)
{
    const struct Row {
        const char* name;
        std::function<void(S&)> chunks;
        int blendSrc, blendDst, alphaMode;
        float opacity;
        uint32_t flags;  // without the blending bit
        int shade;
    } rows[] = {
        {"plain", [](S&) {}, 1, 0, 0, 1.0f, 0, 2},
        {"transparency 30", [](S& s) { s.Transparency(30); }, 4, 5, 1, 0.7f, 0, 2},
        {"transparency and additive", [](S& s) { s.Transparency(30).Flag(S::kAdditive); }, 4, 1, 1, 0.7f, 0, 2},
        {"additive", [](S& s) { s.Flag(S::kAdditive); }, 1, 1, 0, 1.0f, 0, 2},
        {"two-sided", [](S& s) { s.Flag(S::kTwoSided); }, 1, 0, 0, 1.0f, 2, 2},
        {"flat shading", [](S& s) { s.Shading(1); }, 1, 0, 0, 1.0f, 0, 1},
        {"other shading", [](S& s) { s.Shading(3); }, 1, 0, 0, 1.0f, 0, 2},
        {"transparency 0", [](S& s) { s.Transparency(0); }, 1, 0, 0, 1.0f, 0, 2},
        {"texture 2", [](S& s) { s.Map(S::kTextureMap2, "DIRT.BMP"); }, 1, 0, 0, 1.0f, 16, 2},
        {"unknown chunk skipped", [](S& s) { s.Begin(0xA0FF).U32(0xA081A081).End().Flag(S::kTwoSided); }, 1, 0, 0,
         1.0f, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        S s;
        s.BeginFile().BeginMaterial("M");
        row.chunks(s);
        LoadedScene loaded(s.EndAll());
        ASSERT_EQ(loaded->Error(), 0);
        ASSERT_EQ(loaded->GetMaterialCount(), 1);
        const Material* m = loaded->GetMaterial(0);
        EXPECT_STREQ(m->name.c_str(), "M");
        EXPECT_EQ(m->blendSrc, row.blendSrc);
        EXPECT_EQ(m->blendDst, row.blendDst);
        EXPECT_EQ(m->alphaMode, row.alphaMode);
        EXPECT_EQ(m->opacity, row.opacity);
        EXPECT_EQ(m->flags & ~Material::kNeedsBlending, row.flags);
        EXPECT_EQ(m->shadeMode, row.shade);
    }
}

TEST(Scene3DSMaterials, AlphaTexturesAndOpacityMaps)
{
    S s;
    s.BeginFile().BeginMaterial("ALPHA").Map(S::kTextureMap1, "A.TGA").End();
    s.BeginMaterial("MASKED").Map(S::kTextureMap1, "B.BMP").Map(S::kOpacityMap, "MASK.BMP").End();
    s.BeginMaterial("STALE").Map(S::kTextureMap1, "").End();
    LoadedScene fixture(std::vector<uint8_t>{});
    FakeTextures& source = fixture.source;
    source.tgaFormat = 32;
    source.opacityGrey = 0;
    const std::filesystem::path file = fixture.folder.WriteFile("alpha.3ds", s.EndAll().Data());
    TextureManager manager;
    {
        Scene3DS scene(file.string().c_str(), "Data\\Cars\\Rig\\", &manager, &source);
        ASSERT_EQ(scene.Error(), 0);
        const Material* stale = scene.GetMaterial(0);
        const Material* masked = scene.GetMaterial(1);
        const Material* alpha = scene.GetMaterial(2);
        EXPECT_EQ(alpha->blendSrc, 4);
        EXPECT_EQ(alpha->blendDst, 5);
        EXPECT_EQ(alpha->alphaMode, 0);
        // A map without its own name chunk sets no texture, even after other maps were read.
        EXPECT_EQ(stale->texture1, nullptr);
        ASSERT_NE(masked->texture1, nullptr);
        EXPECT_EQ(masked->texture1->Format(), 32);
        // Texture 1 converted to 32 bits (alpha 255), then its alpha bytes taken from the opacity image.
        EXPECT_EQ(masked->texture1->Pixels()[3], 0);
        EXPECT_EQ(masked->texture1->Pixels()[4 * 5 + 3], 0);
        EXPECT_EQ(masked->blendSrc, 4);
        EXPECT_EQ(source.maps, (std::vector<std::string>{"Data\\Cars\\Rig\\A.TGA", "Data\\Cars\\Rig\\B.BMP"}));
        EXPECT_EQ(source.opacities, (std::vector<std::string>{"Data\\Cars\\Rig\\MASK.BMP"}));
        scene.DeleteAll();
        EXPECT_EQ(manager.Count(), 0);
    }
    // An opacity image whose fitted size differs from texture 1's (here one without pixels) is skipped. The
    // material still blends: it took the map when the chunk was read, and the image is read after the file.
    source.opacitySide = 0;
    Scene3DS scene(file.string().c_str(), "", &manager, &source);
    ASSERT_EQ(scene.Error(), 0);
    const Material* masked = scene.GetMaterial(1);
    EXPECT_EQ(masked->blendSrc, 4);
    EXPECT_EQ(masked->blendDst, 5);
    EXPECT_EQ(masked->texture1->Format(), 32);
    EXPECT_EQ(masked->texture1->Pixels()[3], 0xFF);
    scene.DeleteAll();
}

// The default source, reading files, with the opacity maps it was asked for; with levelZero, maps kept at level 0
// as a car build keeps them (a mip chain for grey maps alone).
class CountedOpacityFiles : public TextureSource3DS {
public:
    Texture* LoadMap(TextureManager& manager, const char* path) override
    {
        return levelZero ? manager.LoadLevelZero(path) : manager.Load(path);
    }
    Texture* LoadOpacity(const char* path, int format, std::uint32_t flags) override
    {
        asked.push_back(path);
        return TextureSource3DS::LoadOpacity(path, format, flags);
    }
    bool levelZero = false;
    std::vector<std::string> asked;
};

// A square PNG whose every pixel holds the samples given: 1 grey or 4 RGBA.
void WriteSquarePng(const TempFolder& folder, const char* name, int side, const std::vector<int>& pixel)
{
    PngPicture picture;
    picture.width = picture.height = side;
    picture.colourType = pixel.size() == 1 ? 0 : 6;
    for (int i = 0; i < side * side; ++i) picture.samples.insert(picture.samples.end(), pixel.begin(), pixel.end());
    folder.WriteFile(name, WritePng(picture));
}

// A 24-bit bitmap of side x side pixels, all one colour.
void WriteSquareBmp(const TempFolder& folder, const char* name, int side)
{
    BmpDescription bmp;
    bmp.width = bmp.height = side;
    bmp.rows.assign(side, std::vector<uint8_t>(static_cast<size_t>(side) * 3, 0x60));
    folder.WriteFile(name, WriteBmp(bmp));
}

// A scene of one material per entry: its texture map, then its opacity maps.
struct MaskedMaterial {
    const char* map;
    std::vector<const char*> opacities;
};

S MaskedMaterials(const std::vector<MaskedMaterial>& materials)
{
    S s;
    s.BeginFile();
    for (const MaskedMaterial& material : materials) {
        s.BeginMaterial("M").Map(S::kTextureMap1, material.map);
        for (const char* opacity : material.opacities) s.Map(S::kOpacityMap, opacity);
        s.End();
    }
    return s;
}

// Each opacity chunk replaces every alpha byte of its material's texture 1, so the texture ends with the alpha of
// the last one read for it, whatever came before; only that map's image is read, once the file is, and the images
// of several textures in the order of their last maps in the file. Files: RGBA maps of 4 x 4 and 8 x 8 with alpha
// 100, and grey opacity images of 16 x 16, all 0 in "A.PNG" and all 255 in "B.PNG" (greys that gamma, fitting and
// the grey conversion keep). Every pixel of a texture's mip chain (21 and 85 pixels) takes the grey.
TEST(Scene3DSMaterials, RepeatedOpacityMapsLeaveTheLastOnesAlpha)
{
    const struct Row {
        const char* name;
        std::vector<MaskedMaterial> materials;
        int alpha4, alpha8;  // every alpha byte of T4.PNG and T8.PNG; -1 for a map not used
        std::vector<std::string> asked;
    } rows[] = {
        {"one map 400 times", {{"T4.PNG", std::vector<const char*>(400, "B.PNG")}}, 255, -1, {"B.PNG"}},
        {"maps in turn", {{"T4.PNG", {"A.PNG", "B.PNG", "A.PNG", "B.PNG", "A.PNG"}}}, 0, -1, {"A.PNG"}},
        {"maps in turn, ending with the other", {{"T4.PNG", {"A.PNG", "B.PNG", "A.PNG", "B.PNG"}}}, 255, -1,
         {"B.PNG"}},
        {"two materials sharing their map", {{"T4.PNG", {"B.PNG"}}, {"T4.PNG", {"A.PNG"}}}, 0, -1, {"A.PNG"}},
        {"one image into maps of two sizes", {{"T8.PNG", {"B.PNG"}}, {"T4.PNG", {"B.PNG", "B.PNG"}}, {"T8.PNG", {"B.PNG"}}},
         255, 255, {"B.PNG", "B.PNG"}},
        {"a map of each size from each image", {{"T8.PNG", {"A.PNG", "B.PNG"}}, {"T4.PNG", {"B.PNG", "A.PNG"}}, {"T8.PNG", {"A.PNG"}}},
         0, 0, {"A.PNG", "A.PNG"}},
        {"images read in the order of the last maps of their textures",
         {{"T4.PNG", {"B.PNG"}}, {"T8.PNG", {"A.PNG"}}, {"T4.PNG", {"B.PNG"}}}, 255, 0, {"A.PNG", "B.PNG"}},
    };
    TempFolder folder;
    WriteSquarePng(folder, "T4.PNG", 4, {200, 100, 50, 100});
    WriteSquarePng(folder, "T8.PNG", 8, {200, 100, 50, 100});
    WriteSquarePng(folder, "A.PNG", 16, {0});
    WriteSquarePng(folder, "B.PNG", 16, {255});
    const std::string dir = folder.Path().string() + "/";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path file =
            folder.WriteFile("opacity.3ds", MaskedMaterials(row.materials).EndAll().Data());
        TextureManager manager;
        CountedOpacityFiles source;
        Scene3DS scene(file.string().c_str(), dir.c_str(), &manager, &source);
        ASSERT_EQ(scene.Error(), 0);
        std::vector<std::string> asked;
        for (const std::string& path : source.asked) asked.push_back(path.substr(dir.size()));
        EXPECT_EQ(asked, row.asked);
        for (const auto& [map, alpha, pixels] : {std::tuple{"T4.PNG", row.alpha4, 21}, std::tuple{"T8.PNG", row.alpha8, 85}}) {
            SCOPED_TRACE(map);
            const Texture* texture = manager.Find((dir + map).c_str());
            ASSERT_EQ(texture != nullptr, alpha >= 0);
            if (!texture) continue;
            ASSERT_EQ(texture->Format(), 32);
            ASSERT_EQ(texture->PixelCount(), pixels);
            int wrong = 0;
            for (int i = 0; i < pixels; ++i) wrong += texture->Pixels()[i * 4 + 3] != alpha;
            EXPECT_EQ(wrong, 0);
        }
        scene.DeleteAll();
    }
}

// An opacity image fitted with the texture's flags goes into a texture of that shape only: maps kept at level 0
// though their flags ask for a mip chain (RGB maps of a car build) take none, so their material does not blend and
// no image is read; a grey map kept at level 0 has its chain and takes the map. Files: a 24-bit bitmap and a grey
// PNG of 4 x 4 as maps, and "A.PNG", a grey image of 16 x 16 all 0. The bitmap's conversion to 32 bits gives
// alpha 255.
TEST(Scene3DSMaterials, OpacityMapsGoOnlyIntoTexturesOfTheFittedShape)
{
    const struct Row {
        const char* name;
        const char* map;
        bool levelZero;
        int blendSrc, blendDst;
        int pixels, alpha;  // of the texture, every alpha byte
        std::vector<std::string> asked;
    } rows[] = {
        {"RGB map at level 0", "RGB.BMP", true, 1, 0, 16, 255, {}},
        {"grey map at level 0", "GREY.PNG", true, 4, 5, 21, 0, {"A.PNG"}},
        {"RGB map with its chain", "RGB.BMP", false, 4, 5, 21, 0, {"A.PNG"}},
    };
    TempFolder folder;
    WriteSquareBmp(folder, "RGB.BMP", 4);
    WriteSquarePng(folder, "GREY.PNG", 4, {90});
    WriteSquarePng(folder, "A.PNG", 16, {0});
    const std::string dir = folder.Path().string() + "/";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path file =
            folder.WriteFile("opacity.3ds", MaskedMaterials({{row.map, {"A.PNG", "A.PNG"}}}).EndAll().Data());
        TextureManager manager;
        CountedOpacityFiles source;
        source.levelZero = row.levelZero;
        Scene3DS scene(file.string().c_str(), dir.c_str(), &manager, &source);
        ASSERT_EQ(scene.Error(), 0);
        std::vector<std::string> asked;
        for (const std::string& path : source.asked) asked.push_back(path.substr(dir.size()));
        EXPECT_EQ(asked, row.asked);
        const Material* material = scene.GetMaterial(0);
        EXPECT_EQ(material->blendSrc, row.blendSrc);
        EXPECT_EQ(material->blendDst, row.blendDst);
        const Texture* texture = material->texture1;
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->Format(), 32);
        ASSERT_EQ(texture->PixelCount(), row.pixels);
        int wrong = 0;
        for (int i = 0; i < row.pixels; ++i) wrong += texture->Pixels()[i * 4 + 3] != row.alpha;
        EXPECT_EQ(wrong, 0);
        scene.DeleteAll();
    }
}

// An opacity map whose file cannot be opened ends the program when the map is read, as loading the image would:
// whether a later map replaces it, the texture takes no opacity map at all, or the file is damaged after it. The
// same files without the missing map load (or are refused for the damage).
TEST(Scene3DSMaterialsDeathTest, AMissingOpacityImageEndsTheProgramAtItsMap)
{
    const struct Row {
        const char* name;
        std::vector<const char*> opacities;
        bool levelZero;
        bool damagedAfter;
        int error;  // when no map is missing
    } rows[] = {
        {"before a map that is there", {"GONE.PNG", "A.PNG"}, false, false, Scene::kLoaded},
        {"on a texture that takes no map", {"GONE.PNG"}, true, false, Scene::kLoaded},
        {"before a damaged object", {"GONE.PNG"}, false, true, Scene::kDamaged},
    };
    TempFolder folder;
    WriteSquareBmp(folder, "RGB.BMP", 4);
    WriteSquarePng(folder, "A.PNG", 16, {0});
    const std::string dir = folder.Path().string() + "/";
    const auto load = [&](const Row& row, const std::vector<const char*>& opacities) {
        S s = MaskedMaterials({{"RGB.BMP", opacities}});
        // A vertex list that ends before its first vertex.
        if (row.damagedAfter) s.BeginObject("cut").Begin(S::kTrimesh).Begin(S::kVertices).U16(3).End().End().End();
        const std::filesystem::path file = folder.WriteFile("opacity.3ds", s.EndAll().Data());
        TextureManager manager;
        CountedOpacityFiles source;
        source.levelZero = row.levelZero;
        Scene3DS scene(file.string().c_str(), dir.c_str(), &manager, &source);
        const int error = scene.Error();
        scene.DeleteAll();
        return error;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<const char*> present;
        for (const char* opacity : row.opacities)
            if (std::string_view(opacity) != "GONE.PNG") present.push_back(opacity);
        EXPECT_EQ(load(row, present), row.error);
        EXPECT_EXIT(
            {
                std::cout.rdbuf(std::cerr.rdbuf());
                load(row, row.opacities);
            },
            testing::ExitedWithCode(1), "KOVA: File \".*/GONE\\.PNG\" not found\\.");
    }
}

TEST(Scene3DSMaterials, MapPathsKeepTheirCaseAndLoadOncePerPath)
{
    // The default source reads files: "BODY.BMP" in the scene finds body.bmp, the texture keeps the name as
    // written, and two materials share one texture.
    TempFolder folder;
    BmpDescription bmp;
    bmp.width = 2;
    bmp.height = 2;
    bmp.rows = {{0, 0, 255, 0, 0, 255}, {0, 0, 255, 0, 0, 255}};
    folder.WriteFile("body.bmp", WriteBmp(bmp));
    S s;
    s.BeginFile().BeginMaterial("A").Map(S::kTextureMap1, "BODY.BMP").End();
    s.BeginMaterial("B").Map(S::kTextureMap1, "BODY.BMP").End();
    const std::filesystem::path file = folder.WriteFile("car.3ds", s.EndAll().Data());
    const std::string dir = folder.Path().string() + "/";
    TextureManager manager;
    Scene3DS scene(file.string().c_str(), dir.c_str(), &manager);
    ASSERT_EQ(scene.Error(), 0);
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_STREQ(manager.ToArray()[0]->name.c_str(), (dir + "BODY.BMP").c_str());
    EXPECT_EQ(scene.GetMaterial(0)->texture1, scene.GetMaterial(1)->texture1);
    EXPECT_STREQ(scene.GetTextureDir(), dir.c_str());
    scene.DeleteAll();
}

TEST(Scene3DSObjects, CameraDefaultsAndChunks)
{
    S s;
    s.BeginFile().BeginObject("CamA").BeginCamera({1, 2, 3}, {4, 5, 6}, 0, 90).End().End();
    s.BeginObject("CamB").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 90).Begin(S::kCameraRanges).Floats({1, 500}).End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    ASSERT_EQ(loaded->GetCameraCount(), 2);
    const Camera* a = loaded->FindCamera("CamA");
    EXPECT_EQ(a->GetZoom(), 1.0f);
    EXPECT_EQ(a->GetFar(), 1000.0f);
    EXPECT_EQ(a->GetNear(), 1.0f);
    EXPECT_EQ(loaded->FindCamera("CamB")->GetFar(), 500.0f);
    EXPECT_EQ(loaded->GetCamera(0), loaded->FindCamera("CamB"));
    EXPECT_EQ(a->Parent(), loaded->GetWorld());
}

TEST(Scene3DSObjects, LightDefaultsAndChunks)
{
    S s;
    s.BeginFile().BeginObject("bare").BeginLight({1, 2, 3}).End().End();
    s.BeginObject("lit").BeginLight({0, 0, 0}).ColorF(0.5f, 0.25f, 1.0f).FloatChunk(S::kOuterRange, 50);
    s.FloatChunk(S::kInnerRange, 10).FloatChunk(S::kMultiplier, 2.0f);
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    const Light* bare = loaded->FindLight("bare");
    ExpectVector(bare->colour, 1, 1, 1);
    EXPECT_EQ(bare->Range(), 300.0f);
    EXPECT_EQ(bare->Intensity(), 2.2f * 1.8f);
    EXPECT_EQ(bare->Kind(), Light::kPoint);
    ExpectVector(bare->position, -1, 3, -2);
    const Light* lit = loaded->FindLight("lit");
    ExpectVector(lit->colour, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(lit->Range(), 50.0f);
    EXPECT_EQ(lit->Intensity(), 3.6f);
}

TEST(Scene3DSObjects, FogSetsTheWorldsColourAndFlag)
{
    S s;
    s.BeginFile().BeginFog(1, 0, 100, 1).ColorF(0.25f, 0.5f, 0.75f).End().Flag(S::kFogBackground);
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    ExpectVector(loaded->GetWorld()->fog.colour, 0.25f, 0.5f, 0.75f);
    EXPECT_EQ(loaded->GetWorld()->fog.enabled, 1);
    EXPECT_STREQ(loaded->GetWorld()->name.c_str(), "Autodesk3DS");
    EXPECT_EQ(loaded->GetEndFrame(), 0);
}

// A keyframer over a mesh "box", a camera "Cam" with its target, and a light "Lamp".
S AnimatedScene(const std::function<void(S&)>& boxTrack)
{
    S s;
    s.BeginFile().BeginObject("box").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End();
    s.BeginObject("Cam").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().End();
    s.End();
    s.Begin(S::kKeyframer).Time(0, 100);
    s.Begin(S::kObjectTrack).NodeId(0).NodeHeader("box", 0xFFFF);
    boxTrack(s);
    s.End();
    return s;
}

TEST(Scene3DSKeys, LocationKeysPlaceTheObject)
{
    S s = AnimatedScene([](S& t) { t.BeginTrack(S::kLocationKeys, 2).Key(0, 0, {}, {1, 2, 3}).Key(10, 0, {}, {4, 5, 6}).End(); });
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    ExpectVector(loaded->FindMesh("box")->position, -1, 3, -2);
    EXPECT_EQ(loaded->GetEndFrame(), 100);
    // Half way between keys without spline values: the Hermite blend of the two converted values.
    loaded->ApplyKeys(5.0f);
    ExpectVector(loaded->FindMesh("box")->position, -2.5f, 4.5f, -3.5f);
}

TEST(Scene3DSKeys, RotationKeysAccumulate)
{
    const float quarter = 1.5707964f;
    S s = AnimatedScene([&](S& t) {
        t.BeginTrack(S::kRotationKeys, 2).Key(0, 0, {}, {quarter, 0, 0, 1}).Key(10, 0, {}, {quarter, 0, 0, 1}).End();
    });
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    // A quarter turn about the file's z axis is one about the engine's y axis: rows (0, 0, -1), (0, 1, 0), (1, 0, 0).
    const Matrix& m = loaded->FindMesh("box")->local;
    ExpectNear(m[0], 0, 0, -1);
    ExpectNear(m[1], 0, 1, 0);
    ExpectNear(m[2], 1, 0, 0);
    // The second key holds the accumulated half turn.
    const Node3DS* node = loaded->Nodes().Item(loaded->Nodes().Tail());
    ASSERT_NE(node->rotationTrack, nullptr);
    const Quaternion& q = static_cast<const RotationKey*>(node->rotationTrack->Last())->value;
    EXPECT_NEAR(q.x, 0.0f, 1e-6);
    EXPECT_NEAR(q.y, 1.0f, 1e-6);
    EXPECT_NEAR(q.z, 0.0f, 1e-6);
    EXPECT_NEAR(q.w, 0.0f, 1e-6);
}

TEST(Scene3DSKeys, KeyHeaderFramesAndSplineValues)
{
    // Flag word 0x00050001: frame 1 * 65536 + 7, then tension (bit 16) and bias (bit 18). A frame beyond the int
    // range is refused by the track and its key deleted.
    S s = AnimatedScene([](S& t) {
        t.BeginTrack(S::kLocationKeys, 3).Key(7, 0x00050001, {0.5f, 0.25f}, {1, 2, 3});
        t.Key(0, 0x001F0000, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {4, 5, 6});
        t.Key(0, 0xFFFF8000u, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {7, 8, 9}).End();
    });
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    const Node3DS* node = loaded->Nodes().Item(loaded->Nodes().Tail());
    const KeyBase* first = node->locationTrack->First();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frame, 0);
    EXPECT_EQ(first->tension, 0.1f);
    EXPECT_EQ(first->continuity, 0.2f);
    EXPECT_EQ(first->bias, 0.3f);
    EXPECT_EQ(first->easeTo, 0.4f);
    EXPECT_EQ(first->easeFrom, 0.5f);
    const KeyBase* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->frame, 65536 + 7);
    EXPECT_EQ(second->tension, 0.5f);
    EXPECT_EQ(second->continuity, 0.0f);
    EXPECT_EQ(second->bias, 0.25f);
    EXPECT_EQ(second->next, nullptr);
}

TEST(Scene3DSKeys, RollAndFieldOfView)
{
    S s = AnimatedScene([](S& t) { t.BeginTrack(S::kFovKeys, 1).Key(0, 0, {}, {30}).End(); });
    s.Begin(S::kCameraTrack).NodeId(1).NodeHeader("Cam", 0xFFFF);
    s.BeginTrack(S::kFovKeys, 1).Key(0, 0, {}, {90}).End();
    s.BeginTrack(S::kRollKeys, 1).Key(0, 0, {}, {90}).End().End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    const Camera* camera = loaded->FindCamera("Cam");
    EXPECT_EQ(camera->GetZoom(), 1.0f);
    const Node3DS* node = nullptr;
    for (auto* e = loaded->Nodes().Head(); e; e = loaded->Nodes().Next(e))
        if (loaded->Nodes().Item(e)->object == camera) node = loaded->Nodes().Item(e);
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(static_cast<const ScalarKey*>(node->rollTrack->First())->value, -1.5707963f);
    // The roll turns the camera's matrix about its z axis.
    ExpectNear(camera->local[2], 0, 0, 1);
    EXPECT_NEAR(std::fabs(camera->local[0].y), 1.0f, 1e-6);
    // A field-of-view track on a mesh node is built but not applied.
    const Node3DS* boxNode = loaded->Nodes().Item(loaded->Nodes().Tail());
    EXPECT_NE(boxNode->fovTrack, nullptr);
}

TEST(Scene3DSKeys, TargetsParentsAndDummies)
{
    S s;
    s.BeginFile().BeginObject("body").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End();
    s.BeginObject("wheel").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End();
    s.BeginObject("Cam").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().End().End();
    s.Begin(S::kKeyframer);
    s.Begin(S::kObjectTrack).NodeId(0).NodeHeader("body", 0xFFFF).End();
    s.Begin(S::kObjectTrack).NodeId(1).NodeHeader("wheel", 2).End();
    s.Begin(S::kObjectTrack).NodeId(2).NodeHeader("$$$DUMMY", 0).Begin(S::kDummyName).Name("axle").End().End();
    s.Begin(S::kCameraTrack).NodeId(3).NodeHeader("Cam", 0xFFFF).End();
    s.Begin(S::kTargetTrack).NodeId(4).NodeHeader("Cam", 0xFFFF);
    s.BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {0, 10, 0}).End().End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    Object3D* body = loaded->FindObjectByName("body");
    Object3D* axle = loaded->FindObjectByName("axle");
    ASSERT_NE(axle, nullptr);
    EXPECT_EQ(axle->type, Object3D::kMarker);
    EXPECT_EQ(axle->Parent(), body);
    EXPECT_EQ(loaded->FindObjectByName("wheel")->Parent(), axle);
    EXPECT_EQ(body->Parent(), loaded->GetWorld());
    EXPECT_EQ(loaded->FindObjectById(2), axle);
    Object3D* target = loaded->FindTarget("Cam");
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->name.c_str(), "Cam");
    ExpectVector(target->position, -0.0f, 0, -10);
    EXPECT_EQ(loaded->FindCamera("Cam")->Target(), target);
    EXPECT_EQ(loaded->FindTarget("Ca"), target);
    EXPECT_EQ(loaded->FindTarget("Camera"), nullptr);
}

TEST(Scene3DSKeys, BrokenParentChainsHangUnderTheWorld)
{
    // Node 0 names itself as parent; nodes 1 and 2 name each other; a chain of 300 dummies runs from 3 up, each
    // placed by a key (so each has its object).
    S s;
    s.BeginFile();
    for (const char* name : {"self", "a", "b"}) s.BeginObject(name).Trimesh({{0, 0, 0}}, {}).End();
    s.End().Begin(S::kKeyframer);
    s.Begin(S::kObjectTrack).NodeId(0).NodeHeader("self", 0).End();
    s.Begin(S::kObjectTrack).NodeId(1).NodeHeader("a", 2).End();
    s.Begin(S::kObjectTrack).NodeId(2).NodeHeader("b", 1).End();
    for (int i = 0; i < 300; ++i) {
        const std::string name = std::string("d").append(std::to_string(i));
        s.Begin(S::kObjectTrack).NodeId(static_cast<uint16_t>(3 + i));
        s.NodeHeader("$$$DUMMY", i == 0 ? 0xFFFF : static_cast<uint16_t>(2 + i)).Begin(S::kDummyName).Name(name).End();
        s.BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {0, 0, 0}).End().End();
    }
    // A header naming no object: its node is in no list and nothing evaluates it.
    s.Begin(S::kObjectTrack).NodeId(400).NodeHeader("ghost", 0xFFFF);
    s.BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {1, 2, 3}).End().End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    World* world = loaded->GetWorld();
    EXPECT_EQ(loaded->FindObjectByName("self")->Parent(), world);
    EXPECT_EQ(loaded->FindObjectByName("a")->Parent(), world);
    EXPECT_EQ(loaded->FindObjectByName("b")->Parent(), world);
    EXPECT_EQ(loaded->FindObjectByName("d256")->Parent(), loaded->FindObjectByName("d255"));
    // d256 ends a chain of 256 nodes; d257's parent d256 ends one of 257, and so on down the ids.
    EXPECT_EQ(loaded->FindObjectByName("d257")->Parent(), world);
    EXPECT_EQ(loaded->FindObjectByName("d299")->Parent(), world);
    EXPECT_EQ(loaded->FindObjectByName("ghost"), nullptr);
}

TEST(Scene3DSKeys, LookupsByNameAndIdTakeTheFirstFromTheHead)
{
    S s;
    s.BeginFile().BeginObject("dup").Trimesh({{0, 0, 0}}, {}).End().BeginObject("dup").Trimesh({{1, 1, 1}}, {}).End();
    s.End().Begin(S::kKeyframer).Begin(S::kObjectTrack).NodeId(7).NodeHeader("dup", 0xFFFF);
    s.BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {1, 2, 3}).End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    Mesh* later = loaded->GetMesh(0);
    EXPECT_EQ(loaded->FindMesh("dup"), later);
    EXPECT_EQ(loaded->FindObjectByName("dup"), later);
    EXPECT_EQ(loaded->FindObjectById(7), later);
    ExpectVector(later->position, -1, 3, -2);
    ExpectVector(loaded->GetMesh(1)->position, 0, 0, 0);
}

TEST(Scene3DSHandlers, RecordsThatAreNotOpenAreSkipped)
{
    S s;
    s.BeginFile().Begin(S::kMaterialName).Name("loose").End();
    s.Vertices({{1, 2, 3}}).BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End();
    s.BeginObject("box").Begin(S::kTrimesh).Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    s.FaceMaterial("M", {5}).BeginFaces({{0, 1, 2, 0}}).End().End().End().End();
    s.Begin(S::kKeyframer).Begin(S::kObjectTrack).BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {1, 2, 3}).End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    EXPECT_EQ(loaded->GetCameraCount(), 0);
    EXPECT_EQ(loaded->GetMaterialCount(), 0);
    ASSERT_EQ(loaded->GetMeshCount(), 1);
    ExpectVector(loaded->GetMesh(0)->position, 0, 0, 0);
}

TEST(Scene3DSLifetime, ObjectsOutliveTheScene)
{
    S s;
    s.BeginFile().BeginMaterial("M").Map(S::kTextureMap1, "T.BMP").End();
    s.BeginObject("box").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End();
    s.BeginObject("Cam").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().End();
    s.BeginObject("Lamp").BeginLight({0, 0, 0});
    TempFolder folder;
    const std::filesystem::path file = folder.WriteFile("s.3ds", s.EndAll().Data());
    FakeTextures source;
    TextureManager manager;
    auto scene = std::make_unique<Scene3DS>(file.string().c_str(), "", &manager, &source);
    ASSERT_EQ(scene->Error(), 0);
    World* world = scene->GetWorld();
    Mesh* mesh = scene->GetMesh(0);
    Camera* camera = scene->GetCamera(0);
    Light* light = scene->GetLight(0);
    Material* material = scene->GetMaterial(0);
    scene.reset();
    EXPECT_EQ(mesh->Parent(), world);
    EXPECT_EQ(mesh->geometry->polygonCount, 1);
    EXPECT_STREQ(camera->name.c_str(), "Cam");
    EXPECT_STREQ(light->name.c_str(), "Lamp");
    EXPECT_STREQ(material->texture1->name.c_str(), "T.BMP");
    EXPECT_EQ(manager.Count(), 1);
    for (Object3D* object : std::initializer_list<Object3D*>{mesh, camera, light}) object->Detach();
    delete mesh;
    delete camera;
    delete light;
    delete world;
    delete material;
    for (Texture* texture : manager.ToArray()) delete texture;
    manager.Clear();
}

TEST(Scene3DSLifetime, DeleteAllTakesDownATree)
{
    S s;
    s.BeginFile().BeginMaterial("M").Map(S::kTextureMap1, "T.BMP").End();
    s.BeginObject("parent").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End();
    s.BeginObject("child").Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}}).End();
    s.BeginObject("Cam").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().End().End();
    s.Begin(S::kKeyframer);
    s.Begin(S::kObjectTrack).NodeId(0).NodeHeader("child", 2).End();
    s.Begin(S::kObjectTrack).NodeId(1).NodeHeader("parent", 0xFFFF).End();
    s.Begin(S::kObjectTrack).NodeId(2).NodeHeader("$$$DUMMY", 1).Begin(S::kDummyName).Name("mid").End().End();
    s.Begin(S::kCameraTrack).NodeId(3).NodeHeader("Cam", 2).End();
    s.Begin(S::kTargetTrack).NodeId(4).NodeHeader("Cam", 0).End();
    LoadedScene loaded(s.EndAll());
    ASSERT_EQ(loaded->Error(), 0);
    ASSERT_EQ(loaded->FindObjectByName("child")->Parent(), loaded->FindObjectByName("mid"));
    loaded->DeleteAll();
    EXPECT_EQ(loaded->GetWorld(), nullptr);
    EXPECT_EQ(loaded->GetMeshCount(), 0);
    EXPECT_EQ(loaded->GetCameraCount(), 0);
    EXPECT_EQ(loaded->GetMaterialCount(), 0);
    EXPECT_EQ(loaded.textures.Count(), 0);
    EXPECT_EQ(loaded->FindObjectByName("child"), nullptr);
}

TEST(Scene3DSLifetime, MissingFileIsErrorOne)
{
    TextureManager manager;
    Scene3DS scene("/no/such/scene.3ds", "", &manager);
    EXPECT_EQ(scene.Error(), 1);
    EXPECT_EQ(scene.GetWorld(), nullptr);
    EXPECT_EQ(scene.GetPath(), nullptr);
    EXPECT_EQ(scene.GetMeshCount(), 0);
    Scene3DS own("/no/such/scene.3ds", "");
    EXPECT_NE(own.GetTextureManager(), nullptr);
}

TEST(Scene3DSChunkTable, RowsInLookupOrder)
{
    const uint32_t ids[] = {0x4D4D, 0x0002, 0x3D3D, 0x0010, 0x465A, 0x4659, 0x465B, 0x2200, 0x2201, 0xAFFF,
                            0xA000, 0xA020, 0xA300, 0xA200, 0xA33A, 0xA210, 0xA081, 0xA100, 0xA050, 0xA083,
                            0x3D3E, 0x4000, 0x4700, 0x4720, 0x4600, 0x4100, 0x4110, 0x4120, 0x4140, 0x4130,
                            0x4160, 0xB000, 0xB008, 0xB002, 0xB005, 0xB003, 0xB004, 0xB030, 0xB010, 0xB011,
                            0xB006, 0xB020, 0xB021, 0xB023, 0xB024, 0xB013};
    static_assert(std::size(ids) == kChunkRows3DS);
    for (int i = 0; i < kChunkRows3DS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ChunkTable3DS[i].id, ids[i]);
        const bool readsSubChunks = ids[i] == 0x4D4D || ids[i] == 0x3D3D || ids[i] == 0xB000;
        EXPECT_EQ(ChunkTable3DS[i].handler == nullptr, readsSubChunks);
        EXPECT_EQ(FindChunkRow3DS(static_cast<uint16_t>(ids[i])), &ChunkTable3DS[i]);
    }
    EXPECT_EQ(ChunkTable3DS[kChunkRows3DS].id, 0xFFFFFFFFu);
    EXPECT_STREQ(ChunkTable3DS[0].label, "Autodesk 3DS");
    EXPECT_STREQ(ChunkTable3DS[45].label, "Pivot");
    EXPECT_EQ(FindChunkRow3DS(0x4111), nullptr);
}


TEST(Scene3DSHandlers, NamesKeep255CharactersAndPathsHaveNoCap)
{
    const std::string longName(300, 'n');
    const std::string longMap = std::string(280, 'm') + ".BMP";
    S s;
    s.BeginFile().BeginMaterial("M").Map(S::kTextureMap1, longMap).End();
    s.BeginObject(longName).Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
    TempFolder folder;
    const std::filesystem::path file = folder.WriteFile("long.3ds", s.EndAll().Data());
    const std::string dir = std::string(200, 'd') + "\\";
    FakeTextures source;
    TextureManager manager;
    Scene3DS scene(file.string().c_str(), dir.c_str(), &manager, &source);
    ASSERT_EQ(scene.Error(), 0);
    EXPECT_EQ(std::string(scene.GetMesh(0)->name.c_str()), longName.substr(0, 255));
    ASSERT_EQ(source.maps.size(), 1u);
    EXPECT_EQ(source.maps[0], dir + longMap.substr(0, 255));
    scene.DeleteAll();
}


TEST(Scene3DSKeys, RollKeyCountsAreThirtyTwoBits)
{
    // A count of 0x00010001 is 65537 keys, not the 1 its low half says: they do not fit, so the file is damaged.
    for (const uint32_t count : {1u, 0x00010001u}) {
        SCOPED_TRACE(count);
        S s;
        s.BeginFile().BeginObject("Cam").BeginCamera({0, 0, 0}, {0, 0, 1}, 0, 45).End().End().End();
        s.Begin(S::kKeyframer).Begin(S::kCameraTrack).NodeId(0).NodeHeader("Cam", 0xFFFF);
        s.BeginTrack(S::kRollKeys, count).Key(0, 0, {}, {45}).End();
        LoadedScene loaded(s.EndAll());
        EXPECT_EQ(loaded->Error(), count == 1 ? 0 : 2);
    }
}

}  // namespace
