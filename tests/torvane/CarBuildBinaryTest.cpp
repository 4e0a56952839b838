#include "engine/Mesh.h"
#include "foundation/Debug.h"
#include "game/AutoData.h"
#include "game/PartData.h"
#include "support/ChunkOutline.h"
#include "support/FileBytes.h"
#include "support/ProgramRun.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";
const fs::path kOutline = fs::path(QR_SOURCE_DIR) / "tests/data/car/Cobra.outline";

// The whole log of the sample car's build: the steps of the mesh build in order with their items (the scene's
// meshes come newest first, so the file's last mesh is listed first), the dependency check reading the new file
// back, and the closing text without a line feed.
const char* const kCobraLog =
    "Making Car file: Data\\Cars\\Cobra.car\n"
    "Loading Meshes from \"Data\\Cars\\Cobra\\Cobra.3ds\"\n"
    "Finding Auto center and compiling temp array of all scene meshes..\n"
    "Finding bolt locations..\n"
    "Logging referrenced textures..\n"
    "  Data\\Cars\\Cobra\\METAL.BMP\n"
    "Creating specular versions of body meshes..\n"
    "  $bonnet\n"
    "Building MultiMats lists..\n"
    "  ^wheel_fl\n"
    "  $bonnet\n"
    "  #starter\n"
    "  #block\n"
    "Removing PaintOn textures from MultiMats list..\n"
    "Assigning Meshes to PartDatas..\n"
    "Engine block -- #block\n"
    "Starter motor -- #starter\n"
    "Bonnet -- $bonnet\n"
    "Front wheel -- ^wheel_fl\n"
    "Initing all AutoData..\n"
    "AutoData created: \"Data\\Cars\\Cobra.car\"\n"
    "..Done\n"
    "AutoData for \"Cobra\" loading full..\n"
    "..Done\n"
    "Finished successfully.. Possibly.0";

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A scratch copy of the examples folder.
class CobraCopy {
public:
    CobraCopy() { fs::copy(kExamples, folder.Path(), fs::copy_options::recursive); }

    fs::path Car() const { return folder.Path() / "Data/Cars/Cobra.car"; }
    fs::path InCar(const char* file) const { return folder.Path() / "Data/Cars/Cobra" / file; }
    ProgramRun Build() const { return RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {"Cobra"}, "Torvane.log"); }

    TempFolder folder;
};

TEST(CarBuildBinaryTest, SampleCarBuildsAndReadsBack)
{
    const CobraCopy copy;
    const ProgramRun run = copy.Build();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.log, kCobraLog);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error, "");

    const std::string car = ReadFileText(copy.Car());
    EXPECT_EQ(ChunkOutline(Bytes(car)), ReadFileText(kOutline));

    // A second run writes the same bytes.
    EXPECT_EQ(copy.Build().exitCode, 0);
    EXPECT_EQ(ReadFileText(copy.Car()), car);

    // The game model reads it back with every part on its mesh.
    DebugInit([](int, const char*) {});
    {
        const ScopedWorkingFolder inCopy(copy.folder.Path());
        AutoData model("Data\\Cars\\Cobra.car");
        model.LoadFull();
        EXPECT_EQ(model.id, 7);
        EXPECT_STREQ(model.name.c_str(), "Cobra");
        ASSERT_EQ(model.parts.Count(), 4u);
        for (unsigned i = 0; i < model.parts.Count(); ++i) {
            SCOPED_TRACE(model.parts[i]->name.c_str());
            ASSERT_NE(model.parts[i]->mesh, nullptr);
            EXPECT_STREQ(model.parts[i]->mesh->name.c_str(), model.parts[i]->meshName.c_str());
        }
        EXPECT_EQ(model.autoMeshes.Count(), 4u);
        EXPECT_EQ(model.textures.Count(), 1u);
    }
    DebugShutdown();
}

TEST(CarBuildBinaryTest, FailuresEndWithTheirMessageAndKeepTheEarlierCarFile)
{
    const std::string spec = ReadFileText(kExamples / "Data/Cars/Cobra/Cobra.spec");
    const std::string items17 = "AttachDep: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17\n";
    struct Case {
        const char* name;
        std::function<void(const CobraCopy&)> damage;
        std::string lastLine;
        bool carWritten;
    };
    const Case cases[] = {
        {"missing spec", [](const CobraCopy& c) { fs::remove(c.InCar("Cobra.spec")); },
         "FATAL ERROR: (position) Couldn't open spec file: Data\\Cars\\Cobra\\Cobra.spec", false},
        {"17 attach items", [&](const CobraCopy& c) { WriteFileText(c.InCar("Cobra.spec"), spec + items17); },
         "FATAL ERROR: (position) More than 16 attach dependencies for part: 301 \"Front wheel\"", false},
        {"missing texture", [](const CobraCopy& c) { fs::remove(c.InCar("metal.bmp")); },
         "KOVA: File \"Data\\Cars\\Cobra\\METAL.BMP\" not found.", false},
        {"cut scene",
         [](const CobraCopy& c) { fs::resize_file(c.InCar("Cobra.3ds"), fs::file_size(c.InCar("Cobra.3ds")) / 2); },
         "FATAL ERROR: (position) error loading mesh: Data\\Cars\\Cobra\\Cobra.3ds", false},
        {"sound outside the data folder",
         [&](const CobraCopy& c) { WriteFileText(c.InCar("Cobra.spec"), spec + "IgSound: \"..\\..\\..\\secret.wav\"\n"); },
         "FATAL ERROR: (position) File outside the data folder: Data\\Cars\\Cobra\\..\\..\\..\\secret.wav", false},
        {"attach cycle",
         [&](const CobraCopy& c) { WriteFileText(c.InCar("Cobra.spec"), Replaced(spec, "Special: block", "AttachDep: 0102\nSpecial: block")); },
         "FATAL ERROR: (position) Dependency error: attach dependency cycle: \"Engine block\" <101> -> "
         "\"Starter motor\" <102> -> \"Engine block\" <101>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CobraCopy copy;
        WriteFileText(copy.Car(), "earlier car file");
        c.damage(copy);
        const ProgramRun run = copy.Build();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)), c.lastLine);
        if (c.carWritten)
            EXPECT_NE(ReadFileText(copy.Car()), "earlier car file");
        else
            EXPECT_EQ(ReadFileText(copy.Car()), "earlier car file");
    }
}

TEST(CarBuildBinaryTest, AnOutputThatCannotBeWrittenIsFatal)
{
    const CobraCopy copy;
    // A folder stands where the car file goes: the new file cannot take its place, and it stays as it was.
    fs::create_directory(copy.Car());
    WriteFileText(copy.Car() / "keep", "kept");
    const ProgramRun run = copy.Build();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)).rfind(
                  "FATAL ERROR: (position) Couldn't write file: Data\\Cars\\Cobra.car (", 0),
              0u)
        << run.log;
    EXPECT_EQ(ReadFileText(copy.Car() / "keep"), "kept");
}

}  // namespace
