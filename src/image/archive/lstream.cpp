/*
 * Implements lstream's two modes. open() resets the stream and tries OpenFromArchive first, which
 * takes the entry's bytes from ReadArchiveEntry into buffer_; only when that fails does it fall
 * back to OpenOnDisk. After that, inArchive_ decides the branch that seekg, read, tellg, is_open
 * and eof each take. Archive mode works on position_ and size_ over buffer_; disk mode works on
 * diskFile_, with diskFail_ and diskBad_ standing in for the stream's state.
 */
#include "image/archive/lstream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "image/archive/ArchiveKey.h"
#include "image/archive/ArchiveState.h"
#include "foundation/AsciiCase.h"
#include "platform/HostPath.h"

namespace {

// Longest name the archive layer takes (it kept names in 260-byte buffers); longer names are read from disk only.
constexpr std::size_t kMaxArchivePath = 259;

// The one entry ListArchive leaves out, matched ignoring ASCII case.
constexpr std::string_view kHeaderEntryName = "the lstream header";

// Seconds between 1601-01-01 (FILETIME's epoch) and 1970-01-01.
constexpr std::int64_t kFileTimeEpochOffset = 11644473600;

// Kind is 2 for enciphered plus 1 for compressed, and both sizes are narrowed to int. The time is
// FILETIME ticks of 100 ns: 116444736000000000 / 10^7 = 11644473600 seconds, minus the offset, is
// 0, the Unix epoch, which is then broken down in local time. If localtime_r fails, the date
// fields keep their initial values.
ArchiveFileInfo MakeListing(const ArchiveEntry& entry)
{
    ArchiveFileInfo info;
    info.name = entry.name;
    info.storedSize = static_cast<int>(entry.storedSize);
    info.decodedSize = static_cast<int>(entry.decodedSize);
    info.kind = (entry.Enciphered() ? 2 : 0) | (entry.Compressed() ? 1 : 0);

    const std::uint64_t fileTime = (std::uint64_t{entry.timeHigh} << 32) | entry.timeLow;
    const std::time_t seconds = static_cast<std::time_t>(fileTime / 10000000u) - kFileTimeEpochOffset;
    std::tm local{};
    if (localtime_r(&seconds, &local) != nullptr) {
        info.second = static_cast<std::uint8_t>(local.tm_sec);
        info.minute = static_cast<std::uint8_t>(local.tm_min);
        info.hour = static_cast<std::uint8_t>(local.tm_hour);
        info.day = static_cast<std::uint8_t>(local.tm_mday);
        info.month = static_cast<std::uint8_t>(local.tm_mon + 1);
        info.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    }
    return info;
}

} // namespace

lstream::lstream() = default;

lstream::lstream(const char* fileName, int mode, int prot)
{
    open(fileName, mode, prot);
}

lstream::~lstream()
{
    close();
}

// Mode and prot are ignored. Returns 0 only for a null name, so a disk file that fails to open
// still returns 1. The second close() discards what the failed archive attempt left behind, but
// error_ survives it; an empty name therefore gives a disk stream whose tellg() reports 0.
int lstream::open(const char* fileName, int, int)
{
    close();
    error_ = false;
    position_ = 0;
    size_ = 0;
    lastCount_ = 0;

    if (OpenFromArchive(fileName)) {
        inArchive_ = true;
        position_ = 0;
        return 1;
    }
    inArchive_ = false;
    close();
    if (fileName == nullptr)
        return 0;
    OpenOnDisk(fileName);
    return 1;
}

// diskStream_ is set even if the open fails. Later reads then set diskFail_, while eof() stays
// false.
void lstream::OpenOnDisk(const char* fileName)
{
    diskStream_ = true;
    diskFail_ = false;
    diskBad_ = false;
    const auto path = ResolveHostPath(fileName);
    if (auto file = std::make_unique<ReadingFile>(); path && OpenToRead(*file, *path))
        diskFile_ = std::move(file);
    else
        diskFail_ = true;
}

bool lstream::OpenFromArchive(const char* fileName)
{
    if (fileName == nullptr)
        return false;
    const std::string_view name(fileName);
    // Names that are too long skip the archive quietly, whereas an empty name also sets error_.
    if (name.size() > kMaxArchivePath)
        return false;
    if (name.empty()) {
        error_ = true;
        return false;
    }

    const auto candidate = FindArchiveForPath(name);
    if (!candidate)
        return false;
    ArchiveScrambleTable();

    if (!IsOpenArchive(candidate->archiveName)) {
        if (!OpenArchiveFile(candidate->archiveName))
            return false;
        // A non-zero keySet_ skips the settings key, and it is cleared so it counts for this one
        // archive opening only.
        if (keySet_ == 0)
            SetArchiveKeyFromSettings(*this);
        keySet_ = 0;
        if (!ReadArchiveDirectory(candidate->dataStart))
            return false;
    }

    // The inner name follows the separator that ended the archive's prefix; a prefix that took the whole path
    // leaves no inner name.
    std::string inner(name.substr(std::min(candidate->prefixLength + 1, name.size())));
    // With prefixLength 4 and "game\sky\a.cel", inner becomes "sky/a.cel", since entries are
    // looked up with forward slashes.
    std::replace(inner.begin(), inner.end(), '\\', '/');

    const ArchiveEntry* entry = FindArchiveEntry(inner);
    if (entry == nullptr)
        return false;
    auto bytes = ReadArchiveEntry(*entry);
    if (!bytes)
        return false;
    buffer_ = std::move(*bytes);
    holdsEntry_ = true;
    size_ = entry->decodedSize;
    return true;
}

// Resets the mode flags and the scramble table but not error_, which open() clears. The archive
// file stays open until CloseArchive.
int lstream::close()
{
    diskFile_.reset();
    diskStream_ = false;
    diskFail_ = false;
    diskBad_ = false;
    buffer_ = {};
    holdsEntry_ = false;
    DestroyArchiveScrambleTable();
    inArchive_ = false;
    keySet_ = 0;
    return 1;
}

void lstream::CloseArchive()
{
    close();
    CloseArchiveFile();
}

lstream& lstream::seekg(std::int64_t offset, int direction)
{
    if (inArchive_) {
        std::int64_t target;
        switch (direction) {
        // With size_ 100, seekg(-10, end) gives 90, while seekg(5, end) and seekg(-1, beg) both
        // give 100. An unknown direction changes nothing.
        case beg: target = offset; break;
        case cur: target = std::int64_t{position_} + offset; break;
        case end: target = std::int64_t{size_} + offset; break;
        default: return *this;
        }
        // A position before the start wrapped to a large unsigned value, so it lands at the end as well.
        position_ = (target < 0 || target > std::int64_t{size_}) ? size_ : static_cast<std::uint32_t>(target);
        return *this;
    }
    if (!diskFile_)
        return *this;
    std::ios_base::seekdir whence;
    switch (direction) {
    case beg: whence = std::ios_base::beg; break;
    case cur: whence = std::ios_base::cur; break;
    case end: whence = std::ios_base::end; break;
    default: diskFail_ = true; return *this;
    }
    // The seek goes to the buffer, so it works even after a failed read, but it never clears
    // diskFail_.
    if (diskFile_->rdbuf()->pubseekoff(offset, whence, std::ios_base::in) < 0)
        diskFail_ = true;
    return *this;
}

lstream& lstream::read(char* buffer, int count)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(buffer), count);
}

lstream& lstream::read(unsigned char* buffer, int count)
{
    return ReadBytes(buffer, count);
}

lstream& lstream::read(signed char* buffer, int count)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(buffer), count);
}

lstream& lstream::ReadBytes(std::uint8_t* buffer, int count)
{
    lastCount_ = 0;
    if (count <= 0 || buffer == nullptr)
        return *this;
    if (inArchive_) {
        // seekg's clamp and the min below keep position_ at or below size_, so available cannot
        // wrap.
        const std::uint32_t available = size_ - position_;
        const std::uint32_t n = std::min(static_cast<std::uint32_t>(count), available);
        if (n > 0)
            std::memcpy(buffer, buffer_.data() + position_, n);
        position_ += n;
        lastCount_ = static_cast<int>(n);
        return *this;
    }
    if (!diskStream_)
        return *this;
    if (!diskFile_ || diskFail_ || diskBad_) {
        diskFail_ = true;
        return *this;
    }
    diskFile_->read(reinterpret_cast<char*>(buffer), count);
    lastCount_ = static_cast<int>(diskFile_->gcount());
    // One short disk read fails the stream for good; only a device error also sets diskBad_, which
    // eof() reports.
    if (lastCount_ < count) {
        diskFail_ = true;
        if (diskFile_->bad())
            diskBad_ = true;
    }
    return *this;
}

std::uint64_t lstream::tellg() const
{
    if (error_)
        return 0;
    if (inArchive_)
        return position_;
    if (!diskFile_)
        return 0;
    // Asks the buffer rather than the stream, so a failed stream still reports its position.
    const std::streamoff position = diskFile_->rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

bool lstream::is_open() const
{
    if (inArchive_)
        return error_ || holdsEntry_;
    return diskFile_ && !diskFail_ && !diskBad_;
}

bool lstream::eof() const
{
    if (inArchive_)
        return error_ ? false : !holdsEntry_;
    if (!diskStream_)
        return true;
    return diskBad_;
}

std::vector<ArchiveFileInfo> lstream::ListArchive() const
{
    std::vector<ArchiveFileInfo> listing;
    // A disk stream also counts as open here, so it lists the archive directory too.
    if (!is_open())
        return listing;
    for (const ArchiveEntry& entry : ArchiveDirectoryEntries()) {
        if (!EqualsIgnoringAsciiCase(entry.name, kHeaderEntryName))
            listing.push_back(MakeListing(entry));
    }
    return listing;
}
