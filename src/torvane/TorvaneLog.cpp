#include "torvane/TorvaneLog.h"

#include "platform/HostPath.h"
#include "platform/OutOfMemory.h"

#include <cerrno>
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
    if (file_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary) == nullptr) {
        CheckForOutOfMemory(errno);
        return false;
    }
    savedOutput_ = std::cout.rdbuf(&file_);
    savedError_ = std::cerr.rdbuf(&file_);
    return true;
}

void TorvaneLog::Close()
{
    if (!file_.is_open())
        return;
    std::cout.rdbuf(savedOutput_);
    std::cerr.rdbuf(savedError_);
    file_.close();
}
