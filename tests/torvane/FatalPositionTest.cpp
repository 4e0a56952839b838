/*
 * Runs the torvane binary on a scratch copy of the examples after damaging it in one chosen way,
 * and checks where the fatal message says the failure was found. Each case writes, cuts or removes
 * one input, then expects exit code 1. The position is parsed from the last log line and looked up
 * in the source tree. That line must contain a fragment of the reporting code, and the set of
 * positions seen so far rejects any position two cases share.
 */
#include "support/FileBytes.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The source tree supplies both the example inputs that get copied and the source files whose
// lines are checked.
const fs::path kSource = fs::path(QR_SOURCE_DIR);

// A scratch copy of the examples folder.
class ExamplesCopy {
public:
    // Each copy is independent, so one case's damage never reaches the next.
    ExamplesCopy() { fs::copy(kSource / "examples", folder.Path(), fs::copy_options::recursive); }

    ProgramRun Run(const std::string& argument) const
    {
        return RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {argument}, "Torvane.log");
    }
    // Paths are relative to Data, e.g. At("Cars/Cobra/Cobra.spec") is
    // <copy>/Data/Cars/Cobra/Cobra.spec.
    fs::path At(const std::string& relative) const { return folder.Path() / "Data" / relative; }

    TempFolder folder;
};

// The source file and line a fatal line names: "FATAL ERROR: (<file>:<line>) <text>", the file below the source
// folder (a build that compiles through relative paths names it from the build folder: "../../src/...").
std::pair<std::string, int> PositionOf(const std::string& line)
{
    const std::string prefix = "FATAL ERROR: (";
    // Any line not in the fatal form gives {"", 0}, which fails the file comparison in the test.
    if (line.rfind(prefix, 0) != 0)
        return {"", 0};
    const size_t close = line.find(") ", prefix.size());
    // The last ':' before ") " separates file from line. Requiring it past the prefix rejects the
    // colon inside "FATAL ERROR: (" itself.
    const size_t colon = line.rfind(':', close);
    if (close == std::string::npos || colon == std::string::npos || colon < prefix.size())
        return {"", 0};
    std::string file = line.substr(prefix.size(), colon - prefix.size());
    // Trace: "FATAL ERROR: (../../src/torvane/DevAuto.cpp:42) ..." gives file
    // "../../src/torvane/DevAuto.cpp". Two strips leave "src/torvane/DevAuto.cpp", and the line is
    // 42.
    while (file.rfind("../", 0) == 0 || file.rfind("./", 0) == 0)
        file.erase(0, file.find('/') + 1);
    return {file, std::stoi(line.substr(colon + 1, close - colon - 1))};
}

// Line number (from 1) of a source file below the source folder; empty past its end.
std::string SourceLine(const std::string& file, int number)
{
    // Each call rereads the whole file and counts lines from 1.
    std::istringstream text(ReadFileText(kSource / file));
    std::string line;
    for (int n = 1; std::getline(text, line); ++n) {
        if (n == number)
            return line;
    }
    // An empty result makes the caller's find fail, so a line number past the end is reported with
    // file and line.
    return "";
}

// Every fatal message names the place in the code that found the failure: that line of that file holds the
// code that reports it, and no two failures share a place.
TEST(FatalPositionTest, FatalLinesNameWhereTheFailureWasFound)
{
    const std::string spec = ReadFileText(kSource / "examples/Data/Cars/Cobra/Cobra.spec");
    const std::string starter = ReadFileText(kSource / "examples/Data/Jobs/Jobs/Starter.job");
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        const char* argument;
        std::function<void(const ExamplesCopy&)> damage;
        const char* file;
        const char* onLine;
    };
    // Each factory captures its text or path by value, so every case's lambda carries its own
    // damaged content.
    const auto withSpec = [](std::string text) {
        return [text](const ExamplesCopy& c) { WriteFileText(c.At("Cars/Cobra/Cobra.spec"), text); };
    };
    const auto withStarterJob = [](std::string text) {
        return [text](const ExamplesCopy& c) { WriteFileText(c.At("Jobs/Jobs/Starter.job"), text); };
    };
    const auto without = [](std::string file) {
        return [file](const ExamplesCopy& c) { fs::remove(c.At(file)); };
    };
    const Case cases[] = {
        {"missing spec", "Cobra", without("Cars/Cobra/Cobra.spec"), "src/torvane/DevAuto.cpp",
         "Couldn't open spec file"},
        {"17 attach items", "Cobra", withSpec(spec + "AttachDep: 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\n"),
         "src/torvane/CarSpec.cpp", "refusals_.push_back"},
        {"unknown dependency", "Cobra", withSpec(spec + "AttachDep: 0999\n"), "src/torvane/DevAutoChecks.cpp",
         "Fatal("},
        {"cut scene", "Cobra",
         [](const ExamplesCopy& c) {
             const fs::path scene = c.At("Cars/Cobra/Cobra.3ds");
             // Halving the scene's size leaves a truncated scene file.
             fs::resize_file(scene, fs::file_size(scene) / 2);
         },
         "src/torvane/DevAutoMeshes.cpp", "error loading mesh"},
        {"attach cycle", "Cobra", withSpec(replaced(spec, "Special: block", "AttachDep: 0102\nSpecial: block")),
         "src/torvane/DevAutoChecks.cpp", "attach dependency cycle"},
        {"missing decal text", "Stickers.dpk", without("Decals/Stickers/Stickers.txt"), "src/torvane/DecalPack.cpp",
         "Couldn't open decaldata file"},
        {"missing decal image", "Stickers.dpk", without("Decals/Stickers/star.bmp"), "src/game/Resourcer.cpp",
         "Error loading bitmap resource"},
        {"block cut by the end of the text", "Jobs.jpk",
         withStarterJob(starter.substr(0, starter.find("Image: nag.png"))), "src/torvane/JobText.cpp",
         "RefuseCutBlock(block"},
        {"picture outside the data folder", "Jobs.jpk",
         withStarterJob(replaced(starter, "Image: nag.png", "Image: ..\\..\\..\\nag.png")), "src/torvane/JobText.cpp",
         "Refuse("},
    };
    // Positions already seen; a repeat means two failures are reported from one place.
    std::set<std::pair<std::string, int>> places;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExamplesCopy copy;
        c.damage(copy);
        const ProgramRun run = copy.Run(c.argument);
        EXPECT_EQ(run.exitCode, 1);
        // Only the last log line is examined, since the fatal line ends the run.
        const auto [file, line] = PositionOf(LastLogLine(run.log));
        EXPECT_EQ(file, c.file) << run.log;
        EXPECT_NE(SourceLine(file, line).find(c.onLine), std::string::npos) << file << ":" << line;
        // insert().second is false when an earlier case already named this file and line.
        EXPECT_TRUE(places.insert({file, line}).second) << "the place of an earlier failure: " << file << ":" << line;
    }
}

}  // namespace
