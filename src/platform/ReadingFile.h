#pragma once

#include <cstdint>
#include <filesystem>
#include <ios>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>

class ReadingFile;

// A host file read through its descriptor: how the builds read the files they take from disk (texts, scenes,
// pictures, sounds, car files, archives). Reads are made at the position the buffer keeps (pread), so a seek is
// no call of its own and cannot fail. A read that fails goes to the file failure handler (OutOfMemory.h) with the
// path and the reason, and then turns the stream bad (badbit), so a read error is named where a program installs
// the handler and never passes for the end of the file. A read interrupted by a signal is made again.
//
// The size the file system gives is a hint only (files of /proc and /sys, and some FUSE file systems, give 0 or
// another size): reads go on to the end of the file, and the end is where reading finds it (a seek from the end).
class ReadingFileBuffer : public std::streambuf {
public:
    ReadingFileBuffer() = default;
    ReadingFileBuffer(const ReadingFileBuffer&) = delete;
    ReadingFileBuffer& operator=(const ReadingFileBuffer&) = delete;
    ~ReadingFileBuffer() override;

    void Close();
    bool IsOpen() const { return descriptor_ >= 0; }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char_type* out, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    // setbuf(nullptr, 0) reads without a buffer of its own: every read goes to the descriptor (a caller that
    // keeps its own window).
    std::streambuf* setbuf(char_type* buffer, std::streamsize size) override;

private:
    friend bool OpenToRead(ReadingFile& in, const std::filesystem::path& file);

    // Takes the open descriptor of a regular file, whose size the file system gave as sizeHint.
    void Adopt(int descriptor, const std::filesystem::path& file, std::uint64_t sizeHint);
    // Up to count bytes of the file from offset at: how many, 0 at the end of the file, -1 after a failure (reported).
    std::streamsize ReadAt(char_type* out, std::streamsize count, std::uint64_t at);
    // Up to count bytes from the read position on, which moves past them. A failure is reported and thrown (the
    // stream catches it and turns bad).
    std::streamsize ReadOn(char_type* out, std::streamsize count);
    // Where the file ends: at the size hint when the file ends there, else where reading on finds the end (counting
    // stops past kLongestLength). nullopt after a failed read (reported).
    std::optional<std::uint64_t> Length();

    static constexpr std::streamsize kBufferSize = 64 * 1024;
    // More than any reader here takes (4 GiB and a chunk header): a longer file whose size is not known is taken
    // to be this long.
    static constexpr std::uint64_t kLongestLength = (std::uint64_t{1} << 32) + 8;

    std::filesystem::path path_;
    int descriptor_ = -1;
    std::uint64_t sizeHint_ = 0;
    // The offset of the file at the end of the get area: where the next read from the descriptor starts.
    std::uint64_t position_ = 0;
    bool buffered_ = true;
    std::unique_ptr<char_type[]> buffer_;
    char_type single_ = 0;
};

// An input stream on a ReadingFileBuffer, opened by OpenToRead and closed as a std::ifstream is.
class ReadingFile : public std::istream {
public:
    ReadingFile() : std::istream(nullptr) { std::istream::rdbuf(&buffer_); }
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

    bool is_open() const { return buffer_.IsOpen(); }
    void close();
    ReadingFileBuffer* rdbuf() { return &buffer_; }

private:
    ReadingFileBuffer buffer_;
};

// Opens in on the file a build takes; on failure the stream fails. A name is absent only when it has no directory
// entry (ENOENT, ENOTDIR): then the answer is false and nothing is said. An entry that is there but cannot be used
// goes to the file failure handler (OutOfMemory.h) with the reason first: one that cannot be looked at or opened, a
// link that leads nowhere or in a loop, a folder, and anything else but a regular file (a FIFO, a device), which is
// never waited on: the open does not block, and what was opened is checked before anything is read.
bool OpenToRead(ReadingFile& in, const std::filesystem::path& file);
