#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// Writes a file so that readers see either the previous file whole or the new one whole: the bytes go to a
// temporary file beside the target, which is renamed over the target only when everything was written.
// Owns the temporary file until Commit; a ReplacingFile dropped without a successful Commit removes it and
// leaves the target untouched. Each failing call returns false and leaves the reason in Error(); after a failed
// write the temporary file is gone and every later call fails.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();

    bool Open(std::string_view windowsPath);
    // Appends the bytes.
    bool Write(std::span<const uint8_t> bytes);
    // Overwrites bytes already written, from offset on (offset + size at most the bytes written so far).
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Lets this process read the bytes written so far at the target's path (StagedFiles.h) while the target
    // itself stays as it was, so the new file can be checked before it replaces the old one.
    bool Stage();
    bool Commit();

    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what);
    // Fails with the reason errno gives, closing and removing the temporary file.
    bool Abandon(const std::string& what);
    void Unstage();
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int descriptor_ = -1;
    uint64_t written_ = 0;
    bool staged_ = false;
    std::string error_;
};

// Replaces the file at windowsPath by the bytes; on failure returns false and, when error is given, stores why.
bool WriteFileReplacing(std::string_view windowsPath, std::span<const uint8_t> bytes, std::string* error = nullptr);
