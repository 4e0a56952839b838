#include "platform/FileReplace.h"

#include "platform/FileSearch.h"
#include "platform/FolderLock.h"
#include "platform/HostPath.h"
#include "platform/TemporaryFiles.h"
#include "support/FileBytes.h"
#include "support/FolderNames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::span<const uint8_t> BytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class FileReplaceTest : public ::testing::Test {
protected:
    std::string Text(const std::string& windowsRelative) const { return folder.Path().string() + "\\" + windowsRelative; }

    // Opens file for Data\Cars\<name> and writes text whole under its temporary name.
    void Stage(ReplacingFile& file, const std::string& name, std::string_view text) const
    {
        ASSERT_TRUE(file.Open(Text("Data\\Cars\\" + name)));
        ASSERT_TRUE(file.Write(BytesOf(text)));
    }

    TempFolder folder;
};

TEST_F(FileReplaceTest, CreatesANewFileAndLeavesNoTemporary)
{
    folder.MakeFolder("Data/Cars");
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(Text("data\\CARS\\Cobra.car"), BytesOf("new car"), &error)) << error;
    EXPECT_EQ(folder.ReadFile("Data/Cars/Cobra.car"), "new car");
    EXPECT_EQ(FolderNames(folder.Path() / "Data/Cars"), std::vector<std::string>{"Cobra.car"});
}

TEST_F(FileReplaceTest, ReplacesACaseVariantAndKeepsItsPermissions)
{
    const fs::path existing = folder.WriteFile("Out/report.txt", "old and longer contents");
    ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);

    ASSERT_TRUE(WriteFileReplacing(Text("Out\\REPORT.TXT"), BytesOf("new")));
    EXPECT_EQ(folder.ReadFile("Out/report.txt"), "new");
    EXPECT_EQ(FolderNames(folder.Path() / "Out"), std::vector<std::string>{"report.txt"});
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
    EXPECT_EQ(FolderNames(folder.Path() / "Data/Decals"), std::vector<std::string>{"P.dpk"});
    EXPECT_TRUE(fs::is_directory(folder.Path() / "Data/Decals/P.dpk"));
}

TEST_F(FileReplaceTest, UncommittedFileLeavesTheTargetWhole)
{
    folder.WriteFile("Data/Jobs/Pack.jpk", "previous pack");
    {
        ReplacingFile file;
        ASSERT_TRUE(file.Open(Text("Data\\Jobs\\Pack.jpk"))) << file.Error();
        ASSERT_TRUE(file.Write(BytesOf("half of a new")));
        EXPECT_EQ(FolderNames(folder.Path() / "Data/Jobs").size(), 2u);
    }
    EXPECT_EQ(folder.ReadFile("Data/Jobs/Pack.jpk"), "previous pack");
    EXPECT_EQ(FolderNames(folder.Path() / "Data/Jobs"), std::vector<std::string>{"Pack.jpk"});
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
    return ReadFileText(*host);
}

// Whether another open file description of the folder could take its lock now.
bool FolderFree(const fs::path& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_GE(descriptor, 0);
    const bool free = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return free;
}

TEST_F(FileReplaceTest, ANewFileIsReadAtItsTemporaryPathWhilePathLookupsFindTheOldOne)
{
    folder.WriteFile("Data/Cars/Old.car", "old car");
    const std::string pattern = Text("Data\\Cars\\*.car");
    ReplacingFile replacing;
    Stage(replacing, "Old.car", "new car");
    {
        // A second file in the same folder: this process shares the folder's lock with itself.
        ReplacingFile fresh;
        Stage(fresh, "Fresh.car", "fresh car");

        EXPECT_EQ(ReadFileText(replacing.TemporaryPath()), "new car");
        EXPECT_EQ(ReadFileText(fresh.TemporaryPath()), "fresh car");
        EXPECT_EQ(replacing.Target(), folder.Path() / "Data/Cars/Old.car");
        // Lookups know nothing of files not yet in place, whatever the case of the name asked for.
        EXPECT_EQ(ReadThroughHostPath(Text("Data\\Cars\\Old.car")), "old car");
        EXPECT_EQ(ReadThroughHostPath(Text("data\\cars\\FRESH.CAR")), "(none)");
        EXPECT_EQ(FindFiles(pattern), std::vector<std::string>{"Old.car"});
        EXPECT_EQ(FolderNames(folder.Path() / "Data/Cars").size(), 3u);
    }
    // The dropped file is gone, temporary and all.
    EXPECT_EQ(FolderNames(folder.Path() / "Data/Cars").size(), 2u);

    ASSERT_TRUE(replacing.Commit()) << replacing.Error();
    EXPECT_EQ(folder.ReadFile("Data/Cars/Old.car"), "new car");
    EXPECT_TRUE(replacing.TemporaryPath().empty());
    EXPECT_EQ(FolderNames(folder.Path() / "Data/Cars"), std::vector<std::string>{"Old.car"});
}

TEST_F(FileReplaceTest, RemovingTemporaryFilesLeavesTheOldFilesAndNoTemporary)
{
    folder.WriteFile("Data/Cars/Old.car", "old car");
    ReplacingFile replacing;
    Stage(replacing, "Old.car", "new car");
    ReplacingFile fresh;
    Stage(fresh, "Fresh.car", "fresh car");

    RemoveTemporaryFiles();
    EXPECT_EQ(FolderNames(folder.Path() / "Data/Cars"), std::vector<std::string>{"Old.car"});
    EXPECT_EQ(folder.ReadFile("Data/Cars/Old.car"), "old car");
}

// Writers of one folder hold its lock from Open until the file is placed or dropped; the folder gains no file
// for it.
TEST_F(FileReplaceTest, TheFolderIsLockedFromOpenUntilCommitOrDrop)
{
    const fs::path cars = folder.MakeFolder("Data/Cars");
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "dropped");
        ASSERT_TRUE(FolderFree(cars));
        {
            ReplacingFile file;
            Stage(file, "Cobra.car", "car");
            EXPECT_FALSE(FolderFree(cars));
            if (commit) {
                ASSERT_TRUE(file.Commit()) << file.Error();
                EXPECT_TRUE(FolderFree(cars));
            }
        }
        EXPECT_TRUE(FolderFree(cars));
        EXPECT_EQ(FolderNames(cars), commit ? std::vector<std::string>{"Cobra.car"} : std::vector<std::string>{});
    }
}

// A temporary file of the target that a dead run left is removed once the lock is taken; temporary files of other
// targets and names that only look alike stay.
TEST_F(FileReplaceTest, ATemporaryFileLeftByADeadRunOfTheTargetIsRemoved)
{
    folder.WriteFile("Data/Cars/Cobra.car", "old car");
    for (const char* name :
         {".Cobra.car.aZ09xy", ".Other.car.aZ09xy", ".Cobra.car.aZ09x", ".Cobra.car.aZ_09x", ".cobra.car.aZ09xy"})
        folder.WriteFile(std::string("Data/Cars/") + name, "left");
    ReplacingFile file;
    Stage(file, "Cobra.car", "new car");
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(FolderNames(folder.Path() / "Data/Cars"),
              (std::vector<std::string>{".Cobra.car.aZ09x", ".Cobra.car.aZ_09x", ".Other.car.aZ09xy",
                                        ".cobra.car.aZ09xy", "Cobra.car"}));
    EXPECT_EQ(folder.ReadFile("Data/Cars/Cobra.car"), "new car");
}

TEST(FolderLockTest, LocksOfOneFolderInOneProcessShareTheHold)
{
    const TempFolder folder;
    FolderLock first;
    ASSERT_TRUE(first.Acquire(folder.Path()));
    EXPECT_TRUE(first.TookHold());
    FolderLock second;
    ASSERT_TRUE(second.Acquire(folder.Path() / "."));
    EXPECT_FALSE(second.TookHold());
    EXPECT_EQ(second.Descriptor(), first.Descriptor());

    first.Release();
    EXPECT_FALSE(FolderFree(folder.Path()));
    second.Release();
    EXPECT_TRUE(FolderFree(folder.Path()));

    FolderLock missing;
    EXPECT_FALSE(missing.Acquire(folder.Path() / "missing"));
    EXPECT_EQ(missing.Descriptor(), -1);
}

}  // namespace
