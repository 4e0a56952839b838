#include "engine/Mesh.h"
#include "foundation/Debug.h"
#include "game/AutoData.h"
#include "game/PartData.h"
#include "support/ChunkOutline.h"
#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/Preloading.h"
#include "support/ProgramRun.h"
#include "support/ReplacedText.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    ProgramRun Build(const std::string& car = "Cobra") const
    {
        return RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {car}, "Torvane.log");
    }
    // The names in the cars folder, sorted.
    std::vector<std::string> CarsFolder() const { return FolderNames(folder.Path() / "Data/Cars"); }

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

// The sample's text in the shapes a text editor leaves it in: line ends LF or CR LF, blank lines after the last
// statement, no line end after the last line; each in the long form and in the compressed form, where a part's
// five record statements share one line. Every shape builds the same car file.
TEST(CarBuildBinaryTest, EveryLineEndingOfTheSampleBuildsTheSameCarFile)
{
    const CobraCopy reference;
    ASSERT_EQ(reference.Build().exitCode, 0);
    const std::string car = ReadFileText(reference.Car());

    // The sample as lines, without their line ends.
    const std::string sample = ReadFileText(kExamples / "Data/Cars/Cobra/Cobra.spec");
    std::vector<std::string> lines;
    for (size_t start = 0; start < sample.size();) {
        const size_t end = sample.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "the sample ends in CR LF";
        lines.push_back(sample.substr(start, end - start));
        start = end + 2;
    }
    // The compressed form: "Part#:" and the four statements after it, joined by " / ".
    std::vector<std::string> compressed;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("Part#:")) {
            ASSERT_LE(i + 4, lines.size() - 1);
            ASSERT_TRUE(lines[i + 4].starts_with("CostRange:"));
            compressed.push_back(lines[i] + " / " + lines[i + 1] + " / " + lines[i + 2] + " / " + lines[i + 3] +
                                 " / " + lines[i + 4]);
            i += 4;
        } else {
            compressed.push_back(lines[i]);
        }
    }
    // The last line of each form is a part's record; in the compressed form, the whole of it.
    ASSERT_TRUE(compressed.back().starts_with("Part#: 0301 / Name: \"Front wheel\""));

    const auto joined = [](const std::vector<std::string>& text, const std::string& end, bool lastEnd) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
            out += text[i] + (i + 1 < text.size() || lastEnd ? end : "");
        return out;
    };
    for (const auto& [form, text] : {std::pair("long", lines), std::pair("compressed", compressed)}) {
        const struct {
            const char* name;
            std::string spec;
        } variants[] = {
            {"CR LF", joined(text, "\r\n", true)},
            {"LF only", joined(text, "\n", true)},
            {"CR LF, trailing blank lines", joined(text, "\r\n", true) + "\r\n\r\n"},
            {"LF, trailing blank lines", joined(text, "\n", true) + "\n\n"},
            {"CR LF, no last line end", joined(text, "\r\n", false)},
            {"LF, no last line end", joined(text, "\n", false)},
        };
        for (const auto& variant : variants) {
            SCOPED_TRACE(std::string(form) + ", " + variant.name);
            const CobraCopy copy;
            WriteFileText(copy.InCar("Cobra.spec"), variant.spec);
            const ProgramRun run = copy.Build();
            EXPECT_EQ(run.exitCode, 0) << LastLogLine(run.log);
            EXPECT_EQ(run.log, kCobraLog);
            EXPECT_TRUE(ReadFileText(copy.Car()) == car) << "the car file differs";
        }
    }
}

TEST(CarBuildBinaryTest, FailuresEndWithTheirMessageAndKeepTheEarlierCarFile)
{
    const std::string spec = ReadFileText(kExamples / "Data/Cars/Cobra/Cobra.spec");
    const std::string items17 = "AttachDep: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17\n";
    struct Case {
        const char* name;
        std::function<void(const CobraCopy&)> damage;
        std::string lastLine;
    };
    const Case cases[] = {
        {"missing spec", [](const CobraCopy& c) { fs::remove(c.InCar("Cobra.spec")); },
         "FATAL ERROR: (position) Couldn't open spec file: Data\\Cars\\Cobra\\Cobra.spec"},
        {"17 attach items", [&](const CobraCopy& c) { WriteFileText(c.InCar("Cobra.spec"), spec + items17); },
         "FATAL ERROR: (position) More than 16 attach dependencies for part: 301 \"Front wheel\""},
        {"missing texture", [](const CobraCopy& c) { fs::remove(c.InCar("metal.bmp")); },
         "KOVA: File \"Data\\Cars\\Cobra\\METAL.BMP\" not found."},
        {"cut scene",
         [](const CobraCopy& c) { fs::resize_file(c.InCar("Cobra.3ds"), fs::file_size(c.InCar("Cobra.3ds")) / 2); },
         "FATAL ERROR: (position) error loading mesh: Data\\Cars\\Cobra\\Cobra.3ds"},
        {"sound outside the data folder",
         [&](const CobraCopy& c) { WriteFileText(c.InCar("Cobra.spec"), spec + "IgSound: \"..\\..\\..\\secret.wav\"\n"); },
         "FATAL ERROR: (position) File outside the data folder: Data\\Cars\\Cobra\\..\\..\\..\\secret.wav"},
        {"attach cycle",
         [&](const CobraCopy& c) { WriteFileText(c.InCar("Cobra.spec"), Replaced(spec, "Special: block", "AttachDep: 0102\nSpecial: block")); },
         "FATAL ERROR: (position) Dependency error: attach dependency cycle: \"Engine block\" <101> -> "
         "\"Starter motor\" <102> -> \"Engine block\" <101>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CobraCopy copy;
        WriteFileText(copy.Car(), "earlier car file");
        c.damage(copy);
        const ProgramRun run = copy.Build();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)), c.lastLine);
        EXPECT_EQ(ReadFileText(copy.Car()), "earlier car file");
    }
}

// Each refusal comes after a good build: the car file that build wrote stays byte for byte, and the cars folder
// holds what it held (no new car file, no temporary file). The dependency ids are checked before any mesh loads.
TEST(CarBuildBinaryTest, RefusedBuildsLeaveTheEarlierCarFileAndNoOtherFile)
{
    const std::string spec = ReadFileText(kExamples / "Data/Cars/Cobra/Cobra.spec");
    struct Case {
        const char* name;
        std::string spec;
        std::string lastLine;
        bool meshesLoaded;
    };
    const Case cases[] = {
        {"unknown attach dependency on the last part", spec + "AttachDep: 0999\n",
         "FATAL ERROR: (position) Unknown attach dependency 999 for part: 301 \"Front wheel\"", false},
        {"unknown attach dependency after a known one", Replaced(spec, "AttachDep: 0101", "AttachDep: 0101, 0999"),
         "FATAL ERROR: (position) Unknown attach dependency 999 for part: 102 \"Starter motor\"", false},
        {"unknown remove dependency", spec + "RemoveDep: 0888\n",
         "FATAL ERROR: (position) Unknown remove dependency 888 for part: 301 \"Front wheel\"", false},
        // Cut after 1,023 characters, the line would give the starter a cost of 5.
        {"a line longer than the reader keeps",
         Replaced(spec, "CostRange: 60, 90", std::string(1011, ' ') + "CostRange: 55, 90"),
         "FATAL ERROR: (position) Line longer than 1023 characters in spec file: Data\\Cars\\Cobra\\Cobra.spec, "
         "line 23",
         false},
        // Cut at the NUL byte, the line would give the bonnet a cost of 15.
        {"a line holding a NUL byte", Replaced(spec, "CostRange: 150, 220", std::string("CostRange: 15\0", 14) + "0, 220"),
         "FATAL ERROR: (position) Line with a NUL byte in spec file: Data\\Cars\\Cobra\\Cobra.spec, line 34", false},
        // Every lookup by id would find the starter: the bonnet could never be attached by its own rules.
        {"two parts of one id", Replaced(spec, "Part#: 0201", "Part#: 0102"),
         "FATAL ERROR: (position) Two parts with one id: \"Starter motor\" <102> and \"Bonnet\" <102>", false},
        // Ids that do not read as numbers leave both parts with the id -1.
        {"two parts whose ids are not numbers", Replaced(Replaced(spec, "Part#: 0201", "Part#: x"), "Part#: 0102", "Part#: y"),
         "FATAL ERROR: (position) Two parts with one id: \"Starter motor\" <-1> and \"Bonnet\" <-1> (a Part# that "
         "is not a number gives the id -1)",
         false},
        {"attach cycle", Replaced(spec, "Special: block", "AttachDep: 0102\nSpecial: block"),
         "FATAL ERROR: (position) Dependency error: attach dependency cycle: \"Engine block\" <101> -> "
         "\"Starter motor\" <102> -> \"Engine block\" <101>",
         true},
        // The starter needs the bonnet, whose set the block has taken when the starter's turn comes.
        {"dependency error",
         Replaced(Replaced(Replaced(spec, "AttachDep: 0101", "AttachDep: 0201"), "Special: block",
                           "MutualExc: 1\nSpecial: block"),
                  "MeshName: \"$bonnet\"", "MeshName: \"$bonnet\"\nMutualExc: 1"),
         "FATAL ERROR: (position) Dependency error: \"Starter motor\" <102> (Attach Dependency couldn't be met: "
         "\"Bonnet\" <201> (Mutual Exclusive conflict: \"Engine block\" <101>))",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CobraCopy copy;
        ASSERT_EQ(copy.Build().exitCode, 0);
        const std::string earlier = ReadFileText(copy.Car());
        const std::vector<std::string> folder = copy.CarsFolder();
        WriteFileText(copy.InCar("Cobra.spec"), c.spec);

        const ProgramRun run = copy.Build();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)), c.lastLine);
        EXPECT_EQ(run.log.find("Loading Meshes") != std::string::npos, c.meshesLoaded);
        EXPECT_TRUE(ReadFileText(copy.Car()) == earlier);
        EXPECT_EQ(copy.CarsFolder(), folder);
    }
}

// A copy of Cobra under another name keeps its car id: its build is refused without leaving a car file, and
// Cobra builds as before.
TEST(CarBuildBinaryTest, ACarIdOfAnotherCarFileLeavesNoCarFileBehind)
{
    const CobraCopy copy;
    ASSERT_EQ(copy.Build().exitCode, 0);
    const std::string cobra = ReadFileText(copy.Car());
    const fs::path copied = copy.folder.Path() / "Data/Cars/Cobra2";
    fs::copy(copy.folder.Path() / "Data/Cars/Cobra", copied);
    fs::rename(copied / "Cobra.spec", copied / "Cobra2.spec");

    const ProgramRun run = copy.Build("Cobra2");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)),
              "FATAL ERROR: (position) Car id 7 is also used by the car file: Data\\Cars\\Cobra.car");
    EXPECT_EQ(copy.CarsFolder(), (std::vector<std::string>{"Cobra", "Cobra.car", "Cobra2"}));

    EXPECT_EQ(copy.Build().exitCode, 0);
    EXPECT_TRUE(ReadFileText(copy.Car()) == cobra);
}

// An earlier car file whose name differs in case is the car's own file: the check reads the new file in its place
// (not as a second car of the same id) and the build writes over it.
TEST(CarBuildBinaryTest, AnEarlierCarFileNamedInAnotherCaseIsReplaced)
{
    const CobraCopy copy;
    ASSERT_EQ(copy.Build().exitCode, 0);
    const std::string cobra = ReadFileText(copy.Car());
    fs::rename(copy.Car(), copy.folder.Path() / "Data/Cars/COBRA.CAR");
    WriteFileText(copy.folder.Path() / "Data/Cars/COBRA.CAR", "earlier car file");

    const ProgramRun run = copy.Build();
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.log, Replaced(kCobraLog, "Data\\Cars\\Cobra.car\"", "Data\\Cars\\COBRA.CAR\""));
    EXPECT_EQ(copy.CarsFolder(), (std::vector<std::string>{"COBRA.CAR", "Cobra"}));
    EXPECT_TRUE(ReadFileText(copy.folder.Path() / "Data/Cars/COBRA.CAR") == cobra);
}

// A folder, or a link to one, stands where the car file goes: the build refuses and the folder stays as it was
// (a link was replaced by a file with the folder's mode before).
TEST(CarBuildBinaryTest, AnOutputThatIsAFolderIsFatal)
{
    for (const bool throughALink : {false, true}) {
        SCOPED_TRACE(throughALink ? "a link to a folder" : "a folder");
        const CobraCopy copy;
        const fs::path folder = throughALink ? copy.folder.Path() / "Data/Elsewhere" : copy.Car();
        fs::create_directory(folder);
        WriteFileText(folder / "keep", "kept");
        if (throughALink)
            fs::create_directory_symlink(folder, copy.Car());
        const ProgramRun run = copy.Build();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)),
                  "FATAL ERROR: (position) Couldn't write file: Data\\Cars\\Cobra.car (cannot replace "
                  "Data/Cars/Cobra.car: it is a folder)")
            << run.log;
        EXPECT_EQ(throughALink, fs::is_symlink(copy.Car()));
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"keep"});
        EXPECT_EQ(ReadFileText(folder / "keep"), "kept");
        EXPECT_EQ(copy.CarsFolder(), (std::vector<std::string>{"Cobra", "Cobra.car"}));
    }
}

// On a file system that keeps no locks the car file cannot be staged, and the refusal says why.
TEST(CarBuildBinaryTest, AFolderThatCannotBeLockedIsFatal)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const CobraCopy copy;
    WriteFileText(copy.Car(), "earlier car file");
    ProgramSettings settings;
    settings.environment = {{"LD_PRELOAD", QR_FOLDER_LOCK_REFUSALS}, {"QUORREL_NO_FOLDER_LOCKS", "1"}};
    const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, copy.folder.Path(), {"Cobra"}, "Torvane.log", settings);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LastLogLine(WithoutSourcePosition(run.log)),
              "FATAL ERROR: (position) Couldn't write file: Data\\Cars\\Cobra.car (cannot lock the folder Data/Cars: "
              "No locks available)")
        << run.log;
    EXPECT_EQ(ReadFileText(copy.Car()), "earlier car file");
    EXPECT_EQ(copy.CarsFolder(), (std::vector<std::string>{"Cobra", "Cobra.car"}));
}

}  // namespace
