#pragma once

#include "platform/FolderLock.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Writes a file so that readers see either the previous file whole or the new one whole: the bytes go to a
// temporary file beside the target, which is renamed over the target only when everything was written, and the
// folder is then synced so that the rename outlasts a power loss.
//
// From Open until Commit or the drop, the target's folder is locked (FolderLock): writers of one folder take
// turns, as far as every one of them sees the folder on this host (a lock does not reach across a network share
// or through a second view of the folder). The temporary file is named as TemporaryName.h says and listed for the
// fatal and signal paths (TemporaryFiles.h), which delete it when the process ends without placing it. Open
// removes the target's temporary files whose process is gone from this host (a run killed outright, a power
// loss); any other temporary file of the target, and one of those that cannot be removed, is left where it is,
// and LeftTemporaries() names it.
//
// Owns the temporary file until Commit; a ReplacingFile dropped without a successful Commit removes it and
// leaves the target untouched. Each failing call returns false and leaves the reason in Error(); after a failed
// write the temporary file is gone and every later call fails.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    // Opens at the host path a path text of the tool chain names (HostPath.h: components matched without regard
    // to case, '\' and '/' both separating).
    bool Open(std::string_view windowsPath);
    // Opens at a host path as it stands: one the user chose, or one a symbolic link names. Its components are
    // taken exactly, and a '\' is a character of a name like any other.
    bool OpenHostPath(const std::filesystem::path& hostPath);
    // Appends the bytes.
    bool Write(std::span<const uint8_t> bytes);
    // Overwrites bytes already written, from offset on (offset + size at most the bytes written so far).
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Gives the file the mode the target would get, syncs it and closes it: it stays whole under its temporary
    // name, and nothing more can be written. Commit does it first when it has not been done.
    bool Seal();
    // Renames the sealed file over the target, then syncs the folder.
    bool Commit();

    // The host path of the file to replace, as Open found it, and of the temporary file holding the bytes written
    // so far, which can be read there (a new file is checked before it replaces the old one); the temporary path
    // is empty once the file is committed or dropped.
    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_; }

    const std::string& Error() const { return error_; }

    // The target's temporary files of other writers that Open found and left, each as its path and, in
    // parentheses, why: who made it (a process still running on this host, another host), that its name does not
    // say, or that it could not be removed.
    const std::vector<std::string>& LeftTemporaries() const { return leftTemporaries_; }

private:
    bool Fail(const std::string& what);
    // Fails with the reason errno gives, closing and removing the temporary file.
    bool Abandon(const std::string& what);
    void Discard();
    void RemoveLeftTemporaries();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    FolderLock folderLock_;
    int descriptor_ = -1;
    uint64_t written_ = 0;
    std::string error_;
    std::vector<std::string> leftTemporaries_;
};

// Replaces the file at windowsPath (a path text of the tool chain), or at hostPath as it stands, by the bytes; on
// failure returns false and, when error is given, stores why.
bool WriteFileReplacing(std::string_view windowsPath, std::span<const uint8_t> bytes, std::string* error = nullptr);
bool WriteHostFileReplacing(const std::filesystem::path& hostPath, std::span<const uint8_t> bytes,
                            std::string* error = nullptr);
