#include "platform/OutOfMemory.h"

#include <cerrno>
#include <new>

namespace {

UnopenableFileHandler unopenableFileHandler = nullptr;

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

UnopenableFileHandler SetUnopenableFileHandler(UnopenableFileHandler handler)
{
    const UnopenableFileHandler previous = unopenableFileHandler;
    unopenableFileHandler = handler;
    return previous;
}

void CheckOpenFailure(const std::filesystem::path& file, int errnoValue)
{
    CheckForOutOfMemory(errnoValue);
    if (errnoValue != 0 && errnoValue != ENOENT && errnoValue != ENOTDIR && unopenableFileHandler != nullptr)
        unopenableFileHandler(file, errnoValue);
}
