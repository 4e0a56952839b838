// The torvane binary beside files that look like its temporary files: a build removes only its own output's
// temporary files whose process is gone from this host; every other file stays, and the temporary files of
// other writers that it leaves are named in the log. Before, a good build deleted every file named "." + output +
// "." + six letters or digits: a user's ".Cobra.car.backup", another program's file being copied in.

#include "support/FileBytes.h"
#include "support/HostAndProcess.h"
#include "support/FolderNames.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";

TEST(TemporaryFilesBinaryTest, ABuildRemovesOnlyItsOutputsTemporaryFilesOfProcessesGone)
{
    const TempFolder folder;
    fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
    struct SampleBuild {
        const char* argument;
        const char* folder;
        const char* output;
    };
    const SampleBuild builds[] = {
        {"Cobra", "Data/Cars", "Cobra.car"},
        {"Stickers.dpk", "Data/Decals", "Stickers.dpk"},
        {"Jobs.jpk", "Data/Jobs", "Jobs.jpk"},
    };
    const std::string host = HostName();
    const std::string running = std::to_string(::getpid());
    for (const SampleBuild& build : builds) {
        SCOPED_TRACE(build.argument);
        const std::string output = build.output;
        const std::string mark = "." + output + ".quorrel-tmp~";
        const std::string gone = mark + host + "~" + std::to_string(EndedProcess()) + "~aZ09xy";
        const std::string live = mark + host + "~" + running + "~aZ09xy";
        const std::string elsewhere = mark + "elsewhere~" + running + "~aZ09xy";
        const std::vector<std::string> others = {"." + output + ".backup", "." + output + ".before",
                                                 "." + output + ".2024v1", "." + output + ".a8ZkQ1", live, elsewhere};
        for (const std::string& name : others)
            WriteFileText(folder.Path() / build.folder / name, "a file of someone else");
        WriteFileText(folder.Path() / build.folder / gone, "left by a run that died");
        std::vector<std::string> expected = FolderNames(folder.Path() / build.folder);
        expected.erase(std::find(expected.begin(), expected.end(), gone));
        if (std::find(expected.begin(), expected.end(), output) == expected.end())
            expected.push_back(output);
        std::sort(expected.begin(), expected.end());

        const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {build.argument}, "Torvane.log");
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(FolderNames(folder.Path() / build.folder), expected);
        for (const std::string& name : others)
            EXPECT_EQ(ReadFileText(folder.Path() / build.folder / name), "a file of someone else") << name;
        const std::string path = std::string(build.folder) + "/";
        EXPECT_NE(run.log.find("Left the temporary file " + path + live + " (made by process " + running
                               + ", which is running)\n"),
                  std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("Left the temporary file " + path + elsewhere + " (made on the host elsewhere)\n"),
                  std::string::npos)
            << run.log;
        EXPECT_EQ(run.log.find(".backup"), std::string::npos) << run.log;
    }
}

}  // namespace
