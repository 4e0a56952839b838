#include "platform/FileReplace.h"

#include "platform/FileSearch.h"
#include "platform/HostPath.h"
#include "platform/StagedFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::span<const uint8_t> BytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class FileReplaceTest : public ::testing::Test {
protected:
    std::string Text(const std::string& windowsRelative) const { return folder.Path().string() + "\\" + windowsRelative; }

    // Writes text whole under file's temporary name for Data\Cars\<name> and stages it there.
    void Stage(ReplacingFile& file, const std::string& name, std::string_view text) const
    {
        ASSERT_TRUE(file.Open(Text("Data\\Cars\\" + name)));
        ASSERT_TRUE(file.Write(BytesOf(text)));
        ASSERT_TRUE(file.Stage());
    }

    TempFolder folder;
};

TEST_F(FileReplaceTest, CreatesANewFileAndLeavesNoTemporary)
{
    folder.MakeFolder("Data/Cars");
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(Text("data\\CARS\\Cobra.car"), BytesOf("new car"), &error)) << error;
    EXPECT_EQ(folder.ReadFile("Data/Cars/Cobra.car"), "new car");
    EXPECT_EQ(NamesIn(folder.Path() / "Data/Cars"), std::set<std::string>{"Cobra.car"});
}

TEST_F(FileReplaceTest, ReplacesACaseVariantAndKeepsItsPermissions)
{
    const fs::path existing = folder.WriteFile("Out/report.txt", "old and longer contents");
    ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);

    ASSERT_TRUE(WriteFileReplacing(Text("Out\\REPORT.TXT"), BytesOf("new")));
    EXPECT_EQ(folder.ReadFile("Out/report.txt"), "new");
    EXPECT_EQ(NamesIn(folder.Path() / "Out"), std::set<std::string>{"report.txt"});
    struct stat status {};
    ASSERT_EQ(::stat(existing.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(FileReplaceTest, ReportsAFileThatCannotBeCreated)
{
    struct Case {
        const char* name;
        const char* text;
    };
    folder.MakeFolder("Data/Decals/P.dpk");
    const Case cases[] = {
        {"missing middle folder", "Data\\Missing\\P.dpk"},
        {"target is a folder", "Data\\Decals\\p.DPK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(WriteFileReplacing(Text(c.text), BytesOf("pack"), &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(fs::exists(folder.Path() / "Data/Missing"));
    EXPECT_EQ(NamesIn(folder.Path() / "Data/Decals"), std::set<std::string>{"P.dpk"});
    EXPECT_TRUE(fs::is_directory(folder.Path() / "Data/Decals/P.dpk"));
}

TEST_F(FileReplaceTest, UncommittedFileLeavesTheTargetWhole)
{
    folder.WriteFile("Data/Jobs/Pack.jpk", "previous pack");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(Text("Data\\Jobs\\Pack.jpk"))) << file.Error();
        ASSERT_TRUE(file.Write(BytesOf("half of a new")));
        EXPECT_EQ(NamesIn(folder.Path() / "Data/Jobs").size(), 2u);
    }
    EXPECT_EQ(folder.ReadFile("Data/Jobs/Pack.jpk"), "previous pack");
    EXPECT_EQ(NamesIn(folder.Path() / "Data/Jobs"), std::set<std::string>{"Pack.jpk"});
}

TEST_F(FileReplaceTest, WritesInPiecesAndRefusesUseAfterCommit)
{
    folder.MakeFolder("Data");
    ReplacingFile file;
    ASSERT_TRUE(file.Open(Text("Data\\a.bin")));
    ASSERT_TRUE(file.Write(BytesOf("ab")));
    ASSERT_TRUE(file.Write(BytesOf("")));
    ASSERT_TRUE(file.Write(BytesOf("cd")));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(folder.ReadFile("Data/a.bin"), "abcd");

    EXPECT_FALSE(file.Write(BytesOf("ef")));
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(file.Error().empty());
    EXPECT_EQ(folder.ReadFile("Data/a.bin"), "abcd");
}

TEST_F(FileReplaceTest, MendsBytesAlreadyWrittenAndNoneBeyond)
{
    folder.MakeFolder("Data");
    ReplacingFile file;
    ASSERT_TRUE(file.Open(Text("Data\\a.bin")));
    ASSERT_TRUE(file.Write(BytesOf("abcdef")));
    ASSERT_TRUE(file.WriteAt(1, BytesOf("XY")));
    ASSERT_TRUE(file.WriteAt(4, BytesOf("ef")));
    EXPECT_FALSE(file.WriteAt(5, BytesOf("gh")));
    EXPECT_FALSE(file.WriteAt(7, BytesOf("")));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(folder.ReadFile("Data/a.bin"), "aXYdef");
}

// What this process reads at a path: the file that path resolves to.
std::string ReadThroughHostPath(const std::string& windowsPath)
{
    const std::optional<fs::path> host = ResolveHostPath(windowsPath);
    if (!host)
        return "(none)";
    std::ifstream in(*host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FileReplaceTest, AStagedFileIsReadAtItsTargetUntilCommittedOrDropped)
{
    folder.WriteFile("Data/Cars/Old.car", "old car");
    const std::string pattern = Text("Data\\Cars\\*.car");
    ReplacingFile replacing;
    Stage(replacing, "Old.car", "new car");
    {
        ReplacingFile fresh;
        Stage(fresh, "Fresh.car", "fresh car");

        // This process finds both new files at their targets, each listed once; the folder keeps the old file.
        EXPECT_EQ(ReadThroughHostPath(Text("Data\\Cars\\Old.car")), "new car");
        EXPECT_EQ(ReadThroughHostPath(Text("data\\cars\\Fresh.car")), "fresh car");
        EXPECT_EQ(FindFiles(pattern), (std::vector<std::string>{"Fresh.car", "Old.car"}));
        EXPECT_EQ(folder.ReadFile("Data/Cars/Old.car"), "old car");
        EXPECT_FALSE(fs::exists(folder.Path() / "Data/Cars/Fresh.car"));
    }
    // The dropped file is gone, temporary and all.
    EXPECT_EQ(ReadThroughHostPath(Text("Data\\Cars\\Fresh.car")), "(none)");
    EXPECT_EQ(FindFiles(pattern), std::vector<std::string>{"Old.car"});
    EXPECT_EQ(NamesIn(folder.Path() / "Data/Cars").size(), 2u);

    ASSERT_TRUE(replacing.Commit()) << replacing.Error();
    EXPECT_EQ(folder.ReadFile("Data/Cars/Old.car"), "new car");
    EXPECT_EQ(ResolveHostPath(Text("Data\\Cars\\Old.car")), folder.Path() / "Data/Cars/Old.car");
    EXPECT_EQ(NamesIn(folder.Path() / "Data/Cars"), std::set<std::string>{"Old.car"});
}

TEST_F(FileReplaceTest, RemovingStagedFilesLeavesTheOldFilesAndNoTemporary)
{
    folder.WriteFile("Data/Cars/Old.car", "old car");
    ReplacingFile replacing;
    Stage(replacing, "Old.car", "new car");
    ReplacingFile fresh;
    Stage(fresh, "Fresh.car", "fresh car");

    RemoveStagedFiles();
    EXPECT_FALSE(AnyFileStaged());
    EXPECT_EQ(NamesIn(folder.Path() / "Data/Cars"), std::set<std::string>{"Old.car"});
    EXPECT_EQ(ReadThroughHostPath(Text("Data\\Cars\\Old.car")), "old car");
    EXPECT_EQ(FindFiles(Text("Data\\Cars\\*.car")), std::vector<std::string>{"Old.car"});
}

}  // namespace
