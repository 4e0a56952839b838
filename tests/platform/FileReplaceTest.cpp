#include "platform/FileReplace.h"

#include "platform/FileSearch.h"
#include "platform/FolderLock.h"
#include "platform/HostPath.h"
#include "platform/TemporaryFiles.h"
#include "support/FileBytes.h"
#include "support/HostAndProcess.h"
#include "support/FolderNames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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

// A host path as it stands names its file exactly: a name that differs from a file there only in case is another
// file, a '\' is part of a name, and a folder is not found by its name in another case. The files already there
// keep their bytes.
TEST_F(FileReplaceTest, AHostPathIsWrittenAsItStands)
{
    folder.WriteFile("Cars/Cobra.spec", "cobra");
    folder.WriteFile("Cars/Van.spec", "van");
    const struct {
        const char* name;
        const char* path;
        const char* written;  // null when the write fails
    } cases[] = {
        {"a name differing only in case", "Cars/COBRA.spec", "COBRA.spec"},
        {"a backslash in a name", "Cars/Rig\\Van.spec", "Rig\\Van.spec"},
        {"the existing name", "Cars/Van.spec", "Van.spec"},
        {"a folder named in another case", "CARS/Rig.spec", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const bool written = WriteHostFileReplacing(folder.Path() / c.path, BytesOf(c.name), &error);
        EXPECT_EQ(written, c.written != nullptr) << error;
        if (c.written != nullptr) {
            EXPECT_EQ(folder.ReadFile(std::string("Cars/") + c.written), c.name);
        } else {
            EXPECT_NE(error.find("CARS"), std::string::npos) << error;
        }
    }
    EXPECT_EQ(folder.ReadFile("Cars/Cobra.spec"), "cobra");
    EXPECT_EQ(FolderNames(folder.Path() / "Cars"),
              (std::vector<std::string>{"COBRA.spec", "Cobra.spec", "Rig\\Van.spec", "Van.spec"}));
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string>{"Cars"});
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

// Open removes the target's temporary files whose process is gone from this host. It leaves those of a process
// still running, those made on another host and those whose name does not say who made them (a process id with a
// leading zero, a host written otherwise than temporary names write it), and names them; it leaves unnamed every
// other file, those of other targets and the names that only look alike (another program's, a user's).
TEST_F(FileReplaceTest, OnlyTheTargetsTemporaryFilesOfProcessesGoneFromThisHostAreRemoved)
{
    const std::string host = HostTagOf(HostName());
    const std::string gone = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    const std::string mark = ".Cobra.car.quorrel-tmp~";
    struct Case {
        std::string name;
        bool removed;
        // How LeftTemporaries names it, after its path; empty when it does not.
        std::string named;
    };
    const Case cases[] = {
        {mark + host + "~" + gone + "~aZ09xy", true, ""},
        {mark + host + "~" + running + "~aZ09xy", false, " (made by process " + running + ", which is running)"},
        // This process's id on a file it did not make: left by an earlier process of that id.
        {mark + host + "~" + std::to_string(::getpid()) + "~aZ09xy", true, ""},
        {mark + "elsewhere~" + gone + "~aZ09xy", false, " (made on the host elsewhere)"},
        {mark + "some.host-name~" + gone + "~aZ09xy", false, " (made on the host some.host-name)"},
        {mark + "a%2Fb~" + gone + "~aZ09xy", false, " (made on the host a%2Fb)"},
        {mark + "~" + gone + "~aZ09xy", false, " (made on a host without a name)"},
        {".Other.car.quorrel-tmp~" + host + "~" + gone + "~aZ09xy", false, ""},
        {".cobra.car.quorrel-tmp~" + host + "~" + gone + "~aZ09xy", false, ""},
        {".Cobra.car.aZ09xy", false, ""},
        {".Cobra.car.backup", false, ""},
        {".Cobra.car.2024v1", false, ""},
        {mark + host + "~" + gone + "~aZ09x", false, " (its name does not say who made it)"},
        {mark + host + "~" + gone + "~aZ_09x", false, " (its name does not say who made it)"},
        {mark + host + "~x" + gone + "~aZ09xy", false, " (its name does not say who made it)"},
        {mark + host + "~0" + gone + "~aZ09xy", false, " (its name does not say who made it)"},
        {mark + host + "~+" + gone + "~aZ09xy", false, " (its name does not say who made it)"},
        {mark + host + "~-1~aZ09xy", false, " (its name does not say who made it)"},
        {mark + "a_b~" + gone + "~aZ09xy", false, " (its name does not say who made it)"},
        {mark + host + gone + "aZ09xy", false, " (its name does not say who made it)"},
    };
    const fs::path cars = folder.MakeFolder("Data/Cars");
    folder.WriteFile("Data/Cars/Cobra.car", "old car");
    std::vector<std::string> kept = {"Cobra.car"};
    std::vector<std::string> named;
    for (const Case& c : cases) {
        folder.WriteFile("Data/Cars/" + c.name, "left");
        if (!c.removed)
            kept.push_back(c.name);
        if (!c.named.empty())
            named.push_back((cars / c.name).string() + c.named);
    }
    // A folder is never taken for a file, and is named.
    folder.MakeFolder("Data/Cars/" + mark + host + "~" + gone + "~folder");
    kept.push_back(mark + host + "~" + gone + "~folder");
    named.push_back((cars / (mark + host + "~" + gone + "~folder")).string() + " (not a file)");
    std::sort(kept.begin(), kept.end());

    ReplacingFile file;
    Stage(file, "Cobra.car", "new car");
    std::vector<std::string> left = file.LeftTemporaries();
    std::sort(left.begin(), left.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(left, named);
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(FolderNames(cars), kept);
    EXPECT_EQ(folder.ReadFile("Data/Cars/Cobra.car"), "new car");
}

// A temporary file names the target, this host and this process, and is left alone by a second writer of the
// target in the same process.
TEST_F(FileReplaceTest, ATemporaryFileNamesItsTargetHostAndProcess)
{
    folder.MakeFolder("Data/Cars");
    ReplacingFile first;
    Stage(first, "Cobra.car", "first");
    const std::string name = first.TemporaryPath().filename().string();
    const std::string expected =
        ".Cobra.car.quorrel-tmp~" + HostTagOf(HostName()) + "~" + std::to_string(::getpid()) + "~";
    EXPECT_EQ(name.substr(0, expected.size()), expected);
    EXPECT_EQ(name.size(), expected.size() + 6);

    ReplacingFile second;
    Stage(second, "Cobra.car", "second");
    EXPECT_EQ(ReadFileText(first.TemporaryPath()), "first");
    ASSERT_EQ(second.LeftTemporaries().size(), 1u);
    EXPECT_EQ(second.LeftTemporaries()[0], first.TemporaryPath().string() + " (made by process "
                                               + std::to_string(::getpid()) + ", which is running)");
}

TEST(FolderLockTest, LocksOfOneFolderInOneProcessShareTheHold)
{
    const TempFolder folder;
    FolderLock first;
    ASSERT_TRUE(first.Acquire(folder.Path()));
    FolderLock second;
    ASSERT_TRUE(second.Acquire(folder.Path() / "."));
    EXPECT_EQ(second.Descriptor(), first.Descriptor());

    first.Release();
    EXPECT_FALSE(FolderFree(folder.Path()));
    second.Release();
    EXPECT_TRUE(FolderFree(folder.Path()));

    FolderLock missing;
    EXPECT_FALSE(missing.Acquire(folder.Path() / "missing"));
    EXPECT_EQ(missing.Descriptor(), -1);
}

// A second lock of a folder this process holds joins the hold only where the hold grants what it asks: an
// exclusive request beside a shared hold is refused, since it would wait for this process itself.
TEST(FolderLockTest, ASecondLockJoinsOnlyAHoldOfItsModeOrAStrongerOne)
{
    using Sharing = FolderLock::Sharing;
    struct Case {
        const char* name;
        Sharing held;
        Sharing asked;
        bool joins;
    };
    const Case cases[] = {
        {"exclusive beside exclusive", Sharing::kExclusive, Sharing::kExclusive, true},
        {"shared beside exclusive", Sharing::kExclusive, Sharing::kShared, true},
        {"shared beside shared", Sharing::kShared, Sharing::kShared, true},
        {"exclusive beside shared", Sharing::kShared, Sharing::kExclusive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        FolderLock first;
        ASSERT_TRUE(first.Acquire(folder.Path(), c.held));
        FolderLock second;
        errno = 0;
        EXPECT_EQ(second.Acquire(folder.Path(), c.asked), c.joins);
        EXPECT_EQ(second.LockRefused(), !c.joins);
        if (!c.joins) {
            EXPECT_EQ(errno, EDEADLK);
            EXPECT_EQ(second.Descriptor(), -1);
        }
        second.Release();
        // The first hold stands either way.
        EXPECT_FALSE(FolderFree(folder.Path()));
    }
}

}  // namespace
