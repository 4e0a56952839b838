/*
 * Tests lstream, which opens a path from a disk file or, failing that, from an entry of a .dat
 * archive found along the path, then reads, seeks and reports its state like a small input stream.
 * Each test builds its archives with ArchiveBuilder, writes them into a fresh temporary working
 * folder and opens paths written with backslashes or slashes. The fixture clears the three archive
 * environment settings and the shared archive state before each test, so a key, seed or archive
 * left open by one test never reaches the next. Entries may be compressed, enciphered or both, and
 * damaged directories must fail entry by entry.
 */
#include "image/archive/lstream.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "image/archive/ArchiveState.h"
#include "image/archive/IceKey.h"
#include "support/ArchiveBuilder.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

namespace {

// Copies the characters only; no terminating zero enters the bytes.
std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Runs each test in a fresh folder of its own, since stream paths are relative like the tool chain's.
class LstreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("QUORREL_ARCHIVE_SEED");
        unsetenv("QUORREL_ARCHIVE_MASK");
        unsetenv("QUORREL_ARCHIVE_BLOCK");
        // Needed because an archive stays open across streams, so an earlier test's archive could
        // otherwise answer this test's paths.
        ResetArchiveState();
    }

    // Runs before the fixture's folder is removed, so no archive of this test stays open.
    void TearDown() override { ResetArchiveState(); }

    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
    {
        folder_.WriteFile(relative, bytes);
    }

    // Reads everything that remains.
    static std::vector<std::uint8_t> ReadAll(lstream& stream)
    {
        // Reads in chunks of 7, which takes several reads and a final short one for most contents
        // here; the loop ends on the first read that delivers nothing.
        std::vector<std::uint8_t> all;
        std::array<std::uint8_t, 7> chunk{};
        for (;;) {
            stream.read(chunk.data(), static_cast<int>(chunk.size()));
            if (stream.gcount() == 0)
                return all;
            all.insert(all.end(), chunk.begin(), chunk.begin() + stream.gcount());
        }
    }

    // Mask 0123456789abcdef and block 10 11 .. 37 give the key 0123456789abcdef XOR (10^18^20^28^30, ...).
    static void SetKeySettings()
    {
        // The block is the bytes 0x10 to 0x37 as 80 hex digits.
        setenv("QUORREL_ARCHIVE_MASK", "0123456789abcdef", 1);
        std::string block;
        for (int b = 0x10; b < 0x38; ++b) {
            static const char* digits = "0123456789abcdef";
            block += digits[b >> 4];
            block += digits[b & 15];
        }
        setenv("QUORREL_ARCHIVE_BLOCK", block.c_str(), 1);
    }

    static std::array<std::uint8_t, 8> KeyOfSettings()
    {
        std::array<std::uint8_t, 8> key = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
        // Byte b lands on key[b % 8]; for key[0], 0x10 ^ 0x18 ^ 0x20 ^ 0x28 ^ 0x30 is 0x30, so
        // key[0] becomes 0x01 ^ 0x30 = 0x31.
        for (int b = 0x10; b < 0x38; ++b)
            key[static_cast<std::size_t>(b % 8)] ^= static_cast<std::uint8_t>(b);
        return key;
    }

    // A builder that enciphers with the key the settings of SetKeySettings describe.
    ArchiveBuilder EncipheringBuilder()
    {
        key_.Set(KeyOfSettings().data());
        ArchiveBuilder builder;
        // The lambda captures this, so the builder must be used while the fixture lives; key_ is
        // only set here.
        builder.SetEncipher([this](const std::uint8_t* in, std::uint8_t* out) { key_.Encrypt(in, out); });
        return builder;
    }

    TempFolder folder_;
    ScopedWorkingFolder inFolder_{folder_.Path()};
    IceKey key_{0};
};

TEST_F(LstreamTest, DiskFileReadsSeeksAndTells)
{
    Write("data/pic.bin", Bytes("0123456789"));
    // The upper-case, backslash path finds data/pic.bin written in lower case with a slash.
    lstream stream("DATA\\PIC.BIN");
    ASSERT_TRUE(stream.is_open());
    EXPECT_FALSE(stream.eof());

    stream.seekg(0, lstream::end);
    EXPECT_EQ(stream.tellg(), 10u);
    stream.seekg(3, lstream::beg);
    char buffer[4] = {};
    stream.read(buffer, 4);
    EXPECT_EQ(stream.gcount(), 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    // The read left the position at 7, so two back gives 5.
    stream.seekg(-2, lstream::cur);
    EXPECT_EQ(stream.tellg(), 5u);
}

// A short read on disk clears the good state (is_open turns false, later reads read nothing) but is not the bad
// state (eof stays false), and tellg still reports the position.
TEST_F(LstreamTest, ShortDiskReadClearsTheGoodStateOnly)
{
    Write("short.bin", Bytes("abcde"));
    lstream stream("short.bin");
    unsigned char buffer[16] = {};
    stream.read(buffer, 16);
    EXPECT_EQ(stream.gcount(), 5);
    EXPECT_FALSE(stream.is_open());
    EXPECT_FALSE(stream.eof());
    EXPECT_EQ(stream.tellg(), 5u);

    // Seeking back does not restore the good state: the next read still delivers nothing.
    stream.seekg(0, lstream::beg);
    stream.read(buffer, 1);
    EXPECT_EQ(stream.gcount(), 0);
}

TEST_F(LstreamTest, StatesWithoutAFile)
{
    struct Case {
        const char* name;
        const char* path;
        int opened;
        bool eof;
    };
    // A missing file still creates the disk stream object, so eof (the bad state) is false; no name makes none.
    const Case cases[] = {
        {"missing file", "nothing\\here.bmp", 1, false},
        {"empty name", "", 1, false},
        {"null name", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lstream stream;
        // Open returns 1 even for a missing or empty name, since a disk stream object is made;
        // only a null name returns 0.
        EXPECT_EQ(stream.open(c.path), c.opened);
        EXPECT_FALSE(stream.is_open());
        EXPECT_EQ(stream.eof(), c.eof);
        EXPECT_EQ(stream.tellg(), 0u);
    }
    // A stream never opened counts as being in the bad state.
    lstream unopened;
    EXPECT_TRUE(unopened.eof());
    EXPECT_FALSE(unopened.is_open());
}

TEST_F(LstreamTest, ReadOfNegativeOrZeroCountReadsNothing)
{
    Write("data.bin", Bytes("xyz"));
    lstream stream("data.bin");
    char buffer[4] = {'-', '-', '-', '-'};
    // Neither count moves the position or writes into the buffer.
    stream.read(buffer, -1);
    EXPECT_EQ(stream.gcount(), 0);
    stream.read(buffer, 0);
    EXPECT_EQ(stream.gcount(), 0);
    EXPECT_TRUE(stream.is_open());
    EXPECT_EQ(stream.tellg(), 0u);
    EXPECT_EQ(buffer[0], '-');
}

TEST_F(LstreamTest, EntryIsServedFromTheFirstArchiveOfThePath)
{
    // Bytes before the archive header are passed over. For Data\Cars\Car.3ds, Data.dat with the
    // inner name Cars/Car.3ds is tried before Data/Cars.dat with Car.3ds.
    Write("Data.dat", ArchiveBuilder().Prefix("any prefix").Add("Cars/Car.3ds", Bytes("from Data.dat")).Build());
    Write("Data/Cars.dat", ArchiveBuilder().Add("Car.3ds", Bytes("from Cars.dat")).Build());
    lstream stream("Data\\Cars\\Car.3ds");
    ASSERT_TRUE(stream.is_open());
    EXPECT_FALSE(stream.eof());
    EXPECT_EQ(ReadAll(stream), Bytes("from Data.dat"));

    // Neither candidate archive holds Other.3ds.
    lstream second("Data/Cars/Other.3ds");
    EXPECT_FALSE(second.is_open());
}

TEST_F(LstreamTest, SecondCandidateIsTriedWhenTheFirstIsMissing)
{
    Write("Data/Cars.dat", ArchiveBuilder().Add("Car.3ds", Bytes("from Cars.dat")).Build());
    lstream stream("Data\\Cars\\Car.3ds");
    ASSERT_TRUE(stream.is_open());
    EXPECT_EQ(ReadAll(stream), Bytes("from Cars.dat"));
}

TEST_F(LstreamTest, DiskFileWinsOverTheArchive)
{
    // A disk file at the full path is preferred even when the archive holds the same name.
    Write("Data.dat", ArchiveBuilder().Add("Cars/Car.3ds", Bytes("archive")).Build());
    Write("Data/Cars/Car.3ds", Bytes("disk"));
    lstream stream("Data\\Cars\\Car.3ds");
    ASSERT_TRUE(stream.is_open());
    EXPECT_EQ(ReadAll(stream), Bytes("disk"));
}

TEST_F(LstreamTest, EntryNamesCompareWithoutCaseAndTheLaterDuplicateWins)
{
    // Both names match the path without regard to case, and the second entry of the directory is
    // the one opened.
    Write("Data.dat", ArchiveBuilder()
                          .Add("CARS/car.3ds", Bytes("first"))
                          .Add("cars/CAR.3DS", Bytes("second"))
                          .Build());
    lstream stream("Data\\Cars\\Car.3ds");
    ASSERT_TRUE(stream.is_open());
    EXPECT_EQ(ReadAll(stream), Bytes("second"));
}

TEST_F(LstreamTest, ArchiveSeeksClampToTheEntry)
{
    Write("Data.dat", ArchiveBuilder().Add("a.bin", Bytes("0123456789")).Build());
    lstream stream("Data\\a.bin");
    ASSERT_TRUE(stream.is_open());

    struct Case {
        const char* name;
        std::int64_t offset;
        int direction;
        std::uint64_t expected;
    };
    // Cases run in order on one stream, each from the position the last one left. A negative
    // absolute offset gives 10, the entry's end, not 0; the last case then moves from 10 back to
    // 5.
    const Case cases[] = {
        {"from start", 4, lstream::beg, 4},       {"from current", 3, lstream::cur, 7},
        {"from end", -2, lstream::end, 8},        {"past the end", 11, lstream::beg, 10},
        {"before the start", -1, lstream::beg, 10}, {"back from current", -5, lstream::cur, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stream.seekg(c.offset, c.direction);
        EXPECT_EQ(stream.tellg(), c.expected);
    }

    // Reading at the end returns nothing and sets no state.
    stream.seekg(100, lstream::beg);
    char buffer[4];
    stream.read(buffer, 4);
    EXPECT_EQ(stream.gcount(), 0);
    EXPECT_FALSE(stream.eof());
    EXPECT_TRUE(stream.is_open());

    // A short read in archive mode delivers what remains and sets nothing either.
    stream.seekg(8, lstream::beg);
    stream.read(buffer, 4);
    EXPECT_EQ(stream.gcount(), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_TRUE(stream.is_open());
    EXPECT_FALSE(stream.eof());
}

TEST_F(LstreamTest, CompressedAndEncipheredEntriesDecode)
{
    SetKeySettings();

    // A varied but compressible pattern of 3000 bytes.
    std::vector<std::uint8_t> picture(3000);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>((i * i) >> 3);
    // Thirteen bytes, an odd length for the enciphered entry.
    const auto odd = Bytes("thirteen byte");

    Write("Data.dat", EncipheringBuilder()
                          .Add("zip.bin", picture, true, false)
                          .Add("ice.bin", odd, false, true)
                          .Add("both.bin", picture, true, true)
                          .Build());
    struct Case {
        const char* path;
        const std::vector<std::uint8_t>& expected;
    };
    const Case cases[] = {{"Data\\zip.bin", picture}, {"Data\\ice.bin", odd}, {"Data\\both.bin", picture}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        lstream stream(c.path);
        ASSERT_TRUE(stream.is_open());
        // The end position is the decoded length, not what the archive stores.
        stream.seekg(0, lstream::end);
        EXPECT_EQ(stream.tellg(), c.expected.size());
        stream.seekg(0, lstream::beg);
        EXPECT_EQ(ReadAll(stream), c.expected);
    }
}

// Without the key settings an enciphered entry cannot be opened; the stream says so and other entries still open.
TEST_F(LstreamTest, EncipheredEntryWithoutKeyIsNotOpen)
{
    // SetUp cleared the key settings, so the stream has no key to decipher ice.bin with.
    Write("Data.dat", EncipheringBuilder()
                          .Add("ice.bin", Bytes("secret bytes here"), false, true)
                          .Add("plain.bin", Bytes("plain"))
                          .Build());
    lstream ice("Data\\ice.bin");
    EXPECT_FALSE(ice.is_open());
    lstream plain("Data\\plain.bin");
    EXPECT_TRUE(plain.is_open());
}

TEST_F(LstreamTest, SeedSettingChangesTheScrambling)
{
    setenv("QUORREL_ARCHIVE_SEED", "another seed", 1);
    // The builder scrambles with the same seed the setting names; the entry reads back only when
    // the two agree.
    Write("Data.dat", ArchiveBuilder("another seed").Add("a.txt", Bytes("seeded"), true).Build());
    lstream stream("Data\\a.txt");
    ASSERT_TRUE(stream.is_open());
    EXPECT_EQ(ReadAll(stream), Bytes("seeded"));
}

// Entries whose recorded sizes cannot be right are refused before anything is allocated for them.
TEST_F(LstreamTest, DamagedEntriesAreNotOpen)
{
    struct Case {
        const char* name;
        ArchiveBuilder::Entry entry;
    };
    auto entry = [](bool compress) {
        ArchiveBuilder::Entry e;
        e.name = "bad.bin";
        e.content = std::vector<std::uint8_t>(100, 0x41);
        e.compress = compress;
        return e;
    };
    std::vector<Case> cases;
    cases.push_back({"stored size beyond the file", entry(false)});
    // Each case breaks one recorded field of a 100-byte entry of 0x41 bytes.
    cases.back().entry.storedSize = 100000;
    cases.back().entry.decodedSize = 100000;
    cases.push_back({"data offset beyond the file", entry(false)});
    cases.back().entry.dataOffset = 0xFFFFFF00u;
    cases.push_back({"plain entry with differing sizes", entry(false)});
    cases.back().entry.decodedSize = 99;
    cases.push_back({"compressed decoded size off by one", entry(true)});
    cases.back().entry.decodedSize = 101;
    cases.push_back({"compressed decoded size one short of the stream", entry(true)});
    cases.back().entry.decodedSize = 99;
    cases.push_back({"compressed entry of no bytes", entry(true)});
    cases.back().entry.decodedSize = 0;
    cases.push_back({"compressed decoded size beyond what zlib can give", entry(true)});
    cases.back().entry.decodedSize = 0xFFFFFFF0u;
    cases.push_back({"compressed flag on plain bytes", entry(false)});
    cases.back().entry.flags = 2;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive is rewritten each round, so the shared state is reset to read the new file
        // rather than keep the old directory.
        ResetArchiveState();
        Write("Data.dat", ArchiveBuilder().Add(c.entry).Add("good.bin", Bytes("fine")).Build());
        lstream bad("Data\\bad.bin");
        EXPECT_FALSE(bad.is_open());
        lstream good("Data\\good.bin");
        // A damaged entry does not stop the rest of the directory from opening.
        EXPECT_TRUE(good.is_open());
    }
}

// Peak resident memory of this process so far.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes and never falls, so a difference measures any new peak.
    return usage.ru_maxrss;
}

// A 2 MB compressed entry may claim up to 1032 times its stored size, 2^31 - 1 bytes here. Memory follows what
// the stream delivers, so the claim costs no more than a few times the real data before the entry is refused.
TEST_F(LstreamTest, ClaimedSizeOfACompressedEntryIsNotAllocatedAhead)
{
    ArchiveBuilder::Entry big;
    big.name = "big.bin";
    big.compress = true;
    // Bytes that do not compress (an LCG's high bytes): the stored stream is as long as they are.
    big.content.resize(2 << 20);
    std::uint32_t x = 1;
    for (auto& byte : big.content) {
        // Only the high byte of each LCG step is kept, since its low bits repeat with short
        // periods.
        x = x * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    // 1032 times 2 MiB is 2164260864 bytes, above 2147483647, so the claim is within the allowed
    // ratio and is refused only later.
    big.decodedSize = 0x7FFFFFFFu;
    Write("Data.dat", ArchiveBuilder().Add(big).Build());

    const long before = PeakKilobytes();
    lstream stream("Data\\big.bin");
    EXPECT_FALSE(stream.is_open());
    // 256 MiB of growth at most, against a claimed 2 GiB.
    EXPECT_LT(PeakKilobytes() - before, 256 * 1024);
}

TEST_F(LstreamTest, DirectoryChainThatDoesNotMoveForwardEnds)
{
    ArchiveBuilder builder;
    ArchiveBuilder::Entry looping;
    looping.name = "loop.bin";
    looping.content = Bytes("loop");
    // The next-entry offset points back at the first entry itself, so the chain does not advance.
    looping.nextOffset = builder.DataStart();
    Write("Data.dat", builder.Add(looping).Add("after.bin", Bytes("never reached")).Build());

    lstream stream("Data\\loop.bin");
    ASSERT_TRUE(stream.is_open());
    EXPECT_EQ(ReadAll(stream), Bytes("loop"));
    // The walk stops after the looping entry; after.bin is never listed or opened.
    EXPECT_EQ(stream.ListArchive().size(), 1u);
    lstream after("Data\\after.bin");
    EXPECT_FALSE(after.is_open());
}

TEST_F(LstreamTest, NameWithoutTerminatorIsCutAtItsField)
{
    const std::string longName(300, 'n');
    Write("Data.dat", ArchiveBuilder().Add(longName, Bytes("long")).Add("short.bin", Bytes("short")).Build());
    lstream stream("Data\\short.bin");
    ASSERT_TRUE(stream.is_open());
    const auto listing = stream.ListArchive();
    ASSERT_EQ(listing.size(), 2u);
    // The 300-character name is cut to 260 characters, and the next entry's directory record is
    // still found.
    EXPECT_EQ(listing[0].name, std::string(260, 'n'));
    EXPECT_EQ(listing[1].name, "short.bin");
}

// Data\Cars.dat named by the whole path leaves no inner name; nothing is read past the path.
TEST_F(LstreamTest, ArchiveNamedByTheWholePathHoldsNoEntry)
{
    Write("Data/Cars.dat", ArchiveBuilder().Add("", Bytes("empty name")).Build());
    lstream stream("Data\\Cars");
    EXPECT_FALSE(stream.is_open());
}

TEST_F(LstreamTest, FileWithoutZeroByteOrSignatureIsNoArchive)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    auto badSignature = ArchiveBuilder().Add("a.bin", Bytes("a")).Build();
    // Flipping one bit of the second byte is enough to refuse the file.
    badSignature[1] ^= 0x01;
    const Case cases[] = {
        {"no zero byte", std::vector<std::uint8_t>(3000, 'x')},
        {"header cut short", {'x', 0, 1, 2, 3}},
        {"signature wrong", badSignature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetArchiveState();
        Write("Data.dat", c.bytes);
        lstream stream("Data\\a.bin");
        EXPECT_FALSE(stream.is_open());
    }
}

TEST_F(LstreamTest, ListingFollowsTheChainWithoutTheHeaderEntry)
{
    SetKeySettings();
    ArchiveBuilder::Entry timed;
    timed.name = "timed.bin";
    timed.content = Bytes("t");
    // 2001-09-09 01:46:40 UTC is 1000000000 s after 1970, and 1970 is 11644473600 s after FILETIME's 1601.
    const std::uint64_t fileTime = (1000000000ull + 11644473600ull) * 10000000ull;
    timed.timeLow = static_cast<std::uint32_t>(fileTime);
    timed.timeHigh = static_cast<std::uint32_t>(fileTime >> 32);
    Write("Data.dat", EncipheringBuilder()
                          .Add("plain.bin", Bytes("p"))
                          .Add("THE LSTREAM HEADER", Bytes("h"))
                          .Add("zip.bin", Bytes("zzzzzzzzzz"), true)
                          .Add("ice.bin", Bytes("iiiiiiiiii"), false, true)
                          .Add("both.bin", Bytes("bbbbbbbbbb"), true, true)
                          .Add(timed)
                          .Build());

    lstream closed;
    // A stream with no archive open lists nothing.
    EXPECT_TRUE(closed.ListArchive().empty());

    // With the zone set to UTC the listed fields match the UTC time above.
    setenv("TZ", "UTC", 1);
    tzset();
    lstream stream("Data\\plain.bin");
    ASSERT_TRUE(stream.is_open());
    const auto listing = stream.ListArchive();
    // Six entries were written; the header entry is left out.
    ASSERT_EQ(listing.size(), 5u);
    const char* names[] = {"plain.bin", "zip.bin", "ice.bin", "both.bin", "timed.bin"};
    // 0 plain, 1 compressed, 2 enciphered, 3 both, matching how each entry was added.
    const int kinds[] = {0, 1, 2, 3, 0};
    for (std::size_t i = 0; i < listing.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(listing[i].name, names[i]);
        EXPECT_EQ(listing[i].kind, kinds[i]);
        EXPECT_EQ(listing[i].decodedSize, static_cast<int>(i == 0 || i == 4 ? 1 : 10));
    }
    // The enciphered ice.bin of 10 bytes records 10 stored bytes.
    EXPECT_EQ(listing[2].storedSize, 10);
    const ArchiveFileInfo& t = listing[4];
    EXPECT_EQ(t.year, 2001);
    EXPECT_EQ(t.month, 9);
    EXPECT_EQ(t.day, 9);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.minute, 46);
    EXPECT_EQ(t.second, 40);
}

// Every close destroys the shared scramble table; the next open seeds a new one, and the archive and its
// directory stay open for later opens until another archive is named.
TEST_F(LstreamTest, ArchiveStaysOpenAcrossStreamsAndIsReplacedByAnother)
{
    Write("One.dat", ArchiveBuilder().Add("a.bin", Bytes("one")).Build());
    Write("Two.dat", ArchiveBuilder().Add("a.bin", Bytes("two")).Build());
    // A second round checks that One.dat opens again after Two.dat replaced it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        lstream one("One\\a.bin");
        ASSERT_TRUE(one.is_open());
        EXPECT_EQ(ReadAll(one), Bytes("one"));
        one.close();
        // The archive name compares without regard to case and outlives the closed stream.
        EXPECT_TRUE(IsOpenArchive("ONE.DAT"));
        lstream two("two/A.BIN");
        ASSERT_TRUE(two.is_open());
        EXPECT_EQ(ReadAll(two), Bytes("two"));
        EXPECT_FALSE(IsOpenArchive("One.dat"));
    }
    lstream last("Two\\a.bin");
    // CloseArchive closes the shared archive as well as this stream.
    last.CloseArchive();
    EXPECT_FALSE(IsOpenArchive("Two.dat"));
    EXPECT_FALSE(last.is_open());
}

} // namespace
