/*
 * Implements the writer's work outside the header: opening and closing the staged file, checking
 * and appending payload bytes, sending the window to the file, mending headers already flushed,
 * and embedding a host file as a raw chunk. Bytes gather in buffer_ and reach the file through
 * Flush, with flushed_ plus used_ giving the file's end and roomInFile_ counting down toward the
 * 32-bit limit. Calls run Open, then balanced BeginChunk/EndChunk pairs, then Close or
 * CloseStaged, which share Finish and Shut. Fail keeps only the first reason, and every append
 * checks it first.
 */
#include "tagfile/TagFileWriter.h"

#include "tagfile/TagFileReader.h"

#include "platform/HostPath.h"
#include "platform/ReadingFile.h"
#include "tagfile/Tags.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadBlock = 64 * 1024;
// Chunk offsets are kept as uint32_t, so the file may hold at most 0xFFFFFFFF bytes.
constexpr uint64_t kLargestFile = 0xFFFFFFFFu;
// The reader holds as many levels as the writer opens, so a file that closes reads back.
static_assert(TagFileReader::kLevels == TagFileWriter::kMaxLevels + 1);

// For example, tag 5 with kStringType gives 0x60000005.
int Typed(int tag, uint32_t type)
{
    return static_cast<int>(static_cast<uint32_t>(tag) | type);
}

}  // namespace

TagFileWriter::~TagFileWriter()
{
    Close();
}

bool TagFileWriter::Open(const QenStr& path, int rootTag)
{
    if (open_)
        Close();
    used_ = 0;
    flushed_ = 0;
    roomInFile_ = kLargestFile;
    error_.clear();
    written_ = false;
    // At -1, the root's BeginChunk opens level 0, and CanAppend accepts it only while End() is
    // still 0.
    depth_ = -1;
    // The window is allocated once and reused by every later Open.
    if (!buffer_) {
        try {
            buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kWindowBytes);
        } catch (const std::bad_alloc&) {
            Fail("out of memory for " + std::to_string(kWindowBytes) + " bytes");
            return false;
        }
    }
    file_ = std::make_unique<ReplacingFile>();
    if (!file_->Open(path.c_str())) {
        Fail(file_->Error());
        file_.reset();
        return false;
    }
    open_ = true;
    BeginChunk(rootTag);
    // VERSION is the root's first child, so the root's children bit is always set.
    WriteInt(VERSION.Id(), 1);
    return true;
}

bool TagFileWriter::Finish()
{
    // After balanced calls only the root is open, at depth 0; EndChunk still runs but does nothing
    // once Fail has recorded an error.
    if (depth_ > 0)
        Fail(std::to_string(depth_) + " chunk(s) not ended before Close");
    else if (depth_ < 0)
        Fail("the root chunk was ended before Close");
    EndChunk();
    if (!Failed())
        Flush();
    return !Failed();
}

void TagFileWriter::Shut()
{
    // Close on a closed writer returns this, so a second Close repeats the answer.
    written_ = !Failed();
    open_ = false;
    depth_ = -1;
    file_.reset();
    used_ = 0;
    flushed_ = 0;
}

bool TagFileWriter::Close()
{
    if (!open_)
        return written_;
    // Commit runs only when every byte reached the staged file.
    if (Finish() && !file_->Commit())
        Fail(file_->Error());
    Shut();
    return written_;
}

std::unique_ptr<ReplacingFile> TagFileWriter::CloseStaged()
{
    if (!open_)
        return nullptr;
    std::unique_ptr<ReplacingFile> staged;
    // On failure file_ stays, and Shut's reset drops the temporary file.
    if (Finish())
        staged = std::move(file_);
    Shut();
    return staged;
}

bool TagFileWriter::CanAppend(size_t n)
{
    if (!open_ || Failed())
        return false;
    if (depth_ < 0 && End() > 0) {
        Fail("bytes written after the root chunk ended");
        return false;
    }
    if (n > roomInFile_) {
        Fail("the file would be larger than 4 GB");
        return false;
    }
    return true;
}

bool TagFileWriter::MakeRoom(size_t n)
{
    // Once Flush empties the window, any n up to kWindowBytes fits.
    return CanAppend(n) && (n <= kWindowBytes - used_ || Flush());
}

bool TagFileWriter::Flush()
{
    if (used_ == 0)
        return true;
    // The window goes out whole, which is why EndChunk finds a header either wholly in the window
    // or wholly in the file.
    if (!file_->Write(std::span<const uint8_t>(buffer_.get(), used_))) {
        Fail(file_->Error());
        return false;
    }
    flushed_ += used_;
    used_ = 0;
    return true;
}

void TagFileWriter::Fail(const std::string& reason)
{
    if (error_.empty())
        error_ = reason;
}

void TagFileWriter::MendInFile(uint64_t header, uint32_t word, uint32_t length)
{
    uint8_t bytes[8];
    Store(bytes, word);
    Store(bytes + 4, length);
    if (!file_->WriteAt(header, bytes))
        Fail(file_->Error());
}

void TagFileWriter::PutBytes(const void* data, size_t n)
{
    if (n == 0 || !CanAppend(n))
        return;
    const auto* from = static_cast<const uint8_t*>(data);
    // For example, with 200 KB used and 100 KB to put, 56 KB fill the window, which is flushed,
    // and the other 44 KB are copied.
    while (n > 0) {
        if (used_ == kWindowBytes && !Flush())
            return;
        // What fills no window of its own goes to the file as it is.
        if (used_ == 0 && n >= kWindowBytes) {
            if (!file_->Write(std::span<const uint8_t>(from, n))) {
                Fail(file_->Error());
                return;
            }
            // Advance only counts window bytes, so the file's counters are moved here directly.
            flushed_ += n;
            roomInFile_ -= n;
            return;
        }
        const size_t taken = std::min(n, kWindowBytes - used_);
        std::memcpy(buffer_.get() + used_, from, taken);
        Advance(taken);
        from += taken;
        n -= taken;
    }
}

void TagFileWriter::WriteRaw(int tag, const void* data, size_t n)
{
    BeginChunk(tag);
    PutBytes(data, n);
    EndChunk();
}

void TagFileWriter::WriteString(int tag, const QenStr& text)
{
    BeginChunk(Typed(tag, kStringType));
    PutBytes(text.c_str(), static_cast<size_t>(text.Length()));
    EndChunk();
}

bool TagFileWriter::WriteFile(int tag, const QenStr& path)
{
    if (!open_ || Failed())
        return false;
    const std::optional<fs::path> host = ResolveHostPath(path.c_str());
    ReadingFile in;
    // A missing or unreadable file returns false without calling Fail, so the writer stays usable.
    if (!host || !OpenToRead(in, *host))
        return false;
    // Read in blocks to the end of the file, up to the limit: the size the file system gives is a hint only.
    std::vector<uint8_t> bytes;
    std::vector<char> block(kReadBlock);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<size_t>(in.gcount());
        // The check comes before the append, so the subtraction cannot wrap.
        if (got > embedLimit_ - bytes.size()) {
            Fail(host->string() + " is larger than " + std::to_string(embedLimit_) +
                 " bytes, the most a file can be embedded with");
            return false;
        }
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    // The end of the file also ends the loop, but only bad() marks a read error.
    if (in.bad())
        return false;
    WriteRaw(tag, bytes.data(), bytes.size());
    return !Failed();
}
