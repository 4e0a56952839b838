#pragma once

#include <filesystem>
#include <fstream>
#include <streambuf>

// The compiler's log "Torvane.log" in the working folder: the only sink of a run. Owns the file buffer; while
// open, the standard output stream (progress lines) and the standard error stream (fatal messages) both write
// into it, in the order written. Closing gives both streams their own buffers back before the file buffer is
// closed, so no stream is ever left pointing at a buffer that is gone.
class TorvaneLog {
public:
    static constexpr const char* kFileName = "Torvane.log";

    TorvaneLog() = default;
    TorvaneLog(const TorvaneLog&) = delete;
    TorvaneLog& operator=(const TorvaneLog&) = delete;
    ~TorvaneLog();

    // Creates or empties the log and points both standard streams at it; false, with errno set, when it cannot
    // be opened, and then the streams are left as they were. Memory running out there is OutOfMemory.
    bool Open();
    // Gives both streams their own buffers back and closes the log. False, with errno set, when something
    // written to the log since Open did not reach it.
    bool Close();

    // The host path the log was opened at.
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filebuf file_;
    std::streambuf* savedOutput_ = nullptr;
    std::streambuf* savedError_ = nullptr;
};
