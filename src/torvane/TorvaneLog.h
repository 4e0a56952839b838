#pragma once

#include <ext/stdio_filebuf.h>
#include <optional>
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

    // While open, the log's descriptor, which appends, for writers that cannot use the streams (signal handlers).
    int Descriptor() { return file_ ? file_->fd() : -1; }

private:
    // A file buffer on the descriptor the log was opened with (a GNU extension of the standard file buffer).
    std::optional<__gnu_cxx::stdio_filebuf<char>> file_;
    std::streambuf* savedOutput_ = nullptr;
    std::streambuf* savedError_ = nullptr;
};
