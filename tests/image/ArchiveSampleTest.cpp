/*
 * Reads entries of a prebuilt sample archive through lstream from inside the sample data folder,
 * and checks the decoded bytes, the key settings that enciphered entries need, and the archive
 * listing. SetUp supplies the key settings through environment variables and then calls
 * ResetArchiveState, so no state left from earlier reads carries over. TearDown resets again and
 * removes the variables. Entry paths may use either slash style and any case.
 */
#include "image/archive/lstream.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/archive/ArchiveState.h"
#include "support/ScopedWorkingFolder.h"

namespace {

// tests/data/archive/sample.dat is written by make_sample.py beside it, which scrambles, enciphers and compresses
// without any of the project's code; its docstring lists the entries read here.
class ArchiveSampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed variable is removed, so only the mask and block settings are present.
        unsetenv("QUORREL_ARCHIVE_SEED");
        setenv("QUORREL_ARCHIVE_MASK", "0123456789abcdef", 1);
        setenv("QUORREL_ARCHIVE_BLOCK",
               "101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f3031323334353637", 1);
        ResetArchiveState();
    }

    void TearDown() override
    {
        ResetArchiveState();
        unsetenv("QUORREL_ARCHIVE_MASK");
        unsetenv("QUORREL_ARCHIVE_BLOCK");
    }

    // Returns an empty vector if the entry does not open. Otherwise it sizes the buffer from the
    // end position, reads from the start, and trims to gcount so a short read keeps only the bytes
    // actually delivered.
    static std::vector<std::uint8_t> ReadEntry(const char* path)
    {
        lstream stream(path);
        if (!stream.is_open())
            return {};
        stream.seekg(0, lstream::end);
        std::vector<std::uint8_t> bytes(stream.tellg());
        stream.seekg(0, lstream::beg);
        stream.read(bytes.data(), static_cast<int>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(stream.gcount()));
        return bytes;
    }

    // Relative entry paths such as "sample\\..." resolve against the sample folder under the
    // source tree.
    ScopedWorkingFolder inSamples_{std::filesystem::path(QR_SOURCE_DIR) / "tests/data/archive"};
};

std::vector<std::uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string Repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST_F(ArchiveSampleTest, EveryKindOfEntryDecodes)
{
    // The values 0 to 255 written twice make 512 bytes, the decoded size the listing gives for
    // Both.bin.
    std::vector<std::uint8_t> twice;
    for (int round = 0; round < 2; ++round) {
        for (int b = 0; b < 256; ++b)
            twice.push_back(static_cast<std::uint8_t>(b));
    }
    struct Case {
        const char* path;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"sample\\Cars\\Car.3ds", Text("plain entry bytes\n")},
        {"SAMPLE/cars/CAR.3DS", Text("plain entry bytes\n")},
        {"sample\\textures\\body.TXT", Text(Repeat("compressed ", 20))},
        // 29 bytes: three whole enciphered blocks and a 5-byte tail that was only scrambled.
        {"sample\\Notes.txt", Text("enciphered note, 29 bytes!!!\n")},
        {"sample\\Both.bin", twice},
        {"sample\\the lstream header", Text("hdr")},
    };
    // The second case shows that different case and forward slashes reach the same entry. The last
    // case reads the header entry as "hdr".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReadEntry(c.path), c.expected);
    }
}

TEST_F(ArchiveSampleTest, EncipheredEntriesNeedTheKeySettings)
{
    unsetenv("QUORREL_ARCHIVE_BLOCK");
    // Without the block setting, enciphered entries read as empty while plain entries still
    // decode.
    EXPECT_TRUE(ReadEntry("sample\\Notes.txt").empty());
    EXPECT_TRUE(ReadEntry("sample\\Both.bin").empty());
    EXPECT_EQ(ReadEntry("sample\\Cars\\Car.3ds"), Text("plain entry bytes\n"));
}

TEST_F(ArchiveSampleTest, ListingShowsChainOrderWithoutTheHeader)
{
    // Opening any entry gives access to the whole archive listing.
    lstream stream("sample\\Cars\\Car.3ds");
    ASSERT_TRUE(stream.is_open());
    const auto listing = stream.ListArchive();
    // Four entries are listed: the header entry can be read but is not listed.
    ASSERT_EQ(listing.size(), 4u);
    struct Row {
        const char* name;
        int kind;
        int decodedSize;
    };
    // Kind 1's decoded size of 220 is "compressed " (11 bytes) repeated 20 times.
    const Row rows[] = {{"Cars/Car.3ds", 0, 18}, {"Textures/Body.txt", 1, 220}, {"Notes.txt", 2, 29},
                        {"Both.bin", 3, 512}};
    for (std::size_t i = 0; i < listing.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(listing[i].name, rows[i].name);
        EXPECT_EQ(listing[i].kind, rows[i].kind);
        EXPECT_EQ(listing[i].decodedSize, rows[i].decodedSize);
    }
    // The enciphered-only entry is stored at its decoded size of 29 bytes.
    EXPECT_EQ(listing[2].storedSize, 29);
}

} // namespace
