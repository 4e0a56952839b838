/*
 * Keeps the one open archive's file, name, size and directory, plus the scramble table, in a
 * function-local static. A caller finds the archive for a path with FindArchiveForPath, opens it
 * with OpenArchiveFile, reads the record chain from the returned data start with
 * ReadArchiveDirectory, then looks up entries with FindArchiveEntry and decodes them with
 * ReadArchiveEntry. The scramble table survives file closes and serves both directory and entry
 * decoding until it is destroyed.
 */
#include "image/archive/ArchiveState.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "foundation/ByteReader.h"
#include "image/Compression.h"
#include "image/archive/ArchiveKey.h"
#include "image/archive/IceKey.h"
#include "image/archive/ScrambleTable.h"
#include "foundation/AsciiCase.h"
#include "platform/HostPath.h"
#include "platform/ReadingFile.h"

namespace {

// Candidate archive names were built in 260-byte buffers; a candidate that would not fit is no archive.
constexpr std::size_t kMaxArchiveName = 259;
constexpr std::size_t kProbeBlock = 1024;
constexpr std::size_t kMaskOffset = 288;
constexpr std::size_t kMaskedBytes = 28;
constexpr std::array<std::uint8_t, 8> kSignature = {'c', 'L', 'i', 'b', '!', '3', '1', '7'};
// Deflate produces at most 1032 bytes from one stored byte (a 258-byte match coded in two bits).
constexpr std::uint64_t kMaxInflateRatio = 1032;

using File = std::unique_ptr<ReadingFile>;

// Shared by every function here; a null file means no archive is open.
struct ArchiveState {
    File file;
    std::string name;
    std::uint64_t fileSize = 0;
    std::unique_ptr<ScrambleTable> table;
    std::vector<ArchiveEntry> directory;
};

ArchiveState& State()
{
    static ArchiveState state;
    return state;
}

File OpenForReading(std::string_view windowsPath)
{
    const auto path = ResolveHostPath(windowsPath);
    File file = std::make_unique<ReadingFile>();
    if (!path || !OpenToRead(*file, *path))
        return nullptr;
    return file;
}

bool ReadAt(ReadingFile& file, std::uint64_t offset, std::uint8_t* out, std::size_t count)
{
    // Clears eof or fail left by an earlier short read; otherwise the seek would fail and every
    // later read at any offset would be refused.
    file.clear();
    if (!file.seekg(static_cast<std::streamoff>(offset)))
        return false;
    file.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
    // A short read at the file end counts as failure, so callers never get a partial record.
    return static_cast<std::size_t>(file.gcount()) == count;
}

// Unscrambles and unmasks the 316 stored bytes of a directory record, then takes its fields.
ArchiveEntry DecodeEntry(std::array<std::uint8_t, ArchiveEntry::kStoredBytes>& bytes, const ScrambleTable& table)
{
    // Unscrambling starts at table index 0 for each record, because Apply indexes by position
    // within the buffer it is given.
    table.Apply(bytes.data(), bytes.data(), static_cast<int>(bytes.size()));
    // After unscrambling, the first 28 bytes (exactly the seven u32 fields) are XORed with the 28
    // bytes at 288, which end the 316-byte record.
    for (std::size_t i = 0; i < kMaskedBytes; ++i)
        bytes[i] ^= bytes[kMaskOffset + i];

    ByteReader reader(bytes.data(), bytes.size());
    ArchiveEntry entry;
    entry.flags = reader.U32LE();
    entry.dataOffset = reader.U32LE();
    entry.storedSize = reader.U32LE();
    entry.decodedSize = reader.U32LE();
    entry.nextOffset = reader.U32LE();
    entry.timeLow = reader.U32LE();
    entry.timeHigh = reader.U32LE();
    const auto field = reader.Bytes(ArchiveEntry::kNameField);
    const auto* start = reinterpret_cast<const char*>(field.data());
    // strnlen stops at the first NUL or at the field end, so an unterminated name is cut at 260
    // characters.
    entry.name.assign(start, strnlen(start, field.size()));
    return entry;
}

// The sizes must fit the file before anything is allocated for them.
bool SizesArePlausible(const ArchiveEntry& entry, std::uint64_t fileSize)
{
    // Sizes above INT32_MAX are refused because they are later passed on as int counts, as to
    // Apply.
    if (entry.storedSize > INT32_MAX || entry.decodedSize > INT32_MAX)
        return false;
    // Written as a subtraction so offset plus size cannot overflow; e.g. fileSize 1000 and
    // dataOffset 900 allow storedSize up to 100.
    if (entry.dataOffset > fileSize || entry.storedSize > fileSize - entry.dataOffset)
        return false;
    if (!entry.Compressed())
        return entry.decodedSize == entry.storedSize;
    // Example: 10 stored bytes allow a claimed decoded size of at most 10320; a larger claim is
    // refused before inflating.
    return entry.decodedSize <= std::uint64_t{entry.storedSize} * kMaxInflateRatio;
}

} // namespace

std::uint32_t ProbeArchiveHeader(std::string_view archiveName)
{
    File file = OpenForReading(archiveName);
    if (!file)
        return 0;

    std::array<std::uint8_t, kProbeBlock> block;
    std::uint64_t blockStart = 0;
    std::uint64_t zeroOffset = 0;
    // Scans chunk by chunk for the first zero byte; a chunk shorter than 1024 bytes without one
    // means the file ended, so it is no archive.
    for (;;) {
        file->read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(file->gcount());
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(block.data(), 0, got));
        if (zero != nullptr) {
            zeroOffset = blockStart + static_cast<std::uint64_t>(zero - block.data());
            break;
        }
        if (got < block.size())
            return 0;
        blockStart += got;
    }

    std::array<std::uint8_t, 16> header;
    // All 16 bytes after the zero must be present, and the first 8 XORed with the last 8 must give
    // the signature.
    if (!ReadAt(*file, zeroOffset + 1, header.data(), header.size()))
        return 0;
    for (std::size_t i = 0; i < kSignature.size(); ++i) {
        if ((header[i] ^ header[i + 8]) != kSignature[i])
            return 0;
    }
    // The data start is the zero's offset plus 1 plus the 16 header bytes; e.g. a zero at 40 gives
    // 57. A start beyond 32 bits returns 0, the same as not an archive.
    const std::uint64_t dataStart = zeroOffset + 17;
    return dataStart > UINT32_MAX ? 0 : static_cast<std::uint32_t>(dataStart);
}

std::optional<ArchiveCandidate> FindArchiveForPath(std::string_view path)
{
    if (HostPathExists(path))
        return std::nullopt;
    std::size_t p = 0;
    while (p < path.size()) {
        // Trace for "Data\Cars\x": p first stops at 4, giving "Data.dat", then the search resumes
        // at 5; when no separator is left, the whole path is the last candidate.
        const std::size_t separator = path.find_first_of("\\/", p);
        p = separator == std::string_view::npos ? path.size() : separator;
        std::string candidate(path.substr(0, p));
        candidate += ".dat";
        // Prefixes only grow, so once one is too long every later one is too, and the search ends.
        if (candidate.size() > kMaxArchiveName)
            return std::nullopt;
        if (const std::uint32_t dataStart = ProbeArchiveHeader(candidate); dataStart != 0)
            return ArchiveCandidate{std::move(candidate), dataStart, p};
        p += 1;
    }
    return std::nullopt;
}

bool IsOpenArchive(std::string_view archiveName)
{
    const ArchiveState& state = State();
    return state.file && EqualsIgnoringAsciiCase(state.name, archiveName);
}

bool OpenArchiveFile(std::string_view archiveName)
{
    // Closing first drops the old directory, so records from two archives never mix; the table is
    // made here so ReadArchiveDirectory finds it.
    CloseArchiveFile();
    ArchiveScrambleTable();
    ArchiveState& state = State();
    state.file = OpenForReading(archiveName);
    if (!state.file)
        return false;
    state.name = archiveName;
    // Seeks the buffer to the end to learn the size; ReadAt repositions before every read, so the
    // position left here does not matter.
    const std::streamoff size = state.file->rdbuf()->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (size < 0) {
        CloseArchiveFile();
        return false;
    }
    state.fileSize = static_cast<std::uint64_t>(size);
    return true;
}

void CloseArchiveFile()
{
    ArchiveState& state = State();
    state.file.reset();
    state.name.clear();
    state.fileSize = 0;
    state.directory.clear();
}

bool ReadArchiveDirectory(std::uint32_t dataStart)
{
    ArchiveState& state = State();
    if (!state.file || state.name.empty() || !state.table)
        return false;
    std::uint64_t offset = dataStart;
    std::array<std::uint8_t, ArchiveEntry::kStoredBytes> bytes;
    // Each record must lie inside the file, and the chain must move past the record it leaves, so the walk ends.
    while (offset < state.fileSize && ReadAt(*state.file, offset, bytes.data(), bytes.size())) {
        state.directory.push_back(DecodeEntry(bytes, *state.table));
        const std::uint64_t next = state.directory.back().nextOffset;
        // Example: a record at 1000 must point to 1316 or later. A pointer back, into itself, or
        // zero ends the walk, and that record is still kept.
        if (next < offset + ArchiveEntry::kStoredBytes)
            break;
        offset = next;
    }
    // True even when no record could be read.
    return true;
}

const ArchiveEntry* FindArchiveEntry(std::string_view innerName)
{
    // A name of 260 or more characters could not fit the stored field, so it matches nothing.
    if (innerName.empty() || innerName.size() >= ArchiveEntry::kNameField)
        return nullptr;
    const auto& directory = State().directory;
    // Searches from the back so a later record shadows an earlier one with the same name.
    for (auto entry = directory.rbegin(); entry != directory.rend(); ++entry) {
        if (EqualsIgnoringAsciiCase(entry->name, innerName))
            return &*entry;
    }
    return nullptr;
}

const std::vector<ArchiveEntry>& ArchiveDirectoryEntries()
{
    return State().directory;
}

// Decode order: decipher whole 8-byte blocks (a shorter tail stays as stored), unscramble every byte, then
// inflate when the entry is compressed.
std::optional<std::vector<std::uint8_t>> ReadArchiveEntry(const ArchiveEntry& entry)
{
    ArchiveState& state = State();
    if (!state.file || !SizesArePlausible(entry, state.fileSize))
        return std::nullopt;
    if (entry.Enciphered() && !ArchiveKeyIsSet())
        return std::nullopt;

    std::vector<std::uint8_t> stored(entry.storedSize);
    if (!ReadAt(*state.file, entry.dataOffset, stored.data(), stored.size()))
        return std::nullopt;

    if (entry.Enciphered()) {
        const IceKey& key = ArchiveKey();
        // Decrypts in place; for a 13-byte entry bytes 0-7 are deciphered and bytes 8-12 stay as
        // stored.
        for (std::size_t block = 0; block + 8 <= stored.size(); block += 8)
            key.Decrypt(stored.data() + block, stored.data() + block);
    }
    ArchiveScrambleTable().Apply(stored.data(), stored.data(), static_cast<int>(stored.size()));
    if (!entry.Compressed())
        return stored;

    // A compressed entry decodes to at least one byte; its claimed size is only a bound until zlib delivers.
    if (entry.decodedSize == 0)
        return std::nullopt;
    return InflateExactly(stored.data(), entry.storedSize, entry.decodedSize);
}

ScrambleTable& ArchiveScrambleTable()
{
    ArchiveState& state = State();
    // The seed setting is read only when the table is created, so a changed setting takes effect
    // only after the table is destroyed.
    if (!state.table)
        state.table = std::make_unique<ScrambleTable>();
    return *state.table;
}

void DestroyArchiveScrambleTable()
{
    State().table.reset();
}

void ResetArchiveState()
{
    CloseArchiveFile();
    DestroyArchiveScrambleTable();
    ForgetArchiveKey();
}
