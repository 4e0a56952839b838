#include "platform/FileReplace.h"

#include "platform/HostPath.h"
#include "platform/StagedFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The replacement keeps the permissions of the file it replaces; a new file gets what creating it would give.
mode_t ModeForTarget(const fs::path& target)
{
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    Discard();
}

bool ReplacingFile::Open(std::string_view windowsPath)
{
    Discard();
    error_.clear();
    written_ = 0;
    target_ = HostPathForWriting(windowsPath);
    if (target_.empty() || !target_.has_filename())
        return Fail("cannot create \"" + std::string(windowsPath) + "\": not a file name");

    // A hidden name beside the target, so the rename stays within one file system.
    fs::path temporaryName = target_.filename();
    temporaryName += ".XXXXXX";
    std::string pattern = (target_.parent_path() / ".").string() + temporaryName.string();
    descriptor_ = ::mkstemp(pattern.data());
    if (descriptor_ < 0)
        return Abandon("cannot create a temporary file beside " + target_.string());
    temporary_ = pattern;
    return true;
}

bool ReplacingFile::Write(std::span<const uint8_t> bytes)
{
    if (descriptor_ < 0)
        return Fail("cannot write " + target_.string() + ": the file is not open");
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Abandon("cannot write " + target_.string());
        bytes = bytes.subspan(static_cast<size_t>(written));
        written_ += static_cast<uint64_t>(written);
    }
    return true;
}

bool ReplacingFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes)
{
    if (descriptor_ < 0)
        return Fail("cannot write " + target_.string() + ": the file is not open");
    if (offset > written_ || bytes.size() > written_ - offset)
        return Fail("cannot write " + target_.string() + ": a write past the bytes written");
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Abandon("cannot write " + target_.string());
        bytes = bytes.subspan(static_cast<size_t>(written));
        offset += static_cast<uint64_t>(written);
    }
    return true;
}

bool ReplacingFile::Stage()
{
    if (descriptor_ < 0)
        return Fail("cannot write " + target_.string() + ": the file is not open");
    StageFile(target_, temporary_);
    staged_ = true;
    return true;
}

bool ReplacingFile::Commit()
{
    if (descriptor_ < 0)
        return Fail("cannot write " + target_.string() + ": the file is not open");
    if (::fchmod(descriptor_, ModeForTarget(target_)) != 0 || ::fsync(descriptor_) != 0)
        return Abandon("cannot write " + target_.string());
    if (::close(std::exchange(descriptor_, -1)) != 0)
        return Abandon("cannot write " + target_.string());
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return Abandon("cannot replace " + target_.string());
    temporary_.clear();
    Unstage();
    return true;
}

bool ReplacingFile::Fail(const std::string& what)
{
    error_ = what;
    return false;
}

bool ReplacingFile::Abandon(const std::string& what)
{
    error_ = what + ": " + std::strerror(errno);
    Discard();
    return false;
}

void ReplacingFile::Unstage()
{
    if (staged_)
        UnstageFile(target_);
    staged_ = false;
}

void ReplacingFile::Discard()
{
    Unstage();
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool WriteFileReplacing(std::string_view windowsPath, std::span<const uint8_t> bytes, std::string* error)
{
    ReplacingFile file;
    if (file.Open(windowsPath) && file.Write(bytes) && file.Commit())
        return true;
    if (error)
        *error = file.Error();
    return false;
}
