#include "torvane/DevAuto.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"
#include "foundation/Debug.h"
#include "game/PaintOn.h"
#include "support/BmpWriter.h"
#include "support/JpegWriter.h"
#include "support/Scene3dsBytes.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using S = Scene3dsBytes;

std::vector<std::string> messages;

void Capture(int level, const char* text)
{
    messages.push_back((level == 0 ? "" : "FATAL ") + std::string(text));
}

std::vector<uint8_t> SmallBmp()
{
    BmpDescription bmp;
    bmp.width = 2;
    bmp.height = 2;
    bmp.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    return WriteBmp(bmp);
}

void Triangles(S& s, const char* name, const S::Vec3& at, std::initializer_list<const char*> faceMaterials)
{
    s.BeginObject(name).Begin(S::kTrimesh);
    s.Vertices({{at[0], at[1], at[2]}, {at[0] + 1, at[1], at[2]}, {at[0], at[1] + 1, at[2]}});
    std::vector<S::Face> faces(faceMaterials.size(), S::Face{0, 1, 2, 0});
    s.BeginFaces(faces);
    uint16_t face = 0;
    for (const char* material : faceMaterials)
        s.FaceMaterial(material, {face++});
    s.End();
    s.Mapping({{0, 0}, {1, 0}, {0, 1}});
    s.MeshMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1, at[0], at[1], at[2]});
    s.End().End();
}

void Node(S& s, uint16_t id, const char* name, uint16_t parent, const S::Vec3& location)
{
    s.Begin(S::kObjectTrack).NodeId(id).NodeHeader(name, parent);
    s.BeginTrack(S::kLocationKeys, 1).Key(0, 0, {}, {location[0], location[1], location[2]}).End();
    s.End();
}

// Materials A (map METAL.BMP for metal.bmp), B (no map) and P (the paint-on map painttex.jpg); meshes, in file
// order: hood_ (A) with the bolt Bolt01 below it, $body (P, P) and #m (A, A, B, A), plus a camera.
std::vector<uint8_t> SmallScene()
{
    S s;
    s.BeginFile();
    s.BeginMaterial("A").Map(S::kTextureMap1, "METAL.BMP").End();
    s.BeginMaterial("B").End();
    s.BeginMaterial("P").Map(S::kTextureMap1, "painttex.jpg").End();
    Triangles(s, "hood_", {0, 0, 0}, {"A"});
    Triangles(s, "Bolt01", {1, 0, 0}, {"A"});
    Triangles(s, "$body", {0, 0, 3}, {"P", "P"});
    Triangles(s, "#m", {0, 0, 0}, {"A", "A", "B", "A"});
    s.BeginObject("Cam").BeginCamera({0, -10, 0}, {0, 0, 0}, 0, 45).End().End();
    s.End().Begin(S::kKeyframer);
    Node(s, 0, "hood_", 0xFFFF, {0, 0, 0});
    Node(s, 1, "Bolt01", 0, {1, 0, 0});
    Node(s, 2, "$body", 0xFFFF, {0, 0, 3});
    Node(s, 3, "#m", 0xFFFF, {0, 0, 0});
    s.EndAll();
    return s.Data();
}

const char* const kSpec =
    "Car: \"Test\"\nCar3dFile: \"T.3ds\"\nCarID: 9\n"
    "Part#: 1\nName: \"Hood\"\nRegion: Body\nMeshName: \"hood_\"\n"
    "Part#: 2\nName: \"Body\"\nRegion: Body\nMeshName: \"$body\"\n"
    "Part#: 3\nName: \"Multi\"\nRegion: Engine\nMeshName: \"#M\"\n";

class DevAutoMeshesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages.clear();
        DebugInit(Capture);
        folder.WriteFile("Data/Cars/T/T.spec", kSpec);
        folder.WriteFile("Data/Cars/T/metal.bmp", SmallBmp());
        folder.WriteFile("Data/Cars/T/painttex.jpg", WriteJpeg(PlainJpegPicture(4, 4, 3, 200, 0, 0)));
        folder.WriteFile("Data/Cars/T/T.3ds", SmallScene());
    }
    void TearDown() override { DebugShutdown(); }

    // Reads the text and loads the meshes.
    void Load(DevAuto& car)
    {
        car.ParseSpec();
        car.LoadMeshes();
        ASSERT_FALSE(car.Failed()) << (messages.empty() ? "" : messages.back());
    }

    TempFolder folder;
    ScopedWorkingFolder inFolder{folder.Path()};
};

std::string NameOf(const Object3D* object)
{
    return object->name.c_str();
}

TEST_F(DevAutoMeshesTest, WholeLogInStepOrder)
{
    DevAuto car("T", DevAuto::NoLoad{});
    Load(car);
    const std::vector<std::string> expected = {
        "Loading Meshes from \"Data\\Cars\\T\\T.3ds\"",
        "Finding Auto center and compiling temp array of all scene meshes..",
        "Finding bolt locations..",
        "Logging referrenced textures..",
        "  Data\\Cars\\T\\METAL.BMP",
        "Creating specular versions of body meshes..",
        "  $body",
        "Building MultiMats lists..",
        "  #m",
        "  $body",
        "  hood",
        "Removing PaintOn textures from MultiMats list..",
        "Assigning Meshes to PartDatas..",
        "Hood -- hood",
        "Body -- $body",
        "Multi -- #m",
    };
    EXPECT_EQ(messages, expected);
}

TEST_F(DevAutoMeshesTest, AutoMeshesBoltsAndNames)
{
    DevAuto car("T", DevAuto::NoLoad{});
    Load(car);
    // Newest first, the bolt left out; the '_' is gone from the hood's name.
    ASSERT_EQ(car.autoMeshes.Count(), 3u);
    EXPECT_EQ(NameOf(car.autoMeshes[0]), "#m");
    EXPECT_EQ(NameOf(car.autoMeshes[1]), "$body");
    EXPECT_EQ(NameOf(car.autoMeshes[2]), "hood");
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(car.autoMeshes[i]->Parent(), car.autoRoot);
    EXPECT_EQ(NameOf(car.autoRoot), "AutoMeshParent");
    EXPECT_EQ(NameOf(car.specRoot), "SpecMeshParent");

    // Centre of the three meshes: (0, 3, 0) / 3 in the engine's axes ((x, y, z) of the file is (-x, z, -y)).
    EXPECT_EQ(car.autoMeshes[1]->position, Vector3(0, 2, 0));
    EXPECT_EQ(car.autoMeshes[2]->position, Vector3(0, -1, 0));

    // The hood part (mesh name "hood_" read as "hood") finds the scene's hood_ for its bolt: the bolt at (1, 0, 0)
    // of the file, (-1, 0, 0) in the engine, below the hood at (0, -1, 0).
    const PartData& hood = *car.parts[0];
    EXPECT_STREQ(hood.meshName.c_str(), "hood");
    ASSERT_EQ(hood.bolts.Count(), 1u);
    EXPECT_EQ(*hood.bolts[0], Vector3(-1, -1, 0));
    EXPECT_EQ(hood.mesh, car.autoMeshes[2]);
    // Mesh names match without regard to case: "#M" finds #m.
    EXPECT_EQ(car.parts[2]->mesh, car.autoMeshes[0]);

    // The hood's material is a private flat-shaded copy; the original is renamed too.
    const Material* flat = hood.mesh->geometry->polygons[0].material;
    EXPECT_STREQ(flat->name.c_str(), "Bug");
    EXPECT_EQ(flat->shadeMode, 1);
    const Material* original = car.autoMeshes[0]->geometry->polygons[0].material;
    EXPECT_NE(flat, original);
    EXPECT_STREQ(original->name.c_str(), "Bug");
    EXPECT_EQ(original->shadeMode, 2);
}

TEST_F(DevAutoMeshesTest, SpecularCopiesOfBodyMeshes)
{
    DevAuto car("T", DevAuto::NoLoad{});
    Load(car);
    ASSERT_EQ(car.specMeshes.Count(), 3u);
    EXPECT_EQ(car.specMeshes[0], nullptr);
    EXPECT_EQ(car.specMeshes[2], nullptr);
    const Mesh* spec = car.specMeshes[1];
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(NameOf(spec), "(*)");
    EXPECT_EQ(spec->Parent(), car.specRoot);
    EXPECT_EQ(spec->position, car.autoMeshes[1]->position);
    ASSERT_EQ(spec->geometry->polygonCount, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(spec->geometry->polygons[i].material, &SpecMat());
    EXPECT_EQ(SpecMat().alphaMode, 2);
    EXPECT_EQ(SpecMat().blendSrc, 1);
    EXPECT_EQ(SpecMat().blendDst, 1);
    // The body's own material is marked.
    EXPECT_EQ(car.autoMeshes[1]->geometry->polygons[0].material->flags & 2u, 2u);
}

TEST_F(DevAutoMeshesTest, MaterialRunsAndPaintOnCopies)
{
    DevAuto car("T", DevAuto::NoLoad{});
    Load(car);
    // #m: A, A, B, A gives the runs A, B, A starting at polygons 2 and 3.
    const MultiMat& runs = *car.multiMats[0];
    const Geometry& m = *car.autoMeshes[0]->geometry;
    ASSERT_EQ(runs.materials.Count(), 3u);
    EXPECT_EQ(runs.materials[0], m.polygons[0].material);
    EXPECT_EQ(runs.materials[1], m.polygons[2].material);
    EXPECT_EQ(runs.materials[2], m.polygons[0].material);
    EXPECT_EQ(runs.switchPolys, (std::vector<int32_t>{2, 3, -1}));
    // The part carries the same runs.
    ASSERT_NE(car.parts[2]->multiMat, nullptr);
    EXPECT_EQ(car.parts[2]->multiMat->switchPolys, (std::vector<int32_t>{2, 3, -1}));

    // $body: one run of the paint-on material, listed as a copy without its texture; the polygons keep it.
    const MultiMat& body = *car.multiMats[1];
    EXPECT_EQ(body.switchPolys, std::vector<int32_t>{-1});
    ASSERT_EQ(body.materials.Count(), 1u);
    const Material* paint = car.autoMeshes[1]->geometry->polygons[0].material;
    EXPECT_TRUE(IsPaintOnMaterial(paint));
    EXPECT_STREQ(paint->name.c_str(), "MultiMatPaint");
    EXPECT_NE(body.materials[0], paint);
    EXPECT_STREQ(body.materials[0]->name.c_str(), "MultiMatPaint");
    EXPECT_EQ(body.materials[0]->texture1, nullptr);

    // The paint-on map is not one of the car's textures.
    ASSERT_EQ(car.textures.Count(), 1u);
    EXPECT_STREQ(car.textures[0]->name.c_str(), "Data\\Cars\\T\\METAL.BMP");
}

TEST_F(DevAutoMeshesTest, SceneFailuresAreFatal)
{
    const std::vector<uint8_t> whole = SmallScene();
    const struct {
        const char* name;
        std::vector<uint8_t> scene;
        const char* message;
    } cases[] = {
        {"cut scene", std::vector<uint8_t>(whole.begin(), whole.begin() + 200),
         "error loading mesh: Data\\Cars\\T\\T.3ds"},
        {"map outside the data folder",
         S().BeginFile().BeginMaterial("A").Map(S::kTextureMap1, "..\\..\\..\\x.bmp").End().EndAll().Data(),
         "File outside the data folder: Data\\Cars\\T\\..\\..\\..\\x.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        folder.WriteFile("Data/Cars/T/T.3ds", c.scene);
        DevAuto car("T", DevAuto::NoLoad{});
        car.ParseSpec();
        car.LoadMeshes();
        EXPECT_TRUE(car.Failed());
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().rfind("FATAL ("), 0u);
        EXPECT_NE(messages.back().find(c.message), std::string::npos) << messages.back();
    }
}

TEST_F(DevAutoMeshesTest, MapsBesideTheCarFolderStayInside)
{
    folder.WriteFile("Data/Cars/Shared/metal.bmp", SmallBmp());
    folder.WriteFile("Data/Cars/T/T.3ds",
                     S().BeginFile().BeginMaterial("A").Map(S::kTextureMap1, "..\\Shared\\METAL.BMP").End().EndAll().Data());
    DevAuto car("T", DevAuto::NoLoad{});
    Load(car);
    ASSERT_EQ(car.textures.Count(), 1u);
    EXPECT_STREQ(car.textures[0]->name.c_str(), "Data\\Cars\\T\\..\\Shared\\METAL.BMP");
}

}  // namespace
