/*
 * Tests how a car file is loaded into an AutoData. Most tests describe a car as a CarDesc, or
 * build the tagged records byte by byte with TagFileBytes, write it to the car file, load the
 * registry and fetch the model by number with a full load. The checks cover how parts are linked
 * to meshes by name, the specular slots, the order of textures, materials and sounds, condition
 * colouring through multi-materials, the paint-on marker and texture, the palette flags set under
 * 8-bit display, and default sounds. Further checks cover empty, cut or refused records, which
 * must leave every record after them readable. Tests that load more than one file call
 * ResetAutoRegistry before each load, so models from an earlier file do not stay in the registry.
 */
#include "game/AutoData.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Object3D.h"
#include "engine/Texture.h"
#include "game/Auto.h"
#include "game/Conditions.h"
#include "game/MultiMat.h"
#include "game/PaintOnMarker.h"
#include "game/Part.h"
#include "game/PartData.h"
#include "game/PartModels.h"
#include "game/Resourcer.h"
#include "ModelFixture.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The model number written into every file. It is then used to find the model and to build Part
// and Auto objects for it.
constexpr int kCar = 21;

// Builds a one-triangle mesh with `polygons` faces that all use material index `material`. The
// tests pass 666 for faces that load with the paint-on marker, as ADestroyedCarPutsTheMarkerBack
// checks on the "Hood" mesh.
MeshDesc Triangle(const std::string& name, int index, int material = 2, int polygons = 1)
{
    MeshDesc mesh;
    mesh.name = name;
    mesh.index = index;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < polygons; ++i) {
        PolyDesc polygon;
        polygon.material = material;
        mesh.polygons.push_back(polygon);
    }
    return mesh;
}

// Textures: 0 a paint-on texture, 1 a plain one. Materials: 0 paint-on, 1 rubber, 2 untextured, 3 chrome.
// Meshes: 0 Hood (a face with the paint-on marker), 1 Model, 2 twin, 3 twin, 4 model, 5 door (three faces); a specular mesh in
// slot 1. Parts: HOOD and hood name the same mesh; twin names two; door switches between materials.
CarDesc FullModel()
{
    // The tests below look parts, meshes and sounds up by this number and by the name "Hatch" that
    // the load log shows.
    CarDesc car;
    car.id = kCar;
    car.name = "Hatch";
    car.textures = {{"PaintOnBody.bmp", 1, {2, 2, 16, {}}}, {"wheel.bmp", 1, {2, 2, 24, {}}}};
    // The last field picks a texture: paint and rubber use textures 0 and 1, and -1 leaves plain
    // and chrome untextured.
    MaterialDesc paint{"paint", {1, 0, 0}, 2, 0, 0};
    MaterialDesc rubber{"rubber", {0, 0, 0}, 2, 0, 1};
    MaterialDesc plain{"plain", {0.5f, 0.5f, 0.5f}, 2, 0, -1};
    MaterialDesc chrome{"chrome", {0.9f, 0.9f, 0.9f}, 1, 0, -1};
    car.materials = {paint, rubber, plain, chrome};
    // Slot order is the mesh index. "Model" in slot 1 differs from "model" in slot 4 only by case,
    // which lets FindModelMesh be tested for an exact match. The door's three faces all start as
    // material 2, "plain".
    car.meshes = {Triangle("Hood", 0, 666), Triangle("Model", 1), Triangle("twin", 2), Triangle("twin", 3),
                  Triangle("model", 4), Triangle("door", 5, 2, 3)};
    // Its index 1 puts it in specular slot 1, and its faces use chrome.
    car.specMeshes = {Triangle("Model_spec", 1, 3)};
    PartDesc hood = PartOf(1);
    hood.meshName = "HOOD";
    // Region 2 is the one the tests treat as a body part. The hood gets paint-on polygons; the
    // door keeps its default region and gets none.
    hood.region = 2;
    PartDesc second = PartOf(2);
    // "hood" names the same mesh as "HOOD", but only the first part naming a mesh gets it, so this
    // part is left without a mesh.
    second.meshName = "hood";
    second.region = 2;
    PartDesc twin = PartOf(3);
    twin.meshName = "twin";
    PartDesc door = PartOf(4);
    door.meshName = "door";
    // Materials rubber and chrome with the switch list {2, -1}. ApplyCondition then gives faces 0
    // and 1 rubber and face 2 chrome.
    door.multiMat = MultiMatDesc{{1, 3}, {2, -1}};
    PartDesc loose = PartOf(5);
    // No mesh has this name, so part 5 loads with a null mesh, which the meshless checks use.
    loose.meshName = "nothing";
    car.parts = {hood, second, twin, door, loose};
    // One ignition entry, for part 4 (the door).
    car.ignitionParts = {4};
    return car;
}

class AutoDataTest : public ModelFixture {
protected:
    // Writes the car, rebuilds the registry from the files and asks for a full load of model kCar.
    // The tests treat a null result as a failed load.
    AutoData* Load(const CarDesc& car)
    {
        WriteCar("car.car", car);
        LoadRegistry();
        return FindAutoData(kCar, true);
    }

    static std::string NameOf(const Mesh* mesh) { return mesh->name.c_str(); }
};

TEST_F(AutoDataTest, FullLoadLinksMeshesToTheFirstPartCaseBlind)
{
    // Names are matched without regard to case, so "HOOD" finds the slot-0 mesh "Hood".
    AutoData* model = Load(FullModel());
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->loadedFull);
    ASSERT_EQ(model->autoMeshes.Count(), 6u);
    ASSERT_EQ(model->parts.Count(), 5u);
    EXPECT_TRUE(HasLine("AutoData for \"Hatch\" loading full.."));

    PartData* hood = model->FindPartData(1);
    EXPECT_EQ(hood->mesh, model->autoMeshes[0]);
    EXPECT_EQ(hood->meshIndex, 0);
    // The part records the number of the model that owns it.
    EXPECT_EQ(hood->autoId, kCar);
    EXPECT_EQ(hood->paintOnPolygons.Count(), 1u) << "body part with a paint-on face";

    PartData* second = model->FindPartData(2);
    EXPECT_EQ(second->mesh, nullptr) << "the mesh went to the first part naming it";
    EXPECT_EQ(second->paintOnPolygons.Count(), 0u);

    PartData* twin = model->FindPartData(3);
    EXPECT_EQ(twin->mesh, model->autoMeshes[3]) << "the later of two meshes of one name";
    EXPECT_EQ(twin->meshIndex, 3);
    // Part 5's name matches nothing, so it stays without a mesh.
    EXPECT_EQ(model->FindPartData(5)->mesh, nullptr);
    EXPECT_EQ(model->FindPartData(4)->paintOnPolygons.Count(), 0u) << "not a body part";
}

TEST_F(AutoDataTest, SpecularSlotsFollowTheCarMeshes)
{
    AutoData* model = Load(FullModel());
    // The specular list has one slot per car mesh (6). A slot is filled only where a specular mesh
    // carries that index, here slot 1.
    ASSERT_EQ(model->specMeshes.Count(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        if (i == 1) {
            ASSERT_NE(model->specMeshes[i], nullptr);
            // Specular meshes hang under specRoot and car meshes under autoRoot, so the two sets
            // can be shown or hidden as separate trees.
            EXPECT_EQ(model->specMeshes[i]->Parent(), model->specRoot);
        } else {
            EXPECT_EQ(model->specMeshes[i], nullptr);
        }
        EXPECT_EQ(model->autoMeshes[i]->Parent(), model->autoRoot);
    }
}

TEST_F(AutoDataTest, ModelMeshIsMatchedExactly)
{
    AutoData* model = Load(FullModel());
    // Slot 1 "Model" must not match. Only the exact name "model" in slot 4 counts.
    Mesh* found = model->FindModelMesh();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, model->autoMeshes[4]);
    // Hide and Show act on the mesh FindModelMesh returns, so the visibility of `found` reflects
    // each call.
    model->HideModelMesh();
    EXPECT_FALSE(found->IsVisible());
    model->ShowModelMesh();
    EXPECT_TRUE(found->IsVisible());
}

TEST_F(AutoDataTest, TexturesMaterialsAndSoundsComeInFileOrder)
{
    AutoData* model = Load(FullModel());
    ASSERT_EQ(model->textures.Count(), 2u);
    EXPECT_STREQ(model->textures[0]->name.c_str(), "PaintOnBody.bmp");
    const Geometry* door = model->autoMeshes[5]->geometry;
    ASSERT_EQ(door->polygonCount, 3);
    // Before any condition is applied, the door's faces keep the material they were read with,
    // plain (index 2).
    EXPECT_STREQ(door->polygons[0].material->name.c_str(), "plain");
    ASSERT_EQ(model->sounds.ignition.Count(), 1u);
    EXPECT_EQ(model->sounds.ignition[0]->partId, 4);
    // FullModel writes no minimum skill, so it stays 0.
    EXPECT_EQ(model->minSkill, 0);
}

TEST_F(AutoDataTest, ConditionColouringFollowsTheSwitchList)
{
    AutoData* model = Load(FullModel());
    const Geometry* door = model->autoMeshes[5]->geometry;
    Part part;
    // Binds the part to model kCar, part 4 (the door). ApplyCondition then walks the switch list
    // {2, -1}.
    part.Init(kCar, 4, 3, 0.0f);
    part.ApplyCondition();
    EXPECT_STREQ(door->polygons[0].material->name.c_str(), "rubber");
    EXPECT_STREQ(door->polygons[1].material->name.c_str(), "rubber");
    EXPECT_STREQ(door->polygons[2].material->name.c_str(), "chrome");

    // Runs past the polygon count, a list shorter than the materials, and an empty list stay inside the mesh.
    for (const std::vector<int32_t>& list : {std::vector<int32_t>{7}, std::vector<int32_t>{}, std::vector<int32_t>{1}}) {
        // Each list is swapped in and applied in turn. Whatever the list, the writes must stay
        // within the door's three faces.
        part.multiMat->switchPolys = list;
        part.ApplyCondition();
    }
    EXPECT_STREQ(door->polygons[0].material->name.c_str(), "rubber");
    EXPECT_STREQ(door->polygons[2].material->name.c_str(), "chrome");

    // Under condition 1, face 1 is expected to take entry 2 of condition 1's own material table
    // rather than a multi-material entry.
    part.condition = 1;
    part.ApplyCondition();
    EXPECT_EQ(door->polygons[1].material, &GetCondition(1)->materials[2]);

    Part meshless;
    // Part 5 has no mesh. Applying a condition and painting with a null Auto must still return.
    meshless.Init(kCar, 5, 1, 0.0f);
    meshless.ApplyCondition();
    meshless.PaintRandom(nullptr);
}

TEST_F(AutoDataTest, ADestroyedCarPutsTheMarkerBack)
{
    AutoData* model = Load(FullModel());
    Polygon& face = model->autoMeshes[0]->geometry->polygons[0];
    // On load the hood face holds the shared marker material, not a real material.
    ASSERT_EQ(face.material, PaintOnMarker());
    {
        // The inner scope ends the car's life, so the check after the block sees what its
        // destruction left on the shared mesh.
        Auto car(kCar);
        ASSERT_TRUE(car.AddPart(1, 3.0f, 0.0f, 99999, false));
        // Painting the hood replaces the marker with the car's own paint-on material. A random
        // repaint keeps that material on the face.
        car.FindPart(1)->ApplyConditionAndPaint(&car);
        EXPECT_EQ(face.material, car.paintOnMaterial);
        car.FindPart(1)->PaintRandom(&car);
        EXPECT_EQ(face.material, car.paintOnMaterial);
    }
    EXPECT_EQ(face.material, PaintOnMarker()) << "the part mesh \"Hood\" is restored too";
}

TEST_F(AutoDataTest, PaletteDisplaysMarkMaterials)
{
    CarDesc car = FullModel();
    // Slot 0 becomes a "$" mesh of the untextured material, slot 2 a mesh with '0' as second character.
    car.meshes[0] = Triangle("$body", 0, 2);
    // Second character '0' and material 0, the paint-on material, which the palette pass must
    // leave unmarked.
    car.meshes[2] = Triangle("x0trim", 2, 0);
    car.meshes[4] = Triangle("model", 4, 3);
    // HOOD is the region-2 body part, so its multi-material entry, plain (2), is marked as well as
    // the "$body" mesh's material.
    car.parts[0].multiMat = MultiMatDesc{{2}, {-1}};
    // The flag is set only around the load, so the palette marks are applied during loading.
    // Clearing it right after keeps later tests on the normal path.
    Display8Bit = true;
    AutoData* model = Load(car);
    Display8Bit = false;
    ASSERT_NE(model, nullptr);
    const Material* plain = model->autoMeshes[0]->geometry->polygons[0].material;
    const Material* paint = model->autoMeshes[2]->geometry->polygons[0].material;
    const Material* chrome = model->autoMeshes[4]->geometry->polygons[0].material;
    // The door's first multi-material entry is rubber, which has a texture.
    const Material* rubber = model->FindPartData(4)->multiMat->materials[0];
    EXPECT_EQ(plain->flags & 0x800u, 0x800u) << "a \"$\" mesh and a body part's multi-material";
    // Besides marking the material, a "$" mesh has its light mask cleared.
    EXPECT_EQ(model->autoMeshes[0]->lightMask, 0u);
    EXPECT_EQ(paint->flags & 0x1800u, 0u) << "paint-on materials are left alone";
    EXPECT_EQ(chrome->shadeMode, 0) << "the \"model\" mesh";
    EXPECT_EQ(rubber->flags & 0x1000u, 0x1000u) << "a textured multi-material entry";
    EXPECT_EQ(chrome->flags & 0x1000u, 0u);
}

TEST_F(AutoDataTest, PaletteFlagsFollowMeshNamesAndBodyParts)
{
    CarDesc car = FullModel();
    // Materials 4-7, untextured, each used in one place only.
    for (const char* name : {"trim", "other", "panel", "$plain"})
        car.materials.push_back(MaterialDesc{name, {0.5f, 0.5f, 0.5f}, 2, 0, -1});
    // "a0" uses trim (4): a '0' second character sets only the 0x1000 bit.
    car.meshes[1] = Triangle("a0", 1, 4);   // second character '0'
    // "b1" uses other (5) and gets neither bit.
    car.meshes[2] = Triangle("b1", 2, 5);   // another second character
    // "$" uses $plain (7): a one-character "$" name still counts as a "$" mesh.
    car.meshes[3] = Triangle("$", 3, 7);    // a "$" mesh of one character
    // Panel (6) is reached only through the body part's multi-material, so it gets 0x800.
    car.parts[0].multiMat = MultiMatDesc{{6}, {-1}};  // HOOD, a body part
    car.specMeshes.clear();
    Display8Bit = true;
    AutoData* model = Load(car);
    Display8Bit = false;
    ASSERT_NE(model, nullptr);
    const auto flagsOf = [&](unsigned slot) { return model->autoMeshes[slot]->geometry->polygons[0].material->flags; };
    EXPECT_EQ(flagsOf(1) & 0x1800u, 0x1000u) << "'0' second: 0x1000, not 0x800";
    EXPECT_EQ(flagsOf(2) & 0x1800u, 0u);
    EXPECT_EQ(flagsOf(3) & 0x1800u, 0x800u) << "a \"$\" mesh, too short for the '0' rule";
    EXPECT_EQ(model->autoMeshes[3]->lightMask, 0u);
    EXPECT_EQ(model->FindPartData(1)->multiMat->materials[0]->flags & 0x1800u, 0x800u) << "a body part's entry";
    // The door (region 1) switches between rubber (textured) and chrome (not): neither is a body part's.
    const MultiMat& door = *model->FindPartData(4)->multiMat;
    EXPECT_EQ(door.materials[0]->flags & 0x1800u, 0x1000u);
    EXPECT_EQ(door.materials[1]->flags & 0x1800u, 0u);
}

TEST_F(AutoDataTest, PaintOnTextureGoesOnlyOnMeshesNamedDollarZero)
{
    CarDesc car = FullModel();
    // Each mesh has a face with the paint-on marker and one with the paint-on texture's material (0).
    const char* const names[] = {"$0hood", "$1door", "x0trim", "$", "0$roof"};
    car.meshes.clear();
    for (int i = 0; i < 5; ++i) {
        MeshDesc mesh = Triangle(names[i], i, 666, 3);
        mesh.polygons[1].material = 0;
        mesh.polygons[2].material = 2;
        car.meshes.push_back(mesh);
    }
    car.specMeshes.clear();
    AutoData* model = Load(car);
    ASSERT_NE(model, nullptr);
    // Both materials are read before the car exists: `paint` is the loaded material 0 and `plain`
    // is material 2. Meshes that are not repainted must still point at them afterwards.
    Material* paint = model->autoMeshes[0]->geometry->polygons[1].material;
    Material* plain = model->autoMeshes[0]->geometry->polygons[2].material;
    Auto wreck(kCar);
    // Only the "$0hood" mesh takes the car's paint-on material, on the marker face and on the face
    // of material 0 alike. The other meshes keep the marker and material 0.
    wreck.ApplyPaintOnTexture();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        const Polygon* faces = model->autoMeshes[i]->geometry->polygons;
        if (i == 0) {
            EXPECT_EQ(faces[0].material, wreck.paintOnMaterial);
            EXPECT_EQ(faces[1].material, wreck.paintOnMaterial);
        } else {
            EXPECT_EQ(faces[0].material, PaintOnMarker());
            EXPECT_EQ(faces[1].material, paint);
        }
        EXPECT_EQ(faces[2].material, plain);
    }
}

TEST_F(AutoDataTest, DefaultSoundsFillTheEmptyHandlesInOrderAndStartEveryIgnition)
{
    int false2 = 0, false1 = 0, start = 0, own = 0;
    // Registers sound handles by file name, for the load to fill DefaultSounds with.
    // Resourcer::Reset after the load keeps these registrations out of later tests.
    Resourcer::AddSound("engine\\false2.wav", &false2);
    Resourcer::AddSound("engine\\false1.wav", &false1);
    Resourcer::AddSound("misc\\carstart.wav", &start);
    CarDesc car = FullModel();
    // Two ignition parts, so two ignition entries, each given the car-start sound.
    car.ignitionParts = {4, 1};
    AutoData* model = Load(car);
    Resourcer::Reset();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(DefaultSounds.sounds[0], &false2);
    EXPECT_EQ(DefaultSounds.sounds[1], &false1);
    EXPECT_EQ(DefaultSounds.sounds[2], &start);
    EXPECT_EQ(model->sounds.sounds[0], &false2);
    EXPECT_EQ(model->sounds.sounds[1], &false1);
    EXPECT_EQ(model->sounds.sounds[2], &start);
    ASSERT_EQ(model->sounds.ignition.Count(), 2u);
    EXPECT_EQ(model->sounds.ignition[0]->sound, &start);
    EXPECT_EQ(model->sounds.ignition[1]->sound, &start);

    // Handles already set stay; only the empty ones take the defaults.
    AutoData other;
    other.sounds.sounds[1] = &own;
    other.sounds.ignition.Append(new IgnitionSound{3, &own});
    other.sounds.ignition.Append(new IgnitionSound{5, nullptr});
    other.ApplyDefaultSounds(DefaultSounds);
    EXPECT_EQ(other.sounds.sounds[0], &false2);
    EXPECT_EQ(other.sounds.sounds[1], &own);
    EXPECT_EQ(other.sounds.sounds[2], &start);
    EXPECT_EQ(other.sounds.ignition[0]->sound, &own);
    // The second ignition entry was null, so it takes the start sound; the first keeps its own.
    EXPECT_EQ(other.sounds.ignition[1]->sound, &start);
}

TEST_F(AutoDataTest, UnknownPartNumberIsFatal)
{
    AutoData* model = Load(FullModel());
    // No part 77 exists: the lookup returns null and reports a fatal message naming the number.
    EXPECT_EQ(model->FindPartData(77), nullptr);
    EXPECT_TRUE(HasFatal("Tried to find non-existent PartData with ModelNumber == 77"));
}

TEST_F(AutoDataTest, ARefusedMeshLeavesAnEmptySlotThatEveryWalkPassesOver)
{
    // A mesh record without its counts: the reader has nothing to build, and the slot stays empty.
    const CarDesc car = FullModel();
    TagFileBytes broken;
    broken.Begin(CarTags::CARFILE).Int(CarTags::VERSION, 1).Begin(CarTags::CARDATA);
    broken.Int(CarTags::CD_ID, kCar).String(CarTags::CD_NAME, "Hatch");
    for (const MaterialDesc& material : car.materials)
        AppendMaterial(broken, CarTags::CD_MATERIAL, material);
    // A mesh record with only a name and an index. The reader refuses it, so slot 0 stays null
    // while the door mesh still fills slot 1.
    broken.Begin(CarTags::CD_AUTOMESH).String(CarTags::MESH_NAME, "model").Int(CarTags::MESH_INDEX, 0).End();
    AppendMesh(broken, CarTags::CD_AUTOMESH, Triangle("door", 1, 1, 3));
    for (const PartDesc& part : car.parts)
        AppendPart(broken, CarTags::CD_PARTDATA, part);
    broken.End().End();
    temp_.WriteFile("Data/Cars/car.car", broken.Data());
    LoadRegistry();
    AutoData* model = FindAutoData(kCar, true);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->autoMeshes.Count(), 2u);
    EXPECT_EQ(model->autoMeshes[0], nullptr);
    EXPECT_EQ(model->FindPartData(4)->mesh, model->autoMeshes[1]);
    // The only "model" mesh was refused, so the exact-name search finds nothing.
    EXPECT_EQ(model->FindModelMesh(), nullptr);
    // Each of these walks the mesh slots. With slot 0 null they must pass over it and still
    // finish, including building and painting a car.
    model->HideModelMesh();
    model->MarkMaterials();
    model->PrelightMeshes();
    Auto wreck(kCar);
    wreck.HideAllMeshes();
    wreck.ApplyPaintOnTexture();
    EXPECT_TRUE(wreck.AddPart(4, 1.0f, 0.0f, 99999, false));
}

// The start of a car file built record by record: the root, VERSION and the open CARDATA block with the car's
// number and name.
TagFileBytes CarDataStart()
{
    // CARFILE and CARDATA are left open; every caller closes both with End().End() after adding
    // its records.
    TagFileBytes file;
    file.Begin(CarTags::CARFILE).Int(CarTags::VERSION, 1).Begin(CarTags::CARDATA);
    file.Int(CarTags::CD_ID, kCar).String(CarTags::CD_NAME, "Hatch");
    return file;
}

TEST_F(AutoDataTest, ContainersWrittenWithoutChildrenLeaveTheRecordsAfterThem)
{
    using namespace CarTags;
    TagFileBytes file = CarDataStart();
    // An ignition record and a part record with no children. The load must go on to the records
    // that follow them.
    file.Begin(CD_SOUND_IGNITION).End();
    file.Begin(CD_PARTDATA).End();
    AppendPart(file, CD_PARTDATA, PartOf(1));
    AppendPart(file, CD_PARTDATA, PartOf(2));
    file.Begin(CD_SOUND_IGNITION).Int(IS_PARTID, 2).End();
    file.Int(CD_MINSKILL, 4);
    file.End().End();
    temp_.WriteFile("Data/Cars/car.car", file.Data());
    LoadRegistry();
    ASSERT_EQ(AllAutoData.Count(), 1u);
    // The registry's header pass, before any full load, must also read past the empty records to
    // reach the minimum skill 4.
    EXPECT_EQ(AllAutoData[0]->minSkill, 4) << "the header reads past the empty records too";

    AutoData* model = FindAutoData(kCar, true);
    ASSERT_NE(model, nullptr);
    // The empty part record is a part model of its own with the defaults; the two after it are read whole.
    ASSERT_EQ(model->parts.Count(), 3u);
    EXPECT_EQ(model->parts[0]->id, -1);
    EXPECT_EQ(model->parts[1]->id, 1);
    EXPECT_EQ(model->parts[2]->id, 2);
    EXPECT_STREQ(model->parts[2]->meshName.c_str(), "mesh2");
    // The empty ignition record is an entry without a part number.
    ASSERT_EQ(model->sounds.ignition.Count(), 2u);
    // The empty ignition record becomes an entry with part number 0.
    EXPECT_EQ(model->sounds.ignition[0]->partId, 0);
    EXPECT_EQ(model->sounds.ignition[1]->partId, 2);
    EXPECT_EQ(model->minSkill, 4);
}

TEST_F(AutoDataTest, AnEmptyCarDataBlockGivesAnEmptyModel)
{
    using namespace CarTags;
    // The chunks after the empty block belong to the root, not to the model.
    TagFileBytes file;
    // CARDATA is closed at once, so the ID, name, skill and part written next sit directly under
    // the root.
    file.Begin(CARFILE).Int(VERSION, 1).Begin(CARDATA).End();
    file.Int(CD_ID, kCar).String(CD_NAME, "Stray").Int(CD_MINSKILL, 3);
    AppendPart(file, CD_PARTDATA, PartOf(1));
    file.End();
    temp_.WriteFile("Data/Cars/car.car", file.Data());
    LoadRegistry();
    ASSERT_EQ(AllAutoData.Count(), 1u);
    AutoData* model = AllAutoData[0];
    // Nothing was read into the model: its number is 0, its name empty and its skill 0. So number
    // kCar is not found, and a full load must be requested by number 0.
    EXPECT_EQ(model->id, 0);
    EXPECT_STREQ(model->name.c_str(), "");
    EXPECT_EQ(model->minSkill, 0);
    EXPECT_EQ(FindAutoData(kCar, false), nullptr);
    ASSERT_EQ(FindAutoData(0, true), model);
    EXPECT_TRUE(model->loadedFull);
    EXPECT_EQ(model->id, 0);
    EXPECT_EQ(model->parts.Count(), 0u);
}

TEST_F(AutoDataTest, EmptyContainersWithTheChildrenBitHoldNothing)
{
    using namespace CarTags;
    // An empty ignition record with the bit set, then two part models: the load keeps both.
    TagFileBytes ignition = CarDataStart();
    // A header that claims children but gives a size of 0. The load must not take the part records
    // after it as that record's children.
    ignition.Header(CD_SOUND_IGNITION | TagFileBytes::kChildren, 0);
    AppendPart(ignition, CD_PARTDATA, PartOf(1));
    AppendPart(ignition, CD_PARTDATA, PartOf(2));
    ignition.Int(CD_MINSKILL, 4);
    ignition.End().End();
    temp_.WriteFile("Data/Cars/car.car", ignition.Data());
    LoadRegistry();
    AutoData* model = FindAutoData(kCar, true);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->parts.Count(), 2u);
    EXPECT_EQ(model->parts[1]->id, 2);
    ASSERT_EQ(model->sounds.ignition.Count(), 1u);
    EXPECT_EQ(model->sounds.ignition[0]->partId, 0);
    EXPECT_EQ(model->minSkill, 4);

    // An empty CARDATA block with the bit set: the root's chunks after it are not the model's.
    ResetAutoRegistry();
    TagFileBytes block;
    // The same empty header with the children bit, this time for CARDATA itself.
    block.Begin(CARFILE).Int(VERSION, 1).Header(CARDATA | TagFileBytes::kChildren, 0);
    block.Int(CD_ID, kCar).String(CD_NAME, "Stray").Int(CD_MINSKILL, 3);
    AppendPart(block, CD_PARTDATA, PartOf(1));
    block.End();
    temp_.WriteFile("Data/Cars/car.car", block.Data());
    LoadRegistry();
    ASSERT_EQ(AllAutoData.Count(), 1u);
    EXPECT_EQ(AllAutoData[0]->id, 0);
    EXPECT_EQ(AllAutoData[0]->minSkill, 0);
    ASSERT_EQ(FindAutoData(0, true), AllAutoData[0]);
    EXPECT_EQ(AllAutoData[0]->id, 0);
    EXPECT_STREQ(AllAutoData[0]->name.c_str(), "");
    EXPECT_EQ(AllAutoData[0]->parts.Count(), 0u);
}

// Three part models, the second (or a mesh before them) with one damaged chunk that its loader reads only in
// part: the load goes on from that chunk's end and keeps every record after it.
TEST_F(AutoDataTest, ChunksReadInPartLeaveTheRecordsAfterThem)
{
    using namespace CarTags;
    // Writes one triangle mesh named "mesh2". With `secondCount` a second MESH_NUMPOLYS follows
    // MESH_NUMVERTS, which is the damaged chunk in the first case.
    const auto mesh = [](TagFileBytes& f, bool secondCount) {
        f.Begin(CD_AUTOMESH).Int(MESH_NUMPOLYS, 1).Int(MESH_NUMVERTS, 3);
        if (secondCount)
            f.Int(MESH_NUMPOLYS, 1);
        f.String(MESH_NAME, "mesh2").Int(MESH_INDEX, 0);
        for (int v = 0; v < 3; ++v)
            f.Begin(MESH_VERT).Raw(VERT_LOC, std::vector<uint8_t>(12, 0)).End();
        f.Begin(MESH_POLY).Int(POLY_VERTINDEX1, 0).Int(POLY_VERTINDEX2, 1).Int(POLY_VERTINDEX3, 2).End();
        f.End();
    };
    const struct {
        const char* name;
        bool secondCount;
        std::vector<uint8_t> attach;  // the second part's PD_ATTACHDEP
        std::optional<std::vector<uint8_t>> switches;  // its MMAT_SWITCHPOLYLIST, when it has a multi-material
        // A 4-byte PD_ATTACHDEP {1, 0, 0, 0} reads as 1, and the list ends with -1. Two bytes give
        // no entry, so the list holds only -1. With six bytes the first four give 1 and the extra
        // two are passed over.
        std::vector<int> attachDeps;  // what its attach list then starts with
    } cases[] = {
        {"a second MESH_NUMPOLYS after MESH_NUMVERTS", true, {1, 0, 0, 0}, std::nullopt, {1, -1}},
        {"a 2-byte PD_ATTACHDEP", false, {1, 0}, std::nullopt, {-1}},
        {"a 6-byte PD_ATTACHDEP", false, {1, 0, 0, 0, 9, 9}, std::nullopt, {1, -1}},
        {"a 2-byte MMAT_SWITCHPOLYLIST", false, {1, 0, 0, 0}, std::vector<uint8_t>{3, 0}, {1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAutoRegistry();
        TagFileBytes file = CarDataStart();
        mesh(file, c.secondCount);
        AppendPart(file, CD_PARTDATA, PartOf(1));
        file.Begin(CD_PARTDATA).Int(PD_ID, 2).Raw(PD_ATTACHDEP, c.attach);
        if (c.switches)
            file.Begin(PD_MULTIMAT).Int(MMAT_MATERIALINDEX, 666).Raw(MMAT_SWITCHPOLYLIST, *c.switches).End();
        file.String(PD_MESHNAME, "mesh2").Int(PD_REGION, 3).End();
        AppendPart(file, CD_PARTDATA, PartOf(3));
        file.End().End();
        temp_.WriteFile("Data/Cars/car.car", file.Data());
        LoadRegistry();
        AutoData* model = FindAutoData(kCar, true);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->parts.Count(), 3u);
        ASSERT_EQ(model->autoMeshes.Count(), 1u);
        const PartData* second = model->parts[1];
        EXPECT_EQ(second->mesh, model->autoMeshes[0]);
        EXPECT_EQ(second->region, 3);
        // Compares only the first entries, as many as the case lists.
        EXPECT_EQ(std::vector<int>(second->attachDeps, second->attachDeps + c.attachDeps.size()), c.attachDeps);
        EXPECT_EQ(second->multiMat != nullptr, c.switches.has_value());
        if (second->multiMat) {
            ASSERT_EQ(second->multiMat->materials.Count(), 1u);
            EXPECT_EQ(second->multiMat->switchPolys, std::vector<int32_t>{-1});
        }
        EXPECT_EQ(model->parts[2]->id, 3);
    }
}

// A number chunk cut short inside a record: the value is the bytes the chunk holds, 0 for each missing byte
// (little-endian), and the rest of that record and every record after it load as if the chunk were whole, in
// the full load and in the part-models load alike.
TEST_F(AutoDataTest, ANumberCutShortKeepsTheBytesItHoldsAndEveryRecordAfterIt)
{
    using namespace CarTags;
    using Bytes = std::vector<uint8_t>;
    // Words packs each value as a 32-bit little-endian word, so these are the IEEE bit patterns of
    // the floats named beside them.
    const Bytes one = TagFileBytes::Words({0x3F800000});                             // 1.0
    const Bytes oneTwo = TagFileBytes::Words({0x3F800000, 0x40000000});              // 1.0, 2.0
    const Bytes quarterHalf = TagFileBytes::Words({0x3E800000, 0x3F000000});         // 0.25, 0.5
    const Bytes quarterHalfThree = TagFileBytes::Words({0x3E800000, 0x3F000000, 0x40400000});  // and 3.0
    struct Case {
        const char* name;
        Bytes partId;      // the second part's PD_ID
        Bytes bolt;        // its PD_BOLT, when not empty
        bool multiMat;     // it has a multi-material whose MMAT_MATERIALINDEX is empty
        Bytes colour;      // the material's MAT_COLOR
        Bytes secondLoc;   // the second vertex's VERT_LOC
        bool emptyCount;   // the mesh has no vertices or polygons and an empty MESH_NUMVERTS
        int expectedId;
        std::array<float, 3> expectedBolt;
        std::array<float, 3> expectedColour;
        std::array<float, 3> expectedLoc;
    };
    const Bytes id2 = TagFileBytes::Words({2});
    const Bytes loc = TagFileBytes::Words({0x3F800000, 0, 0});  // 1, 0, 0
    const Case cases[] = {
        {"a 2-byte PD_ID", {0x05, 0x01}, {}, false, quarterHalfThree, loc, false, 0x0105, {}, {0.25f, 0.5f, 3.0f},
         {1, 0, 0}},
        {"an 8-byte PD_BOLT", id2, oneTwo, false, quarterHalfThree, loc, false, 2, {1, 2, 0}, {0.25f, 0.5f, 3.0f},
         {1, 0, 0}},
        {"a 4-byte PD_BOLT", id2, one, false, quarterHalfThree, loc, false, 2, {1, 0, 0}, {0.25f, 0.5f, 3.0f},
         {1, 0, 0}},
        {"a 0-byte MMAT_MATERIALINDEX", id2, {}, true, quarterHalfThree, loc, false, 2, {}, {0.25f, 0.5f, 3.0f},
         {1, 0, 0}},
        {"an 8-byte MAT_COLOR", id2, {}, false, quarterHalf, loc, false, 2, {}, {0.25f, 0.5f, 0}, {1, 0, 0}},
        {"an 8-byte VERT_LOC", id2, {}, false, quarterHalfThree, oneTwo, false, 2, {}, {0.25f, 0.5f, 3.0f},
         {1, 2, 0}},
        {"a 0-byte VERT_LOC", id2, {}, false, quarterHalfThree, {}, false, 2, {}, {0.25f, 0.5f, 3.0f}, {0, 0, 0}},
        {"a 0-byte MESH_NUMVERTS", id2, {}, false, quarterHalfThree, loc, true, 2, {}, {0.25f, 0.5f, 3.0f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAutoRegistry();
        TagFileBytes file = CarDataStart();
        file.Begin(CD_MATERIAL).Raw(MAT_COLOR, c.colour).String(MAT_NAME, "paint").End();
        file.Begin(CD_AUTOMESH);
        if (c.emptyCount) {
            file.Int(MESH_NUMPOLYS, 0).Raw(MESH_NUMVERTS, {}).String(MESH_NAME, "mesh2").Int(MESH_INDEX, 0);
        } else {
            file.Int(MESH_NUMPOLYS, 1).Int(MESH_NUMVERTS, 3).String(MESH_NAME, "mesh2").Int(MESH_INDEX, 0);
            file.Begin(MESH_VERT).Raw(VERT_LOC, Bytes(12, 0)).End();
            // A VERT_NORMAL follows the possibly cut VERT_LOC. The third vertex's y of 1 shows the
            // load picked up again at the right place.
            file.Begin(MESH_VERT).Raw(VERT_LOC, c.secondLoc).Raw(VERT_NORMAL, quarterHalfThree).End();
            file.Begin(MESH_VERT).Raw(VERT_LOC, TagFileBytes::Words({0, 0x3F800000, 0})).End();
            file.Begin(MESH_POLY).Int(POLY_VERTINDEX1, 0).Int(POLY_VERTINDEX2, 1).Int(POLY_VERTINDEX3, 2);
            file.Int(POLY_MATINDEX, 0).End();
        }
        file.End();
        AppendPart(file, CD_PARTDATA, PartOf(1));
        file.Begin(CD_PARTDATA).Raw(PD_ID, c.partId);
        if (!c.bolt.empty())
            file.Raw(PD_BOLT, c.bolt);
        if (c.multiMat)
            file.Begin(PD_MULTIMAT).Raw(MMAT_MATERIALINDEX, {}).Raw(MMAT_SWITCHPOLYLIST, {}).End();
        file.Int(PD_REGION, 3).String(PD_MESHNAME, "mesh2").End();
        AppendPart(file, CD_PARTDATA, PartOf(3));
        file.End().End();
        temp_.WriteFile("Data/Cars/car.car", file.Data());

        // A second, separate load that reads the same file into a stand-alone AutoData by its
        // path. It runs before the registry load, and both results get the same part checks.
        AutoData partModels("Data\\Cars\\car.car");
        LoadPartModels(partModels);
        LoadRegistry();
        AutoData* full = FindAutoData(kCar, true);
        ASSERT_NE(full, nullptr);
        for (const AutoData* model : {static_cast<const AutoData*>(&partModels), static_cast<const AutoData*>(full)}) {
            SCOPED_TRACE(model == full ? "full load" : "part-models load");
            ASSERT_EQ(model->parts.Count(), 3u);
            EXPECT_EQ(model->parts[0]->id, 1);
            EXPECT_EQ(model->parts[2]->id, 3);
            const PartData& second = *model->parts[1];
            EXPECT_EQ(second.id, c.expectedId);
            EXPECT_EQ(second.region, 3);
            EXPECT_STREQ(second.meshName.c_str(), "mesh2");
            ASSERT_EQ(second.bolts.Count(), c.bolt.empty() ? 0u : 1u);
            if (!c.bolt.empty()) {
                EXPECT_EQ(second.bolts[0]->x, c.expectedBolt[0]);
                EXPECT_EQ(second.bolts[0]->y, c.expectedBolt[1]);
                EXPECT_EQ(second.bolts[0]->z, c.expectedBolt[2]);
            }
            ASSERT_EQ(second.multiMat != nullptr, c.multiMat);
            if (c.multiMat) {
                ASSERT_EQ(second.multiMat->materials.Count(), 1u);
                EXPECT_EQ(second.multiMat->switchPolys, std::vector<int32_t>{-1});
            }
        }
        // Mesh and material checks use only the full load.
        ASSERT_EQ(full->autoMeshes.Count(), 1u);
        const Geometry& geometry = *full->autoMeshes[0]->geometry;
        EXPECT_EQ(full->parts[1]->mesh, full->autoMeshes[0]);
        // A mesh whose vertex count is empty loads with no vertices and no polygons, and is still
        // linked to part 2.
        if (c.emptyCount) {
            EXPECT_EQ(geometry.vertexCount, 0);
            EXPECT_EQ(geometry.polygonCount, 0);
            continue;
        }
        ASSERT_EQ(geometry.vertexCount, 3);
        const Vector3& position = geometry.vertices[1].position;
        EXPECT_EQ(position.x, c.expectedLoc[0]);
        EXPECT_EQ(position.y, c.expectedLoc[1]);
        EXPECT_EQ(position.z, c.expectedLoc[2]);
        EXPECT_EQ(geometry.vertices[2].position.y, 1.0f) << "the vertex after the cut one";
        const Material* material = geometry.polygons[0].material;
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->name.c_str(), "paint");
        EXPECT_EQ(material->colour.x, c.expectedColour[0]);
        EXPECT_EQ(material->colour.y, c.expectedColour[1]);
        EXPECT_EQ(material->colour.z, c.expectedColour[2]);
        if (c.multiMat) {
            EXPECT_EQ(full->parts[1]->multiMat->materials[0], material) << "index 0: the car's first material";
        }
    }
}

TEST_F(AutoDataTest, ARefusedTextureKeepsItsNumber)
{
    using namespace CarTags;
    TagFileBytes file = CarDataStart();
    // Texture 0 has no bitmap: nothing can be built from it.
    file.Begin(CD_TEXTURE).String(TEX_NAME, "broken.bmp").Int(TEX_FLAGS, 1).End();
    AppendTexture(file, CD_TEXTURE, {"good.bmp", 1, {2, 2, 24, {}}});
    AppendTexture(file, CD_TEXTURE, {"other.bmp", 1, {2, 2, 24, {}}});
    AppendMaterial(file, CD_MATERIAL, {"asks for texture 1", {1, 1, 1}, 2, 0, 1});
    AppendMesh(file, CD_AUTOMESH, Triangle("panel", 0, 0));
    file.End().End();
    temp_.WriteFile("Data/Cars/car.car", file.Data());
    LoadRegistry();
    AutoData* model = FindAutoData(kCar, true);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->textures.Count(), 3u);
    EXPECT_EQ(model->textures[0], nullptr);
    EXPECT_STREQ(model->textures[1]->name.c_str(), "good.bmp");
    const Material* material = model->autoMeshes[0]->geometry->polygons[0].material;
    ASSERT_NE(material, nullptr);
    // The material asks for texture 1. It gets "good.bmp" because the refused texture still holds
    // slot 0.
    ASSERT_NE(material->texture1, nullptr);
    EXPECT_STREQ(material->texture1->name.c_str(), "good.bmp");

    // A car of the model registers the textures there are, after its own.
    Auto car(kCar);
    EXPECT_EQ(car.textures.Count(), 3);
    EXPECT_NE(car.textures.Find("good.bmp"), nullptr);
    EXPECT_NE(car.textures.Find("other.bmp"), nullptr);
}

TEST_F(AutoDataTest, DamagedFilesLoadWithoutACrash)
{
    const std::vector<uint8_t> whole = CarFile(FullModel());
    // The file is cut at a fifth, at half and three bytes short of its end. Each cut load must
    // finish. If the model is found at all, it must be marked as fully loaded and its meshes must
    // be searchable.
    for (size_t cut : {whole.size() / 5, whole.size() / 2, whole.size() - 3}) {
        SCOPED_TRACE(cut);
        ResetAutoRegistry();
        // The cast to a signed long is for the iterator offset.
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(cut));
        temp_.WriteFile("Data/Cars/car.car", bytes);
        LoadRegistry();
        if (AutoData* model = FindAutoData(kCar, true)) {
            EXPECT_TRUE(model->loadedFull);
            model->FindModelMesh();
        }
    }
}

}  // namespace
