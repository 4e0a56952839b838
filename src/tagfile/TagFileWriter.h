#pragma once

#include "foundation/QenStr.h"
#include "platform/FileReplace.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Writes one tagged chunk file and puts it in place when closed.
//
// Chunk layout, every value 4 bytes little-endian: tag word, payload length, payload. Tag word bits 0-28 are the
// tag number, bits 29-30 the payload type (kIntType, kFloatType, kStringType, 0 for raw or container), bit 31
// is set when at least one child chunk was begun inside the chunk. A file is one root container whose first
// child is VERSION = 1.
//
// The bytes stream through a fixed window to a temporary file beside the target; a chunk's length and
// children bit are mended in place when it ends. The target file is replaced only by a successful Close, so an
// interrupted build leaves the previous file whole. Any misuse or failure (a file that cannot be created or
// written, nesting past kMaxLevels, unbalanced chunks, more than 4 GB) is sticky: later calls are ignored,
// Close puts nothing in place and returns false, and Error() says why.
class TagFileWriter {
public:
    static constexpr uint32_t kIntType = 0x20000000;
    static constexpr uint32_t kFloatType = 0x40000000;
    static constexpr uint32_t kStringType = 0x60000000;
    static constexpr uint32_t kHasChildren = 0x80000000;
    // Open chunk levels, the root included.
    static constexpr int kMaxLevels = 64;
    static constexpr uint64_t kDefaultEmbedLimit = 64ull * 1024 * 1024;

    TagFileWriter() = default;
    TagFileWriter(const TagFileWriter&) = delete;
    TagFileWriter& operator=(const TagFileWriter&) = delete;
    // Closes, so a writer dropped without Close still puts a complete file in place.
    ~TagFileWriter();

    // Starts a new file at path (a Windows-form path) with the root chunk rootTag and VERSION = 1 written;
    // the root stays open. A writer still open is closed first. False when the file cannot be created.
    bool Open(const QenStr& path, int rootTag);
    // Ends the root and replaces the target by the bytes built. True when the file is in place; calling it
    // again returns the same answer and does nothing else.
    bool Close();
    // Ends the root and hands over the whole file, written under its temporary name (which can be read) but not
    // in place: the caller commits it or drops it, which removes it. Null when it could not be written (Error()
    // says why). Close then repeats whether this succeeded.
    std::unique_ptr<ReplacingFile> CloseStaged();

    // tagWord is the tag number, optionally with type bits.
    void BeginChunk(int tagWord);
    void EndChunk();

    // Payload bytes of the open chunk, without a header.
    void PutBytes(const void* data, size_t n);
    void PutInt(int value) { PutU32(static_cast<uint32_t>(value)); }
    void PutFloat(float value) { PutU32(std::bit_cast<uint32_t>(value)); }

    void WriteRaw(int tag, const void* data, size_t n);
    void WriteInt(int tag, int value);
    void WriteFloat(int tag, float value);
    // The characters without terminator; an empty text gives a chunk of length 0.
    void WriteString(int tag, const QenStr& text);
    // A raw chunk of the floats x, y, z (12 bytes); Vector3 lives in the engine, above this library.
    template <typename Vector3>
    void WriteVector3(int tag, const Vector3& v);
    // A raw chunk of the floats u, v (8 bytes).
    template <typename Vector2>
    void WriteVector2(int tag, const Vector2& v);

    // A raw chunk holding the whole contents of the regular file at path (a Windows-form path). When the file
    // is missing, is not a regular file or cannot be read, no chunk is written and the answer is false; the writer
    // itself stays usable. A file larger than the embed limit fails the writer (Error() names the file and the
    // limit): the file asked for cannot be written whole.
    bool WriteFile(int tag, const QenStr& path);
    void SetEmbedLimit(uint64_t bytes) { embedLimit_ = bytes; }

    bool IsOpen() const { return open_; }
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

private:
    // Bytes gathered before they go to the file: small enough to stay in cache, large enough that the writes
    // cost little.
    static constexpr size_t kWindowBytes = 256 * 1024;

    // Whether n more bytes (n at most kWindowBytes) may be appended at once, contiguous in the window: open, not
    // failed, the file stays within 32 bits and the window has room.
    bool Accepts(size_t n)
    {
        if (open_ && depth_ >= 0 && n <= kWindowBytes - used_ && n <= roomInFile_ && error_.empty())
            return true;
        return MakeRoom(n);
    }
    // Accepts' checks in full, sending the window to the file when it lacks room.
    bool MakeRoom(size_t n);
    // Whether n more bytes may be appended, in pieces: open, not failed, not past the root and within 4 GB.
    bool CanAppend(size_t n);
    // Sends the window's bytes to the file.
    bool Flush();
    // Counts n bytes as appended to the window.
    void Advance(size_t n)
    {
        used_ += n;
        roomInFile_ -= n;
    }
    // The end of the file: every byte written so far, in the file and in the window.
    uint64_t End() const { return flushed_ + used_; }
    // Ends the root and sends every byte to the file; false when anything failed.
    bool Finish();
    // After Close or CloseStaged: records the answer and lets the file go.
    void Shut();
    void Fail(const std::string& reason);
    // Fails when one more level cannot be opened; the answer is whether it can.
    bool RoomForLevel()
    {
        if (depth_ + 1 < kMaxLevels)
            return true;
        Fail("more than 64 chunk levels open");
        return false;
    }
    // EndChunk's mending of a header that has gone to the file already.
    void MendInFile(uint64_t header, uint32_t word, uint32_t length);
    // The low four bytes of value at at, least significant first.
    static void Store(uint8_t* at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void PutU32(uint32_t value)
    {
        if (Accepts(4)) {
            Store(buffer_.get() + used_, value);
            Advance(4);
        }
    }
    // A whole chunk of a length known up front, as BeginChunk, length bytes of payload and EndChunk would write
    // it: the header is written and the answer is where the payload goes, or null when nothing may be written.
    uint8_t* LeafChunk(uint32_t tagWord, uint32_t length);

    std::unique_ptr<ReplacingFile> file_;
    // The bytes after the first flushed_ bytes of the file: used_ bytes of a block of kWindowBytes.
    std::unique_ptr<uint8_t[]> buffer_;
    size_t used_ = 0;
    uint64_t flushed_ = 0;
    // How many more bytes the file may take before it would pass 4 GB.
    uint64_t roomInFile_ = 0;
    bool open_ = false;
    bool written_ = false;
    std::string error_;
    // Per open level: where its length field is in the file, its tag word as written, and whether a child was
    // begun in it.
    std::array<uint32_t, kMaxLevels> chunkStart_{};
    std::array<uint32_t, kMaxLevels> tagWord_{};
    std::array<bool, kMaxLevels> hasChildren_{};
    int depth_ = -1;
    uint64_t embedLimit_ = kDefaultEmbedLimit;
};

inline uint8_t* TagFileWriter::LeafChunk(uint32_t tagWord, uint32_t length)
{
    if (!Accepts(8 + size_t{length}) || !RoomForLevel())
        return nullptr;
    if (depth_ >= 0)
        hasChildren_[depth_] = true;
    uint8_t* at = buffer_.get() + used_;
    Store(at, tagWord);
    Store(at + 4, length);
    Advance(8 + size_t{length});
    return at + 8;
}

inline void TagFileWriter::BeginChunk(int tagWord)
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
    chunkStart_[depth_] = static_cast<uint32_t>(End() + 4);
    Advance(8);
}

inline void TagFileWriter::EndChunk()
{
    if (!open_ || !error_.empty())
        return;
    if (depth_ < 0) {
        Fail("EndChunk without an open chunk");
        return;
    }
    const uint64_t header = chunkStart_[depth_] - 4;
    const uint32_t word = hasChildren_[depth_] ? tagWord_[depth_] | kHasChildren : tagWord_[depth_];
    const auto length = static_cast<uint32_t>(End() - header - 8);
    --depth_;
    // A header goes to the file whole with its window, so it is mended either in the window or in the file.
    if (header < flushed_) {
        MendInFile(header, word, length);
        return;
    }
    uint8_t* at = buffer_.get() + (header - flushed_);
    Store(at, word);
    Store(at + 4, length);
}

inline void TagFileWriter::WriteInt(int tag, int value)
{
    if (uint8_t* at = LeafChunk(static_cast<uint32_t>(tag) | kIntType, 4))
        Store(at, static_cast<uint32_t>(value));
}

inline void TagFileWriter::WriteFloat(int tag, float value)
{
    if (uint8_t* at = LeafChunk(static_cast<uint32_t>(tag) | kFloatType, 4))
        Store(at, std::bit_cast<uint32_t>(value));
}

template <typename Vector3>
void TagFileWriter::WriteVector3(int tag, const Vector3& v)
{
    if (uint8_t* at = LeafChunk(static_cast<uint32_t>(tag), 12)) {
        Store(at, std::bit_cast<uint32_t>(static_cast<float>(v.x)));
        Store(at + 4, std::bit_cast<uint32_t>(static_cast<float>(v.y)));
        Store(at + 8, std::bit_cast<uint32_t>(static_cast<float>(v.z)));
    }
}

template <typename Vector2>
void TagFileWriter::WriteVector2(int tag, const Vector2& v)
{
    if (uint8_t* at = LeafChunk(static_cast<uint32_t>(tag), 8)) {
        Store(at, std::bit_cast<uint32_t>(static_cast<float>(v.u)));
        Store(at + 4, std::bit_cast<uint32_t>(static_cast<float>(v.v)));
    }
}
