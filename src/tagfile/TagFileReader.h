#pragma once

#include "foundation/QenStr.h"
#include "platform/ReadingFile.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

// Why a walk ended early. Every one of them is sticky until the next Open.
enum class TagFileError {
    None,
    // The file could not be read where it said it had bytes.
    Io,
    // A chunk header runs past the end of its enclosing chunk or of the file.
    TruncatedHeader,
    // A chunk's length runs past the end of its enclosing chunk or of the file.
    ChunkTooLong,
    // Chunks nest deeper than the level table holds.
    TooDeep,
};

// Reads one tagged chunk file (layout: TagFileWriter.h) as a stream of chunk headers, keeping the end offset of
// every open chunk so that the nested loop "while NextChunk(): handle the tag or Skip" ends exactly when its
// container ends. Owns the open file and a read-ahead window over it; it never loads the whole file, so a
// caller that wants a few header fields reads only those.
//
// Nothing in the file is trusted: a length that runs past its enclosing chunk or the file, and nesting deeper
// than the level table, each stop the walk: NextChunk answers false, reads deliver zeros and Failed() is true.
// The damage stays inside the chunk that holds it: once the walk leaves that chunk (NextChild), it goes on with
// the chunk's next sibling, as it would after a chunk read whole, so every loader's records after it read the same
// whether it entered the damaged one or passed over it. A file that cannot be read stops the walk for good, and
// Error() keeps the first damage since Open. A payload shorter than what its loader reads does not stop the walk:
// see Read. Valid files read exactly as written.
class TagFileReader {
public:
    // Entries of the level table: entry 0 is the file itself, so 64 chunks can nest, the root and the innermost
    // leaf included: every file the writer closes reads back.
    static constexpr int kLevels = 65;

    // A walk state taken at a chunk boundary (between chunks, not between a header and its payload).
    struct Position {
        uint64_t pos = 0;
        int tag = -1;
        bool hasChildren = false;
        uint32_t typeBits = 0;
        int pendingEnds = 0;
        int depth = 0;
        // Part of the innermost chunk's payload was read.
        bool touched = false;
        // End offset of the chunk open at each level. Entry 0 stands for the file, which its size bounds.
        std::array<uint64_t, kLevels> levelEnd{};
    };

    TagFileReader();
    TagFileReader(const TagFileReader&) = delete;
    TagFileReader& operator=(const TagFileReader&) = delete;
    ~TagFileReader();

    // Opens fileName (a Windows-form path) and reads the root header. rootTag < 0 accepts any root and returns
    // its number. Otherwise the root must be rootTag and hold VERSION = 1; the answer is then 1 and the reader
    // stands on the root's first child. 0 means not open.
    int Open(const QenStr& fileName, int rootTag);
    // The same for a file given by its host path.
    int OpenHostFile(const std::filesystem::path& hostFile, int rootTag);
    void Close();
    bool IsOpen() const { return open_; }
    void Rewind();

    // The next chunk of the current level: true with its header read, or false once for every level that ended
    // (the innermost level first), after the root's end, and for good after an error. Resumes at the end of
    // the chunk returned last when only part of its payload was read.
    bool NextChunk();

    // The nesting level of the chunk returned last (the root's is 1), to hand to NextChild.
    int Level() const { return state_.depth; }
    // The next child of the chunk returned at level, as NextChunk answers within that chunk, after moving to the
    // end of the child returned before, whatever of its payload or children was read and whatever damage lay
    // inside it. False once the chunk has ended (the walk then stands at its end) or the walk is stopped.
    bool NextChild(int level);

    int Tag() const { return state_.tag; }
    bool HasChildren() const { return state_.hasChildren; }
    // The chunk whose header NextChunk returned last has children to walk: its children bit is set and its
    // payload is not empty. A container written without children reads back like a leaf of length 0, and one
    // whose bit is set over an empty payload has nothing to walk either.
    bool HoldsChildren() const
    {
        return state_.hasChildren && state_.depth > 0 && state_.pos < state_.levelEnd[state_.depth];
    }
    uint32_t TypeBits() const { return state_.typeBits; }
    uint32_t Length() const { return length_; }

    // Reads n payload bytes. Every read below goes through this, with one rule for a payload that ends early:
    // the bytes the payload still holds are delivered, each missing byte reads as 0, and the position stops at
    // the chunk's end. So a 4-byte value cut to 2 bytes is the value of those two (low, little-endian) bytes, one
    // cut to 0 bytes is 0, and the walk goes on with the next chunk. The answer is true when all n bytes came
    // from the payload; false for a short payload, or (buffer all zeros) once the walk has failed.
    bool Read(void* buffer, size_t n);
    bool ReadInt(int* out)
    {
        return ReadWords<1>([&](size_t, uint32_t word) { *out = static_cast<int>(word); });
    }
    bool ReadFloat(float* out)
    {
        return ReadWords<1>([&](size_t, uint32_t word) { *out = std::bit_cast<float>(word); });
    }
    // 4 bytes; true when they are not all zero.
    bool ReadBool(bool* out);
    // The current chunk's Length() bytes, NUL bytes dropped.
    bool ReadString(QenStr* out);
    // Three floats x, y, z (two floats u, v) of the payload, as TagFileWriter::WriteVector3 (WriteVector2) puts
    // them; the vector types live in the engine, above this library.
    template <typename Vector3>
    bool ReadVector3(Vector3& v)
    {
        float* xyz[3] = {&v.x, &v.y, &v.z};
        return ReadWords<3>([&](size_t i, uint32_t word) { *xyz[i] = std::bit_cast<float>(word); });
    }
    template <typename Vector2>
    bool ReadVector2(Vector2& v)
    {
        float* uv[2] = {&v.u, &v.v};
        return ReadWords<2>([&](size_t i, uint32_t word) { *uv[i] = std::bit_cast<float>(word); });
    }
    // Moves to the end of the current chunk.
    void Skip();

    // From the start of the file: the first direct child of the root with this number, its payload unread.
    bool Find(int tag);
    // The next chunk of the current level with this number; the others are skipped.
    bool FindNext(int tag);

    void SavePosition(Position& state) const { state = state_; }
    void RestorePosition(const Position& state);

    // Copies the current payload to fileName (a Windows-form path), replacing it only when all was copied.
    bool ExtractToFile(const QenStr& fileName);

    // The walk is stopped by damage not yet left behind, or for good by a file that cannot be read.
    bool Failed() const { return failedDepth_ >= 0; }
    TagFileError Error() const { return error_; }

private:
    // Where the innermost open level ends: the current chunk's end, or the file's before the root is read.
    uint64_t Limit() const { return state_.depth > 0 ? state_.levelEnd[state_.depth] : fileSize_; }
    bool Fail(TagFileError error);
    // Reads the header at the position as the next chunk within the innermost open level.
    bool TakeHeader();
    // The n bytes at the read position when the payload holds them all and the file delivers them, the position
    // then past them; null otherwise, for Read and its rule.
    const uint8_t* Take(size_t n)
    {
        const uint64_t limit = Limit();
        if (!open_ || Failed() || state_.pos > limit || limit - state_.pos < n)
            return nullptr;
        const uint8_t* bytes = Window(state_.pos, n);
        if (bytes != nullptr) {
            state_.pos += n;
            state_.touched = true;
        }
        return bytes;
    }
    // N 4-byte values of the payload, least significant byte first, each handed to store(i, value): straight from
    // the read-ahead window when the payload holds them all, else as Read delivers them.
    template <size_t N, typename Store>
    bool ReadWords(Store store)
    {
        const uint8_t* bytes = Take(4 * N);
        uint8_t read[4 * N];
        const bool whole = bytes != nullptr || Read(read, sizeof read);
        for (size_t i = 0; i < N; ++i) {
            const uint8_t* word = (bytes != nullptr ? bytes : read) + 4 * i;
            store(i, uint32_t{word[0]} | uint32_t{word[1]} << 8 | uint32_t{word[2]} << 16 | uint32_t{word[3]} << 24);
        }
        return whole;
    }
    // The n bytes at offset, read ahead into the window when they are not there yet; null when the file does not
    // deliver them or they do not fit the window.
    const uint8_t* Window(uint64_t offset, size_t n)
    {
        if (offset >= windowStart_ && offset - windowStart_ <= windowFill_ &&
            windowFill_ - (offset - windowStart_) >= n)
            return window_.data() + (offset - windowStart_);
        return Refill(offset, n);
    }
    // Window's read ahead: the window then starts at offset.
    const uint8_t* Refill(uint64_t offset, size_t n);

    ReadingFile stream_;
    bool open_ = false;
    uint64_t fileSize_ = 0;
    Position state_;
    uint32_t length_ = 0;
    TagFileError error_ = TagFileError::None;
    // While the walk is stopped: the level of the chunk whose children hold the damage (0 for a file that cannot
    // be read); -1 otherwise.
    int failedDepth_ = -1;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
    size_t windowFill_ = 0;
};
