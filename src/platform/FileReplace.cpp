#include "platform/FileReplace.h"

#include "platform/HostPath.h"
#include "platform/OutOfMemory.h"
#include "platform/Restarting.h"
#include "platform/TemporaryFiles.h"
#include "platform/TemporaryName.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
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

// Syncs the descriptor's file, again when a signal breaks the call off.
bool Sync(int descriptor)
{
    return Restarting([&] { return ::fsync(descriptor); }) == 0;
}

// Holds back every signal while a temporary file is being made, so that a handler that removes the listed files
// (TemporaryFiles.h) finds its name whole.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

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
    return OpenHostPath(HostPathForWriting(windowsPath));
}

bool ReplacingFile::OpenHostPath(const fs::path& hostPath)
{
    Discard();
    error_.clear();
    written_ = 0;
    target_ = hostPath;
    if (target_.empty() || !target_.has_filename())
        return Fail("cannot create \"" + target_.string() + "\": not a file name");
    // The rename would put the file in place of a folder (or of the folder a link names); the folder stays.
    if (std::error_code unknown; fs::is_directory(target_, unknown))
        return Fail("cannot replace " + target_.string() + ": it is a folder");

    // Without the folder's lock no temporary file is made there (a missing folder ends here).
    if (!folderLock_.Acquire(target_.parent_path())) {
        return Abandon(folderLock_.LockRefused() ? "cannot lock the folder " + target_.parent_path().string()
                                                 : "cannot create a temporary file beside " + target_.string());
    }
    RemoveLeftTemporaries();

    const std::string pattern = (target_.parent_path() / TemporaryNamePattern(target_.filename().string())).string();
    // Listed before it is made: memory running out or an ending signal right after mkstemp finds it listed.
    const SignalsHeld held;
    char* const listed = ListTemporaryFile(pattern);
    if (listed == nullptr) {
        errno = ENAMETOOLONG;
        return Abandon("cannot keep track of a temporary file beside " + target_.string());
    }
    // mkstemp fills in the pattern's last six characters: a try that a signal breaks off starts from them again.
    const size_t filled = std::strlen(listed) - 6;
    descriptor_ = Restarting([&] {
        std::memcpy(listed + filled, "XXXXXX", 6);
        return ::mkstemp(listed);
    });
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
        const ssize_t written = Restarting([&] { return ::write(descriptor_, bytes.data(), bytes.size()); });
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
        const ssize_t written = Restarting(
            [&] { return ::pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
        if (written < 0)
            return Abandon("cannot write " + target_.string());
        bytes = bytes.subspan(static_cast<size_t>(written));
        offset += static_cast<uint64_t>(written);
    }
    return true;
}

bool ReplacingFile::Seal()
{
    if (descriptor_ < 0)
        return Fail("cannot write " + target_.string() + ": the file is not open");
    const mode_t mode = ModeForTarget(target_);
    if (Restarting([&] { return ::fchmod(descriptor_, mode); }) != 0 || !Sync(descriptor_))
        return Abandon("cannot write " + target_.string());
    if (::close(std::exchange(descriptor_, -1)) != 0)
        return Abandon("cannot write " + target_.string());
    return true;
}

bool ReplacingFile::Commit()
{
    if (descriptor_ >= 0 && !Seal())
        return false;
    if (temporary_.empty())
        return Fail("cannot write " + target_.string() + ": the file is not open");
    if (Restarting([&] { return ::rename(temporary_.c_str(), target_.c_str()); }) != 0)
        return Abandon("cannot replace " + target_.string());
    UnlistTemporaryFile(temporary_.native());
    temporary_.clear();
    // The new entry outlasts a power loss only once the folder is on disk. File systems that cannot sync a folder
    // say so with EINVAL; the new file is in place all the same.
    const bool durable = Sync(folderLock_.Descriptor()) || errno == EINVAL || errno == ENOTSUP;
    const int syncError = errno;
    folderLock_.Release();
    if (!durable) {
        errno = syncError;
        return Abandon("the new " + target_.string() + " is in place, but its folder could not be synced");
    }
    return true;
}

void ReplacingFile::RemoveLeftTemporaries()
{
    leftTemporaries_.clear();
    const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    const std::string targetName = target_.filename().string();
    const std::string host = ThisHostTag();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::optional<TemporaryMaker> maker = TemporaryMakerOf(name, targetName);
        if (!maker)
            continue;
        const std::string path = it->path().string();
        if (std::error_code typeError; !it->is_regular_file(typeError)) {
            leftTemporaries_.push_back(path + " (not a file)");
            continue;
        }
        if (!maker->known) {
            leftTemporaries_.push_back(path + " (its name does not say who made it)");
            continue;
        }
        if (maker->hostTag != host) {
            leftTemporaries_.push_back(path + (maker->hostTag.empty() ? " (made on a host without a name)"
                                                                      : " (made on the host " + maker->hostTag + ")"));
            continue;
        }
        const std::string process = "made by process " + std::to_string(maker->process);
        // A process id that names no process: its writer is gone, and nobody else writes under that name. This
        // process's own id on a file it has not listed: an earlier process had the id (process ids start again,
        // in a container).
        const bool gone = maker->process == ::getpid() ? !IsListedTemporaryName(name)
                                                       : ::kill(maker->process, 0) != 0 && errno == ESRCH;
        if (gone) {
            if (::unlink(path.c_str()) == 0 || errno == ENOENT)
                continue;
            const int removeError = errno;
            leftTemporaries_.push_back(path + " (" + process + ", which is gone; it cannot be removed: "
                                       + std::strerror(removeError) + ")");
            continue;
        }
        leftTemporaries_.push_back(path + " (" + process + ", which is running)");
    }
    CheckForOutOfMemory(error);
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
    return WriteHostFileReplacing(HostPathForWriting(windowsPath), bytes, error);
}

bool WriteHostFileReplacing(const fs::path& hostPath, std::span<const uint8_t> bytes, std::string* error)
{
    ReplacingFile file;
    if (file.OpenHostPath(hostPath) && file.Write(bytes) && file.Commit())
        return true;
    if (error)
        *error = file.Error();
    return false;
}
