#pragma once

#include <filesystem>

// An advisory lock (flock) on a folder itself, so that processes writing into one folder take turns without
// adding a file to it: exclusive for a writer, shared for a reader that must not see a file change between two
// reads. The lock is the folder's own descriptor, which also serves to make a rename in
// the folder durable (fsync). Within this process, locks of one folder share one hold, since a second flock
// through another descriptor would wait for the first for ever; the hold ends with the last of them, or with
// the process.
class FolderLock {
public:
    enum class Sharing { kExclusive, kShared };

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Waits until this process holds the folder. False, with errno set, when it cannot be opened or locked.
    bool Acquire(const std::filesystem::path& folder, Sharing sharing = Sharing::kExclusive);
    void Release();

    // Whether Acquire took the hold rather than joining one that this process already had: only then is no
    // other writer of this process at work in the folder.
    bool TookHold() const { return tookHold_; }
    // The folder, opened for reading, while held; -1 otherwise.
    int Descriptor() const { return descriptor_; }
    // Whether the last Acquire opened the folder but the file system refused to lock it.
    bool LockRefused() const { return lockRefused_; }

private:
    int descriptor_ = -1;
    bool tookHold_ = false;
    bool lockRefused_ = false;
};
