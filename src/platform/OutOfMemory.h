#pragma once

#include <cerrno>
#include <system_error>

// What operator new does when it cannot allocate, for memory that the C library could not give (malloc, opendir,
// fopen, a C decoder's allocator): the new handler is called, and a program may end there; when there is none or
// it returns, std::bad_alloc is thrown. So a lack of memory is never taken for a missing or unreadable file, and a
// program that handles it in one place handles it everywhere.
[[noreturn]] void OutOfMemory();
// OutOfMemory when the error is ENOMEM.
void CheckForOutOfMemory(const std::error_code& error);
void CheckForOutOfMemory(int errnoValue);

// Opens a file through open, a call that answers whether it opened (a bool, a pointer), and hands the answer on;
// when it fails because memory ran out (errno ENOMEM: fopen, or the stream's own allocation), OutOfMemory. Every
// file open of the builds goes through it, so a lack of memory never reads as a missing or unreadable file.
template <typename Open>
auto OpenFileWith(Open&& open)
{
    errno = 0;
    auto opened = open();
    if (!opened)
        CheckForOutOfMemory(errno);
    return opened;
}
