#include "platform/ReadingFile.h"

#include "platform/OutOfMemory.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Reported {
    FileFailure failure;
    std::string path;
    std::string reason;
    bool operator==(const Reported&) const = default;
};

std::vector<Reported> reported;

void Record(FileFailure failure, const fs::path& path, const char* reason)
{
    reported.push_back({failure, path.string(), reason});
}

class ReadingFileTest : public ::testing::Test {
protected:
    ReadingFileTest() : previous_(SetFileFailureHandler(Record)) { reported.clear(); }
    ~ReadingFileTest() override { SetFileFailureHandler(previous_); }

    TempFolder folder;

private:
    FileFailureHandler previous_;
};

// Bytes 0, 1, ..., 250, 0, 1, ...: every offset can be told from its neighbours' within a buffer's length.
std::string Numbered(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// Reads and seeks, buffered and not, give the file's bytes at the positions asked for: pieces smaller and larger
// than the buffer, across its edges, after seeks from each end, and up to the end of the file.
TEST_F(ReadingFileTest, ReadsAndSeeksGiveTheFilesBytes)
{
    const std::string bytes = Numbered(300 * 1024);
    const fs::path file = folder.WriteFile("data.bin", bytes);
    struct Step {
        std::ios_base::seekdir from;
        std::streamoff offset;
        std::streamsize count;
        // Where the read starts, in the file.
        std::streamoff at;
    };
    const Step steps[] = {
        {std::ios_base::cur, 0, 10, 0},
        {std::ios_base::cur, 0, 70000, 10},
        {std::ios_base::cur, 5, 3, 70015},
        {std::ios_base::cur, -100, 200, 69918},
        {std::ios_base::beg, 65530, 12, 65530},
        {std::ios_base::beg, 1, 200000, 1},
        {std::ios_base::end, -7, 7, 300 * 1024 - 7},
        {std::ios_base::beg, 0, 300 * 1024, 0},
    };
    for (const bool buffered : {true, false}) {
        SCOPED_TRACE(buffered ? "buffered" : "unbuffered");
        ReadingFile in;
        if (!buffered)
            in.rdbuf()->pubsetbuf(nullptr, 0);
        ASSERT_TRUE(OpenToRead(in, file));
        for (const Step& step : steps) {
            SCOPED_TRACE(step.at);
            in.seekg(step.offset, step.from);
            EXPECT_EQ(in.tellg(), step.at);
            std::string got(static_cast<size_t>(step.count), '\0');
            in.read(got.data(), step.count);
            ASSERT_EQ(in.gcount(), step.count);
            EXPECT_TRUE(got == bytes.substr(static_cast<size_t>(step.at), static_cast<size_t>(step.count)));
            EXPECT_EQ(in.tellg(), step.at + step.count);
        }
        // Past the end: what is there, then the end of the file, never an error.
        in.seekg(-3, std::ios_base::end);
        char tail[10];
        in.read(tail, sizeof tail);
        EXPECT_EQ(in.gcount(), 3);
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad());
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(ReadingFileTest, LinesAreReadAsFromAnyStream)
{
    const fs::path file = folder.WriteFile("text.txt", "first\r\nsecond\nlast");
    ReadingFile in;
    ASSERT_TRUE(OpenToRead(in, file));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first\r", "second", "last"}));
    EXPECT_FALSE(in.bad());
}

// A name is absent only when there is no entry of that name: a file that is not there is no failure; every other reason not to read a file is reported, with the path and the
// reason, and the open fails.
TEST_F(ReadingFileTest, OpeningSaysWhyAFileThatIsThereCannotBeRead)
{
    const fs::path regular = folder.WriteFile("file.txt", "x");
    const fs::path inner = folder.MakeFolder("folder");
    const fs::path loop = folder.Path() / "loop";
    fs::create_symlink("loop", loop);
    const fs::path pipe = folder.Path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path nowhere = folder.Path() / "nowhere";
    fs::create_symlink("absent.txt", nowhere);
    // Opened to be looked at, never waited on for a writer.
    const fs::path toPipe = folder.Path() / "to-pipe";
    fs::create_symlink("pipe", toPipe);
    struct Case {
        const char* name;
        fs::path path;
        // Empty: nothing reported.
        std::string reason;
    };
    const Case cases[] = {
        {"absent", folder.Path() / "absent.txt", ""},
        {"below a missing folder", folder.Path() / "missing/file.txt", ""},
        {"below a file", regular / "file.txt", ""},
        {"a folder", inner, "Is a directory"},
        {"a link to itself", loop, "Too many levels of symbolic links"},
        {"a pipe", pipe, "Not a regular file"},
        {"a link to a pipe", toPipe, "Not a regular file"},
        {"a link that leads nowhere", nowhere, "Dangling symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reported.clear();
        ReadingFile in;
        EXPECT_FALSE(OpenToRead(in, c.path));
        EXPECT_FALSE(in.is_open());
        if (c.reason.empty())
            EXPECT_TRUE(reported.empty());
        else
            EXPECT_EQ(reported, (std::vector<Reported>{{FileFailure::kOpen, c.path.string(), c.reason}}));
    }
}

// A read that fails (here /proc/self/mem, whose first page is never mapped) is reported and makes the stream bad:
// it never passes for the end of the file.
TEST_F(ReadingFileTest, AReadThatFailsIsReportedAndMakesTheStreamBad)
{
    const fs::path memory = "/proc/self/mem";
    if (!fs::exists(memory))
        GTEST_SKIP() << "no /proc";
    for (const bool buffered : {true, false}) {
        SCOPED_TRACE(buffered ? "buffered" : "unbuffered");
        reported.clear();
        ReadingFile in;
        if (!buffered)
            in.rdbuf()->pubsetbuf(nullptr, 0);
        ASSERT_TRUE(OpenToRead(in, memory));
        char bytes[16];
        in.read(bytes, sizeof bytes);
        EXPECT_EQ(in.gcount(), 0);
        EXPECT_TRUE(in.bad());
        EXPECT_EQ(reported, (std::vector<Reported>{{FileFailure::kRead, memory.string(), "Input/output error"}}));
    }
}

// The size the file system gives is a hint only: /proc gives 0 for files that hold bytes, and the whole file is
// read, by reads to its end and by a seek from its end alike. A seek before the start is refused as no failure of
// the file's.
TEST_F(ReadingFileTest, TheEndIsWhereReadingFindsItWhateverSizeTheFileSystemGives)
{
    // The command line of this test program, which stays as it is while it runs.
    const fs::path commandLine = "/proc/self/cmdline";
    if (!fs::exists(commandLine))
        GTEST_SKIP() << "no /proc";
    ASSERT_EQ(fs::file_size(commandLine), 0u);
    ReadingFile in;
    ASSERT_TRUE(OpenToRead(in, commandLine));
    const std::string whole(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(whole.find("ReadingFile"), std::string::npos) << whole;
    in.clear();
    in.seekg(0, std::ios_base::end);
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(whole.size()));
    in.seekg(-4, std::ios_base::end);
    std::string tail(4, '\0');
    in.read(tail.data(), 4);
    EXPECT_EQ(tail, whole.substr(whole.size() - 4));
    in.seekg(-1, std::ios_base::beg);
    EXPECT_TRUE(in.fail());
    EXPECT_FALSE(in.bad());
    EXPECT_TRUE(reported.empty());
}

}  // namespace
