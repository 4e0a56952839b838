#include "tagfile/TagFileReader.h"

#include "platform/FileReplace.h"
#include "platform/HostPath.h"
#include "tagfile/Tags.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Large enough that a walk over many small chunks costs one file read per window, small enough to keep a
// header-only read of a large file cheap.
constexpr size_t kWindowSize = 256 * 1024;
constexpr size_t kHeaderSize = 8;
constexpr uint32_t kTagMask = 0x1FFFFFFF;
constexpr uint32_t kTypeMask = 0x60000000;
constexpr uint32_t kHasChildrenBit = 0x80000000;

// The four bytes at bytes, least significant first.
uint32_t Load32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

}  // namespace

TagFileReader::TagFileReader() = default;

TagFileReader::~TagFileReader()
{
    Close();
}

int TagFileReader::Open(const QenStr& fileName, int rootTag)
{
    const std::optional<fs::path> host = ResolveHostPath(fileName.c_str());
    return OpenHostFile(host.value_or(fs::path()), rootTag);
}

int TagFileReader::OpenHostFile(const fs::path& hostFile, int rootTag)
{
    Close();
    error_ = TagFileError::None;
    failedDepth_ = -1;
    // Unbuffered: the window below does the buffering, and large payloads go straight to the caller.
    stream_.rdbuf()->pubsetbuf(nullptr, 0);
    if (hostFile.empty() || !OpenToRead(stream_, hostFile)) {
        Close();
        return 0;
    }
    // Where reading finds the end, whatever size the file system gives.
    const std::streamoff size = stream_.rdbuf()->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (size < 0) {
        Close();
        return 0;
    }
    open_ = true;
    fileSize_ = static_cast<uint64_t>(size);
    window_.resize(static_cast<size_t>(std::min<uintmax_t>(size, kWindowSize)));
    windowStart_ = 0;
    windowFill_ = 0;

    Rewind();
    if (!NextChunk()) {
        Close();
        return 0;
    }
    // A root numbered 0 would answer "not open", so it is closed as well.
    if (rootTag < 0) {
        const int root = state_.tag;
        if (root == 0)
            Close();
        return root;
    }
    if (state_.tag != rootTag) {
        Close();
        return 0;
    }
    Position root;
    SavePosition(root);
    int version = 0;
    if (!FindNext(VERSION.Id()) || !ReadInt(&version) || version != 1) {
        Close();
        return 0;
    }
    RestorePosition(root);
    return 1;
}

void TagFileReader::Close()
{
    if (stream_.is_open())
        stream_.close();
    open_ = false;
    stream_.clear();
    fileSize_ = 0;
    window_ = {};
    windowStart_ = 0;
    windowFill_ = 0;
    Rewind();
}

void TagFileReader::Rewind()
{
    state_ = Position();
    length_ = 0;
}

bool TagFileReader::Fail(TagFileError error)
{
    if (error_ == TagFileError::None)
        error_ = error;
    if (!Failed())
        failedDepth_ = error == TagFileError::Io ? 0 : state_.depth;
    return false;
}

bool TagFileReader::NextChunk()
{
    if (!open_ || Failed())
        return false;
    Position& s = state_;

    // Settle ended levels: k levels ending at once owe k - 1 false answers, one to the loop of every enclosing
    // container that ended with the chunk just consumed.
    if (s.pendingEnds > 0 && --s.pendingEnds > 0)
        return false;
    if (s.touched && s.depth > 0)
        s.pos = s.levelEnd[s.depth];
    int ended = 0;
    while (s.depth > 0 && s.levelEnd[s.depth] <= s.pos) {
        --s.depth;
        ++ended;
    }
    if (ended > 0) {
        s.touched = false;
        s.pendingEnds = ended - 1;
        if (s.pendingEnds > 0)
            return false;
    }

    // A file is one root chunk: once the root has ended, bytes after it are not read as chunks.
    if (s.depth == 0 && s.pos > 0)
        return false;
    return TakeHeader();
}

bool TagFileReader::NextChild(int level)
{
    Position& s = state_;
    // A level whose end is still owed a false answer is open: the loop over its children has not ended.
    const int openDepth = s.depth + (s.pendingEnds > 1 ? s.pendingEnds - 1 : 0);
    if (!open_ || level < 1 || level >= kLevels || openDepth < level)
        return false;
    if (openDepth > level) {
        // Damage inside the child stays behind it.
        if (Failed() && failedDepth_ > level)
            failedDepth_ = -1;
        s.pos = s.levelEnd[level + 1];
        s.depth = level;
        s.pendingEnds = 0;
        s.touched = false;
    }
    return !Failed() && TakeHeader();
}

bool TagFileReader::TakeHeader()
{
    Position& s = state_;
    const uint64_t limit = Limit();
    if (s.pos >= limit)
        return false;
    if (limit - s.pos < kHeaderSize)
        return Fail(TagFileError::TruncatedHeader);
    const uint8_t* header = Window(s.pos, kHeaderSize);
    if (!header)
        return Fail(TagFileError::Io);
    const uint32_t word = Load32(header);
    const uint32_t length = Load32(header + 4);
    s.pos += kHeaderSize;
    if (length > limit - s.pos)
        return Fail(TagFileError::ChunkTooLong);
    if (s.depth + 1 >= kLevels)
        return Fail(TagFileError::TooDeep);

    ++s.depth;
    s.levelEnd[s.depth] = s.pos + length;
    s.hasChildren = (word & kHasChildrenBit) != 0;
    s.typeBits = word & kTypeMask;
    s.tag = static_cast<int>(word & kTagMask);
    length_ = length;
    return true;
}

const uint8_t* TagFileReader::Refill(uint64_t offset, size_t n)
{
    if (n > window_.size())
        return nullptr;
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(reinterpret_cast<char*>(window_.data()), static_cast<std::streamsize>(window_.size()));
    windowStart_ = offset;
    windowFill_ = static_cast<size_t>(stream_.gcount());
    if (windowFill_ < n)
        return nullptr;
    return window_.data();
}

bool TagFileReader::Read(void* buffer, size_t n)
{
    auto* out = static_cast<uint8_t*>(buffer);
    const uint64_t limit = Limit();
    const size_t held = state_.pos < limit ? static_cast<size_t>(std::min<uint64_t>(n, limit - state_.pos)) : 0;
    bool delivered = open_ && !Failed();
    if (delivered && held > 0 && held <= window_.size()) {
        const uint8_t* bytes = Window(state_.pos, held);
        if (bytes)
            std::memcpy(out, bytes, held);
        delivered = bytes != nullptr;
    } else if (delivered && held > 0) {
        // Larger than the window: straight from the file into the caller's buffer.
        stream_.clear();
        stream_.seekg(static_cast<std::streamoff>(state_.pos));
        stream_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(held));
        delivered = static_cast<size_t>(stream_.gcount()) == held;
    }
    if (!delivered) {
        std::fill(out, out + n, uint8_t{0});
        return open_ && !Failed() ? Fail(TagFileError::Io) : false;
    }
    std::fill(out + held, out + n, uint8_t{0});
    state_.pos += held;
    state_.touched = true;
    return held == n;
}

bool TagFileReader::ReadBool(bool* out)
{
    int value = 0;
    const bool whole = ReadInt(&value);
    *out = value != 0;
    return whole;
}

bool TagFileReader::ReadString(QenStr* out)
{
    out->Empty();
    std::string text;
    char block[4096];
    bool whole = true;
    for (uint32_t left = length_; left > 0 && !Failed();) {
        const size_t n = std::min<size_t>(left, sizeof block);
        whole = Read(block, n) && whole;
        std::copy_if(block, block + n, std::back_inserter(text), [](char c) { return c != '\0'; });
        left -= static_cast<uint32_t>(n);
    }
    *out = text.c_str();
    return whole && !Failed();
}

void TagFileReader::Skip()
{
    if (open_ && !Failed() && state_.depth > 0 && state_.pos < state_.levelEnd[state_.depth])
        state_.pos = state_.levelEnd[state_.depth];
}

bool TagFileReader::Find(int tag)
{
    Rewind();
    return NextChunk() && FindNext(tag);
}

bool TagFileReader::FindNext(int tag)
{
    while (NextChunk()) {
        if (state_.tag == tag)
            return true;
        Skip();
    }
    return false;
}

void TagFileReader::RestorePosition(const Position& state)
{
    if (state.depth < 0 || state.depth >= kLevels)
        return;
    Rewind();
    state_ = state;
}

bool TagFileReader::ExtractToFile(const QenStr& fileName)
{
    if (!IsOpen() || Failed())
        return false;
    ReplacingFile out;
    if (!out.Open(fileName.c_str()))
        return false;
    std::vector<uint8_t> block(std::min<size_t>(length_, kWindowSize));
    for (uint32_t left = length_; left > 0;) {
        const size_t n = std::min<size_t>(left, block.size());
        if (!Read(block.data(), n) || !out.Write(std::span(block.data(), n)))
            return false;
        left -= static_cast<uint32_t>(n);
    }
    return out.Commit();
}
