#include "platform/ReadingFile.h"

#include "platform/OutOfMemory.h"
#include "platform/Restarting.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Why an entry that is not a regular file cannot be read.
const char* NotRegularReason(mode_t mode)
{
    return S_ISDIR(mode) ? std::strerror(EISDIR) : "Not a regular file";
}

// A failure to open or look at a file that is there: named with the reason.
bool Refuse(ReadingFile& in, const std::filesystem::path& file, const char* reason)
{
    ReportFileFailure(FileFailure::kOpen, file, reason);
    in.setstate(std::ios_base::failbit);
    return false;
}

}  // namespace

ReadingFileBuffer::~ReadingFileBuffer()
{
    Close();
}

void ReadingFileBuffer::Adopt(int descriptor, const std::filesystem::path& file, std::uint64_t sizeHint)
{
    Close();
    descriptor_ = descriptor;
    path_ = file;
    sizeHint_ = sizeHint;
}

void ReadingFileBuffer::Close()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    sizeHint_ = 0;
    position_ = 0;
    setg(nullptr, nullptr, nullptr);
}

std::streamsize ReadingFileBuffer::ReadAt(char_type* out, std::streamsize count, std::uint64_t at)
{
    if (descriptor_ < 0)
        return 0;
    const ssize_t got = Restarting(
        [&] { return ::pread(descriptor_, out, static_cast<size_t>(count), static_cast<off_t>(at)); });
    if (got >= 0)
        return got;
    const int error = errno;
    CheckFileFailure(FileFailure::kRead, path_, error);
    errno = error;
    return -1;
}

std::streamsize ReadingFileBuffer::ReadOn(char_type* out, std::streamsize count)
{
    const std::streamsize got = ReadAt(out, count, position_);
    if (got < 0)
        throw std::ios_base::failure("cannot read " + path_.string(), std::error_code(errno, std::system_category()));
    position_ += static_cast<std::uint64_t>(got);
    return got;
}

std::optional<std::uint64_t> ReadingFileBuffer::Length()
{
    // The last byte the hint promises, and one more, which must not be there.
    char_type probe[2];
    const std::uint64_t from = sizeHint_ > 0 ? sizeHint_ - 1 : 0;
    const std::streamsize got = ReadAt(probe, 2, from);
    if (got < 0)
        return std::nullopt;
    if (static_cast<std::uint64_t>(got) == sizeHint_ - from)
        return sizeHint_;
    // The file does not end at the hint: read on to where it does.
    const auto scratch = std::make_unique<char_type[]>(kBufferSize);
    std::uint64_t length = got > 0 ? from + static_cast<std::uint64_t>(got) : 0;
    while (length < kLongestLength) {
        const std::streamsize more = ReadAt(scratch.get(), kBufferSize, length);
        if (more < 0)
            return std::nullopt;
        if (more == 0)
            return length;
        length += static_cast<std::uint64_t>(more);
    }
    return kLongestLength;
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
    setg(nullptr, nullptr, nullptr);
    const std::streamsize got = ReadOn(area, size);
    if (got == 0)
        return traits_type::eof();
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
            const std::streamsize got = ReadOn(out + done, wanted);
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
    const pos_type refused(off_type(-1));
    if (descriptor_ < 0 || (which & std::ios_base::in) == 0)
        return refused;
    // The bytes read ahead into the buffer are not yet the caller's.
    const off_type ahead = egptr() - gptr();
    off_type base = 0;
    if (direction == std::ios_base::cur) {
        base = static_cast<off_type>(position_) - ahead;
    } else if (direction == std::ios_base::end) {
        const std::optional<std::uint64_t> length = Length();
        if (!length)
            return refused;
        base = static_cast<off_type>(*length);
    }
    // A position before the start of the file, or past what an offset can say, is the caller's mistake and
    // nothing of the file's: refused without a word.
    if (offset < -base || offset > std::numeric_limits<off_type>::max() - base)
        return refused;
    const off_type target = base + offset;
    if (direction == std::ios_base::cur && offset == 0)
        return pos_type(target);
    setg(nullptr, nullptr, nullptr);
    position_ = static_cast<std::uint64_t>(target);
    return pos_type(target);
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

void ReadingFile::close()
{
    buffer_.Close();
}

bool OpenToRead(ReadingFile& in, const std::filesystem::path& file)
{
    in.close();
    struct stat status {};
    if (Restarting([&] { return ::lstat(file.c_str(), &status); }) != 0) {
        // No such entry: the file is not there, which is no failure. Anything else is.
        CheckFileFailure(FileFailure::kOpen, file, errno);
        in.setstate(std::ios_base::failbit);
        return false;
    }
    // A folder, a FIFO or a device named directly is never opened (a tape rewinds, a terminal is taken).
    const bool link = S_ISLNK(status.st_mode);
    if (!link && !S_ISREG(status.st_mode))
        return Refuse(in, file, NotRegularReason(status.st_mode));
    const int descriptor = Restarting(
        [&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (descriptor < 0) {
        const int error = errno;
        CheckForOutOfMemory(error);
        return Refuse(in, file, link && error == ENOENT ? "Dangling symbolic link" : std::strerror(error));
    }
    // What was opened may not be what was looked at: a link's target, or an entry put in its place since.
    const bool looked = Restarting([&] { return ::fstat(descriptor, &status); }) == 0;
    if (!looked || !S_ISREG(status.st_mode)) {
        const int error = looked ? 0 : errno;
        ::close(descriptor);
        CheckForOutOfMemory(error);
        return Refuse(in, file, looked ? NotRegularReason(status.st_mode) : std::strerror(error));
    }
    in.rdbuf()->Adopt(descriptor, file, static_cast<std::uint64_t>(status.st_size));
    in.clear();
    return true;
}
