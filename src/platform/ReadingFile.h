#pragma once

#include <filesystem>
#include <ios>
#include <istream>
#include <memory>
#include <streambuf>

// A host file read through its descriptor: how the builds read the files they take from disk (texts, scenes,
// pictures, sounds, car files, archives). A read that fails goes to the file failure handler (OutOfMemory.h) with
// the path and the reason, and then turns the stream bad (badbit), so a read error is named where a program
// installs the handler and never passes for the end of the file. A read interrupted by a signal is made again.
class ReadingFileBuffer : public std::streambuf {
public:
    ReadingFileBuffer() = default;
    ReadingFileBuffer(const ReadingFileBuffer&) = delete;
    ReadingFileBuffer& operator=(const ReadingFileBuffer&) = delete;
    ~ReadingFileBuffer() override;

    // False, with errno set, when file cannot be opened; nothing is reported here (OpenToRead does that).
    bool Open(const std::filesystem::path& file);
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
    // Up to count bytes from the descriptor: how many, 0 at the end of the file. A failure is reported and thrown
    // (the stream catches it and turns bad).
    std::streamsize ReadSome(char_type* out, std::streamsize count);

    static constexpr std::streamsize kBufferSize = 64 * 1024;

    std::filesystem::path path_;
    int descriptor_ = -1;
    bool buffered_ = true;
    std::unique_ptr<char_type[]> buffer_;
    char_type single_ = 0;
};

// An input stream on a ReadingFileBuffer, opened and closed as a std::ifstream is.
class ReadingFile : public std::istream {
public:
    ReadingFile() : std::istream(nullptr) { std::istream::rdbuf(&buffer_); }
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

    // Opens file for reading (always binary input); on failure the stream fails and errno says why.
    void open(const std::filesystem::path& file, std::ios_base::openmode = std::ios_base::in);
    bool is_open() const { return buffer_.IsOpen(); }
    void close();
    ReadingFileBuffer* rdbuf() { return &buffer_; }

private:
    ReadingFileBuffer buffer_;
};

// Opens in on the file a build takes. False, saying nothing, when it is not there (ENOENT, ENOTDIR); a path that
// cannot be looked at or opened, and one that names a folder or anything else but a regular file, go to the file
// failure handler first (OutOfMemory.h).
bool OpenToRead(ReadingFile& in, const std::filesystem::path& file);
