#pragma once

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <system_error>

// What operator new does when it cannot allocate, for memory that the C library could not give (malloc, opendir,
// fopen, a C decoder's allocator): the new handler is called, and a program may end there; when there is none or
// it returns, std::bad_alloc is thrown. So a lack of memory is never taken for a missing or unreadable file, and a
// program that handles it in one place handles it everywhere.
[[noreturn]] void OutOfMemory();
// OutOfMemory when the error is ENOMEM.
void CheckForOutOfMemory(const std::error_code& error);
void CheckForOutOfMemory(int errnoValue);

// Memory for a C library's allocator hook (libpng, libjpeg, zlib): the program's own allocation (operator new),
// so memory that cannot be had goes to the new handler as anywhere else in the program, instead of coming back as
// the library's own error. Without a new handler the answer is null, which the library reports its own way.
void* AllocateForLibrary(std::size_t size) noexcept;
void FreeForLibrary(void* memory) noexcept;

// The same for a file that is there but cannot be opened, or a folder that cannot be listed, for any reason but
// absence and memory (EACCES, EIO, EMFILE, ...): the handler installed here is called with the host path and the
// error, and a program may end there, naming both. When there is none or it returns, the caller goes on with the
// failure as its own. Returns the handler it replaces.
using UnopenableFileHandler = void (*)(const std::filesystem::path& file, int error);
UnopenableFileHandler SetUnopenableFileHandler(UnopenableFileHandler handler);
// ENOMEM: OutOfMemory. ENOENT and ENOTDIR (the file is not there): nothing. Any other error: the handler.
void CheckOpenFailure(const std::filesystem::path& file, int errnoValue);

// Opens file through open, a call that answers whether it opened (a bool, a pointer), and hands the answer on;
// a failure goes through CheckOpenFailure first. Every file open of the builds goes through it, so a lack of memory
// never reads as a missing or unreadable file, nor a file that cannot be opened as one that is not there.
template <typename Open>
auto OpenFileWith(const std::filesystem::path& file, Open&& open)
{
    errno = 0;
    auto opened = open();
    if (!opened)
        CheckOpenFailure(file, errno);
    return opened;
}
