#include "tagfile/TagFileWriter.h"

#include "tagfile/TagFileReader.h"

#include "platform/HostPath.h"
#include "tagfile/Tags.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <span>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadBlock = 64 * 1024;
constexpr uint32_t kInitialCapacity = 1'024'000;
constexpr uint64_t kLargestFile = 0xFFFFFFFFu;
// The reader holds as many levels as the writer opens, so a file that closes reads back.
static_assert(TagFileReader::kLevels == TagFileWriter::kMaxLevels + 1);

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
    buffer_.reset();
    used_ = 0;
    capacity_ = 0;
    error_.clear();
    written_ = false;
    depth_ = -1;
    file_.emplace();
    if (!file_->Open(path.c_str())) {
        Fail(file_->Error());
        file_.reset();
        return false;
    }
    open_ = true;
    BeginChunk(rootTag);
    WriteInt(VERSION.Id(), 1);
    return true;
}

bool TagFileWriter::Close()
{
    if (!open_)
        return written_;
    if (depth_ > 0)
        Fail(std::to_string(depth_) + " chunk(s) not ended before Close");
    else if (depth_ < 0)
        Fail("the root chunk was ended before Close");
    EndChunk();
    if (!Failed() && !(file_->Write(std::span<const uint8_t>(buffer_.get(), used_)) && file_->Commit()))
        Fail(file_->Error());
    written_ = !Failed();
    open_ = false;
    depth_ = -1;
    file_.reset();
    buffer_.reset();
    used_ = 0;
    capacity_ = 0;
    return written_;
}

bool TagFileWriter::MakeRoom(size_t n)
{
    if (!open_ || Failed())
        return false;
    const size_t used = used_;
    if (depth_ < 0 && used > 0) {
        Fail("bytes written after the root chunk ended");
        return false;
    }
    if (n > kLargestFile - used) {
        Fail("the file would be larger than 4 GB");
        return false;
    }
    // The block starts at 1,024,000 bytes and grows when used + n would reach its capacity, doubling until
    // used + n stays below it.
    if (used + n < capacity_)
        return true;
    uint64_t capacity = capacity_ > 0 ? capacity_ : kInitialCapacity;
    while (used + n >= capacity)
        capacity *= 2;
    capacity = std::min(capacity, kLargestFile);
    try {
        auto grown = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(capacity));
        if (used > 0)
            std::memcpy(grown.get(), buffer_.get(), used);
        buffer_ = std::move(grown);
    } catch (const std::bad_alloc&) {
        Fail("out of memory for " + std::to_string(capacity) + " bytes");
        return false;
    }
    capacity_ = static_cast<uint32_t>(capacity);
    return true;
}

void TagFileWriter::Fail(const std::string& reason)
{
    if (error_.empty())
        error_ = reason;
}

bool TagFileWriter::RoomForLevel()
{
    if (depth_ + 1 < kMaxLevels)
        return true;
    Fail("more than 64 chunk levels open");
    return false;
}

void TagFileWriter::BeginChunk(int tagWord)
{
    if (!Accepts(8) || !RoomForLevel())
        return;
    const auto word = static_cast<uint32_t>(tagWord);
    uint8_t* at = buffer_.get() + used_;
    Store(at, word);
    Store(at + 4, 0);
    if (depth_ >= 0)
        hasChildren_[depth_] = true;
    ++depth_;
    hasChildren_[depth_] = false;
    tagWord_[depth_] = word;
    chunkStart_[depth_] = static_cast<uint32_t>(used_ + 4);
    used_ += 8;
}

void TagFileWriter::EndChunk()
{
    if (!open_ || Failed())
        return;
    if (depth_ < 0) {
        Fail("EndChunk without an open chunk");
        return;
    }
    const uint32_t start = chunkStart_[depth_];
    uint8_t* lengthField = buffer_.get() + start;
    if (hasChildren_[depth_])
        Store(lengthField - 4, tagWord_[depth_] | kHasChildren);
    Store(lengthField, static_cast<uint32_t>(used_ - start - 4));
    --depth_;
}

void TagFileWriter::PutBytes(const void* data, size_t n)
{
    if (n == 0 || !Accepts(n))
        return;
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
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
    std::error_code error;
    if (!host || !fs::is_regular_file(*host, error))
        return false;
    const uintmax_t size = fs::file_size(*host, error);
    if (error || size > embedLimit_)
        return false;
    std::ifstream in(*host, std::ios::binary);
    if (!in)
        return false;
    // Read in blocks up to the limit, not by the size seen above: the file may grow while it is read.
    std::vector<uint8_t> bytes;
    std::vector<char> block(kReadBlock);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<size_t>(in.gcount());
        if (got > embedLimit_ - bytes.size())
            return false;
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    if (in.bad())
        return false;
    WriteRaw(tag, bytes.data(), bytes.size());
    return !Failed();
}
