#include "torvane/TorvaneLog.h"

#include "platform/HostPath.h"
#include "platform/OutOfMemory.h"
#include "platform/Restarting.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <iostream>

TorvaneLog::~TorvaneLog()
{
    Close();
}

bool TorvaneLog::Open()
{
    Close();
    path_ = HostPathForWriting(kFileName);
    errno = 0;
    // A FIFO that nobody reads would hold the open for ever: a first open that does not wait fails on it
    // (ENXIO), and creates the log where there is none. It stays open until the log is: were it closed first, a
    // FIFO's reader would see the end of its input and leave the second open waiting.
    const int probe =
        Restarting([&] { return ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666); });
    if (probe < 0) {
        CheckForOutOfMemory(errno);
        return false;
    }
    const auto open = [&] { return file_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary) ? 0 : -1; };
    const bool opened = Restarting(open) == 0;
    const int openError = errno;
    ::close(probe);
    if (!opened) {
        CheckForOutOfMemory(openError);
        errno = openError;
        return false;
    }
    savedOutput_ = std::cout.rdbuf(&file_);
    savedError_ = std::cerr.rdbuf(&file_);
    return true;
}

bool TorvaneLog::Close()
{
    if (!file_.is_open())
        return true;
    // The buffer itself is synced: a stream that failed before would not try again, and the error is the one of
    // the write that fails now.
    errno = 0;
    const bool synced = file_.pubsync() == 0;
    const int syncError = errno;
    const bool written = synced && std::cout.good() && std::cerr.good();
    std::cout.rdbuf(savedOutput_);
    std::cerr.rdbuf(savedError_);
    const bool closed = file_.close() != nullptr;
    if (!written)
        errno = syncError != 0 ? syncError : EIO;
    return written && closed;
}
