#include "platform/ReadingFile.h"

#include "platform/OutOfMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

ReadingFileBuffer::~ReadingFileBuffer()
{
    Close();
}

bool ReadingFileBuffer::Open(const std::filesystem::path& file)
{
    Close();
    descriptor_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0)
        return false;
    path_ = file;
    return true;
}

void ReadingFileBuffer::Close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    setg(nullptr, nullptr, nullptr);
}

std::streamsize ReadingFileBuffer::ReadSome(char_type* out, std::streamsize count)
{
    if (descriptor_ < 0)
        return 0;
    for (;;) {
        const ssize_t got = ::read(descriptor_, out, static_cast<size_t>(count));
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        const int error = errno;
        CheckFileFailure(FileFailure::kRead, path_, error);
        throw std::ios_base::failure("cannot read " + path_.string(), std::error_code(error, std::system_category()));
    }
}

ReadingFileBuffer::int_type ReadingFileBuffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    char_type* area = &single_;
    std::streamsize size = 1;
    if (buffered_) {
        if (!buffer_)
            buffer_ = std::make_unique<char_type[]>(kBufferSize);
        area = buffer_.get();
        size = kBufferSize;
    }
    const std::streamsize got = ReadSome(area, size);
    if (got == 0) {
        setg(nullptr, nullptr, nullptr);
        return traits_type::eof();
    }
    setg(area, area, area + got);
    return traits_type::to_int_type(*gptr());
}

std::streamsize ReadingFileBuffer::xsgetn(char_type* out, std::streamsize count)
{
    std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
    if (done > 0) {
        std::memcpy(out, gptr(), static_cast<size_t>(done));
        gbump(static_cast<int>(done));
    }
    while (done < count) {
        const std::streamsize wanted = count - done;
        // What fills a buffer or more goes straight to the caller.
        if (!buffered_ || wanted >= kBufferSize) {
            const std::streamsize got = ReadSome(out + done, wanted);
            if (got == 0)
                break;
            done += got;
            continue;
        }
        if (traits_type::eq_int_type(underflow(), traits_type::eof()))
            break;
        const std::streamsize taken = std::min<std::streamsize>(wanted, egptr() - gptr());
        std::memcpy(out + done, gptr(), static_cast<size_t>(taken));
        gbump(static_cast<int>(taken));
        done += taken;
    }
    return done;
}

ReadingFileBuffer::pos_type ReadingFileBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                       std::ios_base::openmode which)
{
    if (descriptor_ < 0 || (which & std::ios_base::in) == 0)
        return pos_type(off_type(-1));
    // The bytes read ahead into the buffer are not yet the caller's.
    const off_type ahead = egptr() - gptr();
    if (direction == std::ios_base::cur && offset == 0) {
        const off_t at = ::lseek(descriptor_, 0, SEEK_CUR);
        return at < 0 ? pos_type(off_type(-1)) : pos_type(at - ahead);
    }
    const int whence = direction == std::ios_base::beg ? SEEK_SET : direction == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(descriptor_, direction == std::ios_base::cur ? offset - ahead : offset, whence);
    if (at < 0)
        return pos_type(off_type(-1));
    setg(nullptr, nullptr, nullptr);
    return pos_type(at);
}

ReadingFileBuffer::pos_type ReadingFileBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

std::streambuf* ReadingFileBuffer::setbuf(char_type*, std::streamsize size)
{
    buffered_ = size != 0;
    return this;
}

void ReadingFile::open(const std::filesystem::path& file, std::ios_base::openmode)
{
    if (buffer_.Open(file))
        clear();
    else
        setstate(std::ios_base::failbit);
}

void ReadingFile::close()
{
    buffer_.Close();
}

bool OpenToRead(ReadingFile& in, const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        CheckFileFailure(FileFailure::kOpen, file, errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        ReportFileFailure(FileFailure::kOpen, file, S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
        return false;
    }
    return OpenFileWith(file, [&] {
        in.open(file);
        return in.is_open();
    });
}
