#pragma once

#include <filesystem>

// An advisory lock (flock) on a folder itself, so that processes writing into one folder take turns without
// adding a file to it: exclusive for a writer, shared for a reader that must not see a file change between two
// reads. The lock is the folder's own descriptor, which also serves to make a rename in
// the folder durable (fsync). Within this process, locks of one folder share one hold, since a second flock
// through another descriptor would wait for the first for ever; the hold ends with the last of them, or with
// the process. A hold is joined only in the mode it was taken in or a weaker one: a shared request joins a shared or
// an exclusive hold, an exclusive request only an exclusive one.
class FolderLock {
public:
    enum class Sharing { kExclusive, kShared };

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Waits until this process holds the folder. False, with errno set, when it cannot be opened or locked, and
    // with EDEADLK when this process holds it shared and the request is exclusive (the request would wait for
    // this process itself).
    bool Acquire(const std::filesystem::path& folder, Sharing sharing = Sharing::kExclusive);
    void Release();

    // The folder, opened for reading, while held; -1 otherwise.
    int Descriptor() const { return descriptor_; }
    // Whether the last Acquire opened the folder but it could not be locked.
    bool LockRefused() const { return lockRefused_; }

private:
    int descriptor_ = -1;
    bool lockRefused_ = false;
};
