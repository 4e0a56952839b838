/*
 * Sends allocation failures from C-level calls to the new handler and bad_alloc, and file failures
 * to one handler kept in a file-local pointer, null until SetFileFailureHandler installs one.
 */
#include "platform/OutOfMemory.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {

FileFailureHandler fileFailureHandler = nullptr;

}  // namespace

void OutOfMemory()
{
    if (const std::new_handler handler = std::get_new_handler())
        handler();
    throw std::bad_alloc();
}

void CheckForOutOfMemory(const std::error_code& error)
{
    if (error == std::errc::not_enough_memory)
        OutOfMemory();
}

void CheckForOutOfMemory(int errnoValue)
{
    if (errnoValue == ENOMEM)
        OutOfMemory();
}

void* AllocateForLibrary(std::size_t size) noexcept
{
    return ::operator new(size, std::nothrow);
}

void FreeForLibrary(void* memory) noexcept
{
    ::operator delete(memory);
}

FileFailureHandler SetFileFailureHandler(FileFailureHandler handler)
{
    const FileFailureHandler previous = fileFailureHandler;
    fileFailureHandler = handler;
    return previous;
}

void CheckFileFailure(FileFailure failure, const std::filesystem::path& path, int errnoValue)
{
    // ENOMEM is checked first, so it never reaches the file failure handler.
    CheckForOutOfMemory(errnoValue);
    // For kRead, ENOENT and ENOTDIR are reported like any other error; zero reports nothing.
    const bool absent = failure != FileFailure::kRead && (errnoValue == ENOENT || errnoValue == ENOTDIR);
    if (errnoValue != 0 && !absent)
        ReportFileFailure(failure, path, std::strerror(errnoValue));
}

void ReportFileFailure(FileFailure failure, const std::filesystem::path& path, const char* reason)
{
    if (fileFailureHandler != nullptr)
        fileFailureHandler(failure, path, reason);
}
