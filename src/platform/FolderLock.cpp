/*
 * Keeps one flock per folder per process in a map keyed by device and inode, so two paths to one
 * folder share a single hold. Acquire either joins an existing hold, counting one more user, or
 * opens, locks and records a new one; Release finds the hold by descriptor and closes it only when
 * its last user leaves.
 */
#include "platform/FolderLock.h"

#include "platform/Restarting.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

struct Hold {
    int descriptor;
    // How many FolderLocks stand on this hold.
    int users;
    FolderLock::Sharing sharing;
};

// The folders this process holds, by device and inode, each with the descriptor its flock stands on.
std::map<std::pair<dev_t, ino_t>, Hold>& Holds()
{
    static std::map<std::pair<dev_t, ino_t>, Hold> holds;
    return holds;
}

}  // namespace

FolderLock::~FolderLock()
{
    Release();
}

bool FolderLock::Acquire(const std::filesystem::path& folder, Sharing sharing)
{
    // Reacquiring drops this lock's previous hold first, so it is never counted twice.
    Release();
    lockRefused_ = false;
    const int descriptor =
        Restarting([&] { return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (descriptor < 0)
        return false;
    struct stat status {};
    if (Restarting([&] { return ::fstat(descriptor, &status); }) != 0) {
        const int saved = errno;
        ::close(descriptor);
        errno = saved;
        return false;
    }
    const std::pair<dev_t, ino_t> key{status.st_dev, status.st_ino};
    // The descriptor just opened only served to find the key; a joining lock uses the hold's own.
    if (const auto held = Holds().find(key); held != Holds().end()) {
        ::close(descriptor);
        if (sharing == Sharing::kExclusive && held->second.sharing == Sharing::kShared) {
            lockRefused_ = true;
            errno = EDEADLK;
            return false;
        }
        ++held->second.users;
        descriptor_ = held->second.descriptor;
        return true;
    }
    const int operation = sharing == Sharing::kShared ? LOCK_SH : LOCK_EX;
    if (Restarting([&] { return ::flock(descriptor, operation); }) != 0) {
        const int saved = errno;
        lockRefused_ = true;
        ::close(descriptor);
        errno = saved;
        return false;
    }
    Holds().emplace(key, Hold{descriptor, 1, sharing});
    descriptor_ = descriptor;
    return true;
}

void FolderLock::Release()
{
    if (descriptor_ < 0)
        return;
    // Open descriptors are distinct, so the first hold with this descriptor is this lock's.
    for (auto it = Holds().begin(); it != Holds().end(); ++it) {
        if (it->second.descriptor != descriptor_)
            continue;
        if (--it->second.users == 0) {
            // Closing the descriptor ends the flock.
            ::close(descriptor_);
            Holds().erase(it);
        }
        break;
    }
    descriptor_ = -1;
}
