/*
 * Tests DevAuto::WriteCarFile by building a small car in memory and writing it inside a temporary
 * working folder. The hand-made textures, materials, meshes, parts and sounds are compared byte
 * for byte against an expected tag file assembled with TagFileBytes or CarFile. Debug output goes
 * through Capture into a shared list, which SetUp clears, so a test can require silence on success
 * or exactly one message on failure. The failure tests also check that an existing file or folder
 * at the output path is left as it was.
 */
#include "torvane/DevAuto.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"
#include "foundation/Debug.h"
#include "support/CarFileBytes.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CarTags;

// Filled by Capture and read by the tests; SetUp clears it so each test sees only its own
// messages.
std::vector<std::string> messages;

void Capture(int level, const char* text)
{
    // Level 1 with text "X" is stored as "1:X", the prefix that the write-failure test checks.
    messages.push_back(std::to_string(level) + ":" + text);
}

// Low byte first, matching the file's raw float fields: 1.0f has the word 0x3F800000 and gives 00
// 00 80 3F.
std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes;
    for (float value : values) {
        const uint32_t word = std::bit_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    return bytes;
}

// A mesh of one triangle per material given, all on vertices 0-2 with normal (0, 0, 1).
std::unique_ptr<Mesh> TriangleMesh(const char* name, std::initializer_list<Material*> materials)
{
    // Sized for three vertices and one polygon per material, which is how the loops below index
    // them.
    auto mesh = std::make_unique<Mesh>(3, static_cast<int>(materials.size()));
    mesh->name = name;
    Geometry& geometry = *mesh->geometry;
    const Vector3 corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int v = 0; v < 3; ++v) {
        geometry.vertices[v].position = corners[v];
        geometry.vertices[v].normal = Vector3(0, 0, 1);
    }
    int p = 0;
    for (Material* material : materials) {
        Polygon& polygon = geometry.polygons[p++];
        for (int c = 0; c < 3; ++c) {
            polygon.corners[c] = &geometry.vertices[c];
            // u runs 0, 0.25, 0.5 at v 0.5, the same coordinates TriangleDesc expects.
            polygon.uv1[c].Set(0.25f * c, 0.5f);
        }
        polygon.material = material;
    }
    return mesh;
}

// The expected description of what TriangleMesh builds. Here materials are indices into the car
// file's material list, and index is the mesh's position in its list.
const MeshDesc TriangleDesc(const char* name, int index, std::initializer_list<int> materials)
{
    MeshDesc mesh;
    mesh.name = name;
    mesh.index = index;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int material : materials)
        mesh.polygons.push_back({{0, 1, 2}, material, {{{0.0f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}}}});
    return mesh;
}

// Sets only these four fields and leaves the rest of the description at its defaults.
PartDesc Part(int id, const char* name, int region, const char* meshName)
{
    PartDesc part;
    part.id = id;
    part.name = name;
    part.region = region;
    part.meshName = meshName;
    return part;
}

class CarFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages.clear();
        DebugInit(Capture);
        folder.MakeFolder("Data/Cars/Rig");
    }
    void TearDown() override { DebugShutdown(); }

    TempFolder folder;
    // Declared after folder, so the working folder switches only once the temporary folder exists,
    // and is restored before that folder is removed.
    ScopedWorkingFolder inFolder{folder.Path()};
};

// Two car meshes share material A; the body mesh has a specular copy; the block part switches between A and B;
// three ignition sounds: a file, "default" and a file that is not there.
TEST_F(CarFileWriterTest, WholeCarFileByteForByte)
{
    folder.WriteFile("Data/Cars/Rig/start.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
    Texture texture("Data\\Cars\\Rig\\metal.bmp", 2, 2, 24, 3);
    Material a("metal", Vector3(0.25f, 0.5f, 0.75f));
    a.texture1 = &texture;
    a.flags = 2;
    Material b("rubber", Vector3(0.5f, 0.5f, 0.5f));
    b.flags = 0;

    DevAuto car("Rig", DevAuto::NoLoad{});
    car.id = 12;
    car.name = "Rusty Rig";
    car.minSkill = 1;
    car.textures.Append(&texture);
    std::unique_ptr<Mesh> block = TriangleMesh("#block", {&a, &b});
    std::unique_ptr<Mesh> hood = TriangleMesh("$hood", {&a});
    std::unique_ptr<Mesh> hoodSpec = TriangleMesh("(*)", {&SpecMat()});
    car.autoMeshes.Append(block.get());
    car.autoMeshes.Append(hood.get());
    // Slot 0 stays empty, so the hood's specular copy sits at the hood's own index and only one
    // specular mesh is written, with index 1.
    car.specMeshes.SetSize(2);
    car.specMeshes[1] = hoodSpec.get();

    auto* blockPart = new PartData();
    blockPart->id = 1;
    blockPart->name = "Block";
    blockPart->region = 1;
    blockPart->meshName = "#block";
    blockPart->mesh = block.get();
    blockPart->costMin = 200;
    blockPart->costMax = 900;
    blockPart->multiMat = std::make_unique<MultiMat>();
    blockPart->multiMat->materials.Append(&a);
    blockPart->multiMat->materials.Append(&b);
    // In the file the two materials become indices 0 and 1, and the switch list is copied
    // unchanged.
    blockPart->multiMat->switchPolys = {1, -1};
    car.parts.Append(blockPart);
    auto* hoodPart = new PartData();
    hoodPart->id = 101;
    hoodPart->name = "Hood";
    hoodPart->region = 2;
    hoodPart->meshName = "$hood";
    hoodPart->mesh = hood.get();
    hoodPart->attachDeps[0] = 1;
    hoodPart->bolts.Append(new Vector3(1.5f, 2.0f, -3.0f));
    car.parts.Append(hoodPart);
    // Only the existing file is embedded; "default" and the absent missing.wav each give just the
    // part id, and neither logs a message.
    car.igSounds.Append(new IgSound{"start.wav", 1});
    car.igSounds.Append(new IgSound{"default", 101});
    car.igSounds.Append(new IgSound{"missing.wav", 101});

    car.WriteCarFile();
    EXPECT_FALSE(car.Failed());

    // Expected: textures, then materials A, B (car meshes) and SpecMat (specular meshes), each once.
    TagFileBytes out;
    // CARFILE holds the version and then CARDATA; the two End calls at the end close CARDATA, then
    // CARFILE.
    out.Begin(CARFILE).Int(VERSION, 1).Begin(CARDATA);
    out.Int(CD_ID, 12).String(CD_NAME, "Rusty Rig").Int(CD_MINSKILL, 1);
    // The mip-map request (flag 2) is not stored.
    AppendTexture(out, CD_TEXTURE, {"Data\\Cars\\Rig\\metal.bmp", 1, {2, 2, 24, {}}});
    // The two materials differ in their flags (2 against 0) and in the last field, which is 0 for
    // the textured one and -1 for the untextured one.
    AppendMaterial(out, CD_MATERIAL, {"metal", {0.25f, 0.5f, 0.75f}, 2, 2, 0});
    AppendMaterial(out, CD_MATERIAL, {"rubber", {0.5f, 0.5f, 0.5f}, 2, 0, -1});
    // SpecMat: white, alpha mode 2 (which asks for blending: flag 1), blend 1 over 1.
    out.Begin(CD_MATERIAL)
        .String(MAT_NAME, "SpecMat")
        .Raw(MAT_COLOR, FloatBytes({1.0f, 1.0f, 1.0f}))
        .Int(MAT_SHADEALPHA, 2)
        .Int(MAT_SHADECOLOR, 2)
        .Int(MAT_BLENDSRC, 1)
        .Int(MAT_BLENDDST, 1)
        .Float(MAT_ALPHA, 1.0f)
        .Int(MAT_FLAGS, 1)
        .End();
    // Material indices follow first use: A is 0, B is 1 and SpecMat is 2, so the specular mesh's
    // polygon refers to 2.
    AppendMesh(out, CD_AUTOMESH, TriangleDesc("#block", 0, {0, 1}));
    AppendMesh(out, CD_AUTOMESH, TriangleDesc("$hood", 1, {0}));
    AppendMesh(out, CD_SPECMESH, TriangleDesc("(*)", 1, {2}));
    PartDesc blockDesc = Part(1, "Block", 1, "#block");
    blockDesc.costMin = 200;
    blockDesc.costMax = 900;
    blockDesc.multiMat = MultiMatDesc{{0, 1}, {1, -1}};
    AppendPart(out, CD_PARTDATA, blockDesc);
    PartDesc hoodDesc = Part(101, "Hood", 2, "$hood");
    hoodDesc.attachDeps = {1};
    hoodDesc.bolts = {{1.5f, 2.0f, -3.0f}};
    AppendPart(out, CD_PARTDATA, hoodDesc);
    out.Begin(CD_SOUND_IGNITION).Int(IS_PARTID, 1);
    out.Raw(IS_WAVFILE, std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}).End();
    out.Begin(CD_SOUND_IGNITION).Int(IS_PARTID, 101).End();
    out.Begin(CD_SOUND_IGNITION).Int(IS_PARTID, 101).End();
    out.End().End();

    EXPECT_EQ(folder.ReadBytes("Data/Cars/Rig.car"), out.Data());
    EXPECT_TRUE(messages.empty());
}

// A car with nothing set writes id 0, an empty name and skill 0, and with no textures the material
// list follows the skill at once.
TEST_F(CarFileWriterTest, ACarWithoutTexturesWritesMaterialsRightAfterTheSkill)
{
    Material a("plain", Vector3(0.5f, 0.5f, 0.5f));
    a.flags = 0;
    DevAuto car("Rig", DevAuto::NoLoad{});
    std::unique_ptr<Mesh> mesh = TriangleMesh("^wheel", {&a});
    car.autoMeshes.Append(mesh.get());
    car.WriteCarFile();

    CarDesc expect;
    expect.id = 0;
    expect.name = "";
    expect.minSkill = 0;
    expect.materials = {{"plain", {0.5f, 0.5f, 0.5f}, 2, 0, -1}};
    expect.meshes = {TriangleDesc("^wheel", 0, {0})};
    EXPECT_EQ(folder.ReadBytes("Data/Cars/Rig.car"), CarFile(expect));
}

// Exactly one message at level 1 names the file and opens a parenthesised reason, and the folder's
// contents survive.
TEST_F(CarFileWriterTest, AFileThatCannotBeWrittenIsFatalAndTheOldOneStays)
{
    // A folder where the file should go cannot be replaced by it.
    folder.WriteFile("Data/Cars/Rig.car/keep", "old");
    DevAuto car("Rig", DevAuto::NoLoad{});
    car.WriteCarFile();
    EXPECT_TRUE(car.Failed());
    ASSERT_EQ(messages.size(), 1u);
    // rfind from position 0 returns 0 only when the message starts with "1:".
    EXPECT_EQ(messages[0].rfind("1:", 0), 0u);
    EXPECT_NE(messages[0].find("Couldn't write file: Data\\Cars\\Rig.car ("), std::string::npos) << messages[0];
    EXPECT_EQ(folder.ReadFile("Data/Cars/Rig.car/keep"), "old");
}

TEST_F(CarFileWriterTest, MoreThan666MaterialsAreFatalNamingTheCar)
{
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<Material*> pointers;
    // Distinct objects sharing one name still count separately: 667 of them, one over the limit.
    for (int i = 0; i < 667; ++i) {
        materials.push_back(std::make_unique<Material>("m", Vector3(0.5f, 0.5f, 0.5f)));
        pointers.push_back(materials.back().get());
    }
    // Three vertices shared by 667 polygons, each given its own material.
    auto mesh = std::make_unique<Mesh>(3, 667);
    for (int i = 0; i < 667; ++i) {
        for (int c = 0; c < 3; ++c)
            mesh->geometry->polygons[i].corners[c] = &mesh->geometry->vertices[c];
        mesh->geometry->polygons[i].material = pointers[static_cast<size_t>(i)];
    }
    DevAuto car("Rig", DevAuto::NoLoad{});
    car.name = "Rusty Rig";
    car.autoMeshes.Append(mesh.get());
    car.WriteCarFile();
    EXPECT_TRUE(car.Failed());
    ASSERT_EQ(messages.size(), 1u);
    // The message names the car by its name field, not its file, and no file is left behind.
    EXPECT_NE(messages[0].find("Too many materials (667, at most 666) in car: Rusty Rig"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Data/Cars/Rig.car"));
}

}  // namespace
