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

// The same for a file or folder that is there but cannot be used, for any reason but absence and memory: a file
// that cannot be looked at or opened (EACCES, EMFILE, ELOOP, a folder where a file was expected), one whose read
// fails (EIO), a folder that cannot be listed. The handler installed here is called with what failed, the host
// path and the reason, and a program may end there, naming them. When there is none or it returns, the caller goes
// on with the failure as its own. Returns the handler it replaces.
enum class FileFailure { kOpen, kRead, kList };
using FileFailureHandler = void (*)(FileFailure failure, const std::filesystem::path& path, const char* reason);
FileFailureHandler SetFileFailureHandler(FileFailureHandler handler);
// ENOMEM: OutOfMemory. ENOENT and ENOTDIR while opening or listing (the file or folder is not there): nothing.
// Any other error: the handler, with the error's text.
void CheckFileFailure(FileFailure failure, const std::filesystem::path& path, int errnoValue);
// The handler, with a reason of the caller's.
void ReportFileFailure(FileFailure failure, const std::filesystem::path& path, const char* reason);
