// Each of the torvane binary's outputs survives a power loss once the build reports success: the new file is
// synced, renamed over the old one, and then its folder is synced, so the new entry is on disk too. What the
// binary syncs is recorded by a library put into it with LD_PRELOAD.

#include "support/FileBytes.h"
#include "support/Preloading.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(QR_SOURCE_DIR) / "examples";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(DurableOutputBinaryTest, EachBuildSyncsItsOutputsFolderAfterTheRename)
{
    SKIP_WHERE_NOTHING_CAN_BE_PRELOADED();
    const TempFolder folder;
    fs::copy(kExamples, folder.Path(), fs::copy_options::recursive);
    const fs::path data = fs::canonical(folder.Path() / "Data");
    struct Case {
        const char* argument;
        fs::path output;
    };
    // The jobs pack reads the car file the first build writes.
    const Case cases[] = {
        {"Cobra", data / "Cars/Cobra.car"},
        {"Stickers.dpk", data / "Decals/Stickers.dpk"},
        {"Jobs.jpk", data / "Jobs/Jobs.jpk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const TempFolder records;
        const fs::path record = records.Path() / "syncs";
        ProgramSettings settings;
        settings.environment = {{"LD_PRELOAD", QR_SYNC_RECORDER}, {"QUORREL_SYNC_RECORD", record.string()}};
        const ProgramRun run = RunProgramIn(QR_TORVANE_BINARY, folder.Path(), {c.argument}, "Torvane.log", settings);
        ASSERT_EQ(run.exitCode, 0) << run.log;

        // The new file under its temporary name beside the output, then the output's folder.
        const std::vector<std::string> syncs = Lines(ReadFileText(record));
        ASSERT_GE(syncs.size(), 2u) << ReadFileText(record);
        const fs::path file = syncs[syncs.size() - 2];
        EXPECT_EQ(file.parent_path(), c.output.parent_path());
        std::string temporaryPrefix(1, '.');
        temporaryPrefix += c.output.filename().string();
        temporaryPrefix += '.';
        EXPECT_EQ(file.filename().string().rfind(temporaryPrefix, 0), 0u) << file;
        EXPECT_EQ(syncs.back(), c.output.parent_path().string());
    }
}

}  // namespace
