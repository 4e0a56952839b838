#include "platform/FileReplace.h"

#include "platform/HostPath.h"
#include "platform/TemporaryFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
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

// The temporary name of a target: a hidden name beside it, so the rename stays within one file system, ending
// in the six characters mkstemp fills in.
constexpr std::string_view kFilledIn = "XXXXXX";

std::string TemporaryPrefix(const fs::path& target)
{
    std::string prefix(1, '.');
    prefix += target.filename().string();
    prefix += '.';
    return prefix;
}

bool IsTemporaryName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + kFilledIn.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Removes the temporary files of target that a run which died before placing or dropping them left in its
// folder. Only with the folder's lock newly taken: every live writer of the folder holds it while its temporary
// file exists, so none of those found then belongs to one.
void RemoveLeftTemporaries(const fs::path& target)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string prefix = TemporaryPrefix(target);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsTemporaryName(it->path().filename().string(), prefix))
            ::unlink(it->path().c_str());
    }
}

// Holds back the signals that end a run with its temporary files removed, while a temporary file exists but is
// not yet listed for that removal.
class EndingSignalsHeld {
public:
    EndingSignalsHeld()
    {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&ending, signal);
        ::sigprocmask(SIG_BLOCK, &ending, &saved_);
    }
    ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t saved_;
};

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
    // The rename would put the file in place of a folder (or of the folder a link names); the folder stays.
    if (std::error_code unknown; fs::is_directory(target_, unknown))
        return Fail("cannot replace " + target_.string() + ": it is a folder");

    // Without the folder's lock no temporary file is made there (a missing folder ends here).
    if (!folderLock_.Acquire(target_.parent_path())) {
        return Abandon(folderLock_.LockRefused() ? "cannot lock the folder " + target_.parent_path().string()
                                                 : "cannot create a temporary file beside " + target_.string());
    }
    if (folderLock_.TookHold())
        RemoveLeftTemporaries(target_);

    const std::string pattern = (target_.parent_path() / TemporaryPrefix(target_)).string() + std::string(kFilledIn);
    // Listed before it is made: memory running out or an ending signal right after mkstemp finds it listed.
    const EndingSignalsHeld held;
    char* const listed = ListTemporaryFile(pattern);
    if (listed == nullptr) {
        errno = ENAMETOOLONG;
        return Abandon("cannot keep track of a temporary file beside " + target_.string());
    }
    descriptor_ = ::mkstemp(listed);
    if (descriptor_ < 0) {
        const int error = errno;
        UnlistTemporaryFile(listed);
        errno = error;
        return Abandon("cannot create a temporary file beside " + target_.string());
    }
    try {
        temporary_ = listed;
    } catch (...) {
        // Where running out of memory throws rather than ends the process, the file goes with the exception.
        ::unlink(listed);
        UnlistTemporaryFile(listed);
        throw;
    }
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

bool ReplacingFile::Commit()
{
    if (descriptor_ < 0)
        return Fail("cannot write " + target_.string() + ": the file is not open");
    if (::fchmod(descriptor_, ModeForTarget(target_)) != 0 || ::fsync(descriptor_) != 0)
        return Abandon("cannot write " + target_.string());
    if (::close(std::exchange(descriptor_, -1)) != 0)
        return Abandon("cannot write " + target_.string());
    MarkOutputPlacing();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return Abandon("cannot replace " + target_.string());
    UnlistTemporaryFile(temporary_.native());
    temporary_.clear();
    // The new entry outlasts a power loss only once the folder is on disk. File systems that cannot sync a folder
    // say so with EINVAL; the new file is in place all the same.
    const bool durable = ::fsync(folderLock_.Descriptor()) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int syncError = errno;
    folderLock_.Release();
    if (!durable) {
        errno = syncError;
        return Abandon("the new " + target_.string() + " is in place, but its folder could not be synced");
    }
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

void ReplacingFile::Discard()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        UnlistTemporaryFile(temporary_.native());
        temporary_.clear();
    }
    folderLock_.Release();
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
