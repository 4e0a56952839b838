#pragma once

#include <system_error>

// What operator new does when it cannot allocate, for memory that the C library could not give (malloc, opendir,
// fopen, a C decoder's allocator): the new handler is called, and a program may end there; when there is none or
// it returns, std::bad_alloc is thrown. So a lack of memory is never taken for a missing or unreadable file, and a
// program that handles it in one place handles it everywhere.
[[noreturn]] void OutOfMemory();
// OutOfMemory when the error is ENOMEM.
void CheckForOutOfMemory(const std::error_code& error);
void CheckForOutOfMemory(int errnoValue);
