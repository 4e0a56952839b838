/*
 * Builds an archive in two passes. The first pass encodes each entry into its stored bytes so
 * their sizes are known. The second writes the prefix, the header, one record per entry and then
 * the stored data as one stream. Record positions follow from DataStart plus the record index
 * times kRecordBytes, and each entry's data offset adds up the stored sizes of the entries before
 * it. The scramble table is made once in the constructor and used for both the data and the
 * records, and the chained setters only collect state until Build runs.
 */
#include "support/ArchiveBuilder.h"

#include <zlib.h>

#include "foundation/ByteWriter.h"

namespace {

constexpr std::size_t kMaskBytes = 28;
constexpr std::size_t kNameField = 260;

// zlib compress2 at level 9 writes into a buffer sized by compressBound, and the vector is then
// shrunk to the length compress2 reports back through size.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& content)
{
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, content.data(), static_cast<uLong>(content.size()), 9);
    out.resize(size);
    return out;
}

} // namespace

ArchiveBuilder::ArchiveBuilder(std::string_view seedText) : table_(Table(seedText)) {}

std::string_view ArchiveBuilder::DefaultSeed()
{
    return "k4Tz0pQw7Rm2Lx9vBn3Dh8Yc1sGf6Jq5Wa0eUr4Kt7Pi2oZl9Xb3Nm6vCd1Fg0Hj5kQs8Aw2Ey4rTu7Io9Pa1sDf3Gh6Jk8lZx0Cv5Bn2m"
           "Qw4Er7Ty9uIo1Pa3Sd5fGh7Jk9Lz2xCv";
}

// Starts from t[i] = i cut to a byte, so 0..255 four times over. Each of seven rounds changes
// every slot with a seed byte from the front and adds a byte from the mirrored end into the slot
// 317 further on, wrapping by & 1023. k keeps cycling through the seed across rounds, so the seed
// must not be empty.
std::array<std::uint8_t, 1024> ArchiveBuilder::Table(std::string_view seed)
{
    std::array<std::uint8_t, 1024> t{};
    for (unsigned i = 0; i < t.size(); ++i)
        t[i] = static_cast<std::uint8_t>(i);
    const std::size_t n = seed.size();
    std::size_t k = 0;
    for (unsigned round = 0; round < 7; ++round) {
        for (unsigned i = 0; i < t.size(); ++i) {
            const auto front = static_cast<std::uint8_t>(seed[k]);
            const auto back = static_cast<std::uint8_t>(seed[n - 1 - k]);
            t[i] = static_cast<std::uint8_t>((t[i] + round + 17) * front);
            std::uint8_t& partner = t[(i + 317) & 1023];
            partner = static_cast<std::uint8_t>(back + t[i] + partner);
            k = (k + 1) % n;
        }
    }
    return t;
}

ArchiveBuilder& ArchiveBuilder::Prefix(std::string_view bytes)
{
    prefix_ = bytes;
    return *this;
}

ArchiveBuilder& ArchiveBuilder::SetEncipher(Encipher encipher)
{
    encipher_ = std::move(encipher);
    return *this;
}

ArchiveBuilder& ArchiveBuilder::Add(Entry entry)
{
    entries_.push_back(std::move(entry));
    return *this;
}

ArchiveBuilder& ArchiveBuilder::Add(std::string name, std::vector<std::uint8_t> content, bool compress,
                                    bool encipher)
{
    Entry entry;
    entry.name = std::move(name);
    entry.content = std::move(content);
    entry.compress = compress;
    entry.encipher = encipher;
    return Add(std::move(entry));
}

std::uint32_t ArchiveBuilder::DataStart() const
{
    // The prefix, its terminating zero byte and the 16 header bytes; for example, prefix "ab"
    // gives 2 + 1 + 16 = 19.
    return static_cast<std::uint32_t>(prefix_.size() + 17);
}

std::vector<std::uint8_t> ArchiveBuilder::Build() const
{
    std::vector<std::vector<std::uint8_t>> stored;
    for (const Entry& entry : entries_) {
        // The table index restarts at 0 for each entry, so each byte is scrambled by its position
        // within the entry, not within the file.
        std::vector<std::uint8_t> bytes = entry.compress ? Deflate(entry.content) : entry.content;
        for (std::size_t n = 0; n < bytes.size(); ++n)
            bytes[n] ^= table_[n % 1024];
        // Only whole 8-byte blocks are enciphered. A 20-byte entry gets blocks at 0 and 8, and
        // bytes 16 to 19 stay only scrambled. Without SetEncipher nothing is enciphered, but flag
        // bit 1 is still set from entry.encipher.
        if (entry.encipher && encipher_) {
            for (std::size_t block = 0; block + 8 <= bytes.size(); block += 8)
                encipher_(bytes.data() + block, bytes.data() + block);
        }
        stored.push_back(std::move(bytes));
    }

    const std::uint32_t directoryStart = DataStart();
    // The data begins after the last record; with an empty prefix and two entries that is 17 + 2 *
    // 316 = 649.
    std::uint32_t dataOffset = directoryStart + static_cast<std::uint32_t>(entries_.size() * kRecordBytes);
    std::uint32_t fileSize = dataOffset;
    for (const auto& bytes : stored)
        fileSize += static_cast<std::uint32_t>(bytes.size());

    ByteWriter out;
    for (char c : prefix_)
        out.PutU8(static_cast<std::uint8_t>(c));
    // The zero byte ends the prefix, which is why the prefix must hold no zero bytes.
    out.PutU8(0);
    const std::uint8_t partA[8] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x00, 0x7F, 0xE4};
    const char* signature = "cLib!317";
    for (std::uint8_t byte : partA)
        out.PutU8(byte);
    for (int i = 0; i < 8; ++i)
        out.PutU8(static_cast<std::uint8_t>(partA[i] ^ static_cast<std::uint8_t>(signature[i])));

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        // Each record's next field points at the following record, and the last one points at
        // fileSize, the end of the file.
        const std::uint32_t next = i + 1 < entries_.size()
                                       ? directoryStart + static_cast<std::uint32_t>((i + 1) * kRecordBytes)
                                       : fileSize;
        ByteWriter record;
        // Bit 1 is set for enciphered and bit 2 for compressed entries; an override replaces the
        // whole value, not single bits.
        record.PutU32LE(entry.flags.value_or((entry.encipher ? 1u : 0u) | (entry.compress ? 2u : 0u)));
        record.PutU32LE(entry.dataOffset.value_or(dataOffset));
        record.PutU32LE(entry.storedSize.value_or(static_cast<std::uint32_t>(stored[i].size())));
        // The decoded size is the content's length before compression, not the stored length.
        record.PutU32LE(entry.decodedSize.value_or(static_cast<std::uint32_t>(entry.content.size())));
        record.PutU32LE(entry.nextOffset.value_or(next));
        record.PutU32LE(entry.timeLow);
        record.PutU32LE(entry.timeHigh);
        for (std::size_t c = 0; c < kNameField; ++c)
            record.PutU8(c < entry.name.size() ? static_cast<std::uint8_t>(entry.name[c]) : 0);
        // The mask bytes depend on the record index i, so two records with the same fields still
        // get different masks.
        for (std::size_t m = 0; m < kMaskBytes; ++m)
            record.PutU8(static_cast<std::uint8_t>(0x3D + 7 * m + i));
        std::vector<std::uint8_t> bytes = record.Take();
        // The seven 4-byte fields plus the 260-byte name end at offset 288, so the mask fills
        // bytes 288 to 315 and is XORed onto the fields in bytes 0 to 27.
        for (std::size_t m = 0; m < kMaskBytes; ++m)
            bytes[m] ^= bytes[288 + m];
        // Records are 316 bytes, so table_[n] never goes past the table and needs no wrap.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            bytes[n] ^= table_[n];
        out.PutBytes(bytes);
        // The running offset adds the true stored size even when dataOffset is overridden, so
        // later entries keep their true offsets.
        dataOffset += static_cast<std::uint32_t>(stored[i].size());
    }
    for (const auto& bytes : stored)
        out.PutBytes(bytes);
    return out.Take();
}
