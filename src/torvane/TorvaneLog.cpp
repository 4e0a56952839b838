#include "torvane/TorvaneLog.h"

#include "platform/HostPath.h"
#include "platform/OutOfMemory.h"
#include "platform/Restarting.h"

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

TorvaneLog::~TorvaneLog()
{
    Close();
}

bool TorvaneLog::Open()
{
    Close();
    errno = 0;
    // One open, which does not wait: on a FIFO that nobody reads it fails (ENXIO) where a waiting open would hold
    // the run for ever, and a second open could wait for a reader that has come and gone. Appending, so that the
    // handlers' fatal lines, written through a copy of the descriptor, come after what the streams wrote.
    const std::string path = HostPathForWriting(kFileName).string();
    const int descriptor = Restarting([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    });
    if (descriptor < 0) {
        CheckForOutOfMemory(errno);
        return false;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file_.emplace(descriptor, std::ios::out | std::ios::binary);
    savedOutput_ = std::cout.rdbuf(&*file_);
    savedError_ = std::cerr.rdbuf(&*file_);
    return true;
}

bool TorvaneLog::Close()
{
    if (!file_)
        return true;
    // The buffer itself is synced: a stream that failed before would not try again, and the error is the one of
    // the write that fails now.
    errno = 0;
    const bool synced = file_->pubsync() == 0;
    const int syncError = errno;
    const bool written = synced && std::cout.good() && std::cerr.good();
    std::cout.rdbuf(savedOutput_);
    std::cerr.rdbuf(savedError_);
    const bool closed = file_->close() != nullptr;
    file_.reset();
    if (!written)
        errno = syncError != 0 ? syncError : EIO;
    return written && closed;
}
