#include "platform/OutOfMemory.h"

#include <cerrno>
#include <new>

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
