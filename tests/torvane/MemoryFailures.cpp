// Loaded into the torvane binary with LD_PRELOAD: memory runs out, or a file cannot be opened, read or removed, at
// a chosen place, reported the way the C library reports it.
//   QUORREL_FAIL_ALLOCATIONS_FROM=n every allocation from the n-th on fails (malloc, calloc, realloc,
//                                   aligned_alloc, posix_memalign), counted from the start of the program.
//   QUORREL_COUNT_ALLOCATIONS=file  the number of allocations made is written to the file when the program exits.
//   QUORREL_FAIL_OPENING=text       fopen, open, openat and opendir of a file or folder whose name contains text
//                                   fail (std::ifstream and std::ofstream open through fopen, folder listings
//                                   through openat or opendir), with the error QUORREL_FAIL_ERROR;
//   QUORREL_FAIL_LISTING=text       the same for opendir, and open and openat of a folder (O_DIRECTORY), alone;
//   QUORREL_FAIL_READING=text       read and pread of a descriptor whose file's name contains text fail, with that
//                                   error;
//   QUORREL_FAIL_SEEKING=text       lseek of a descriptor whose file's name contains text fails, with that error;
//   QUORREL_FAIL_STATTING=text      fstat of a descriptor whose file's name contains text, and stat, lstat and
//                                   fstatat of such a name, fail with that error;
//   QUORREL_FAIL_FSTAT=text         fstat alone, of a file already open, fails so;
//   QUORREL_FAIL_REMOVING=text      unlink of a file whose name contains text fails, with that error.
//   QUORREL_FAIL_ERROR=number       errno number; ENOMEM, as fopen fails when it cannot allocate, by default.
//   QUORREL_FAIL_ONCE               each of the calls chosen above fails the first time only (a signal's EINTR).
//   QUORREL_SIZE_OF=text            the stat calls give the size QUORREL_SIZE (bytes) for a file whose name
//                                   contains text, as some file systems do (/proc, /sys, FUSE).
//   QUORREL_FIFO_AT_OPENING=text    a file whose name contains text is replaced by a FIFO right before open or
//                                   openat opens it, as another process could between a look at it and its open.
//   QUORREL_NO_MEMORY_AFTER_MKSTEMP the first allocation after a temporary file is made fails.
//   QUORREL_NO_MEMORY_AFTER_RENAME  every allocation after a file is renamed fails.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string_view>
#include <dlfcn.h>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* memory, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

namespace {

bool failNextAllocation = false;
bool failEveryAllocation = false;
unsigned long allocations = 0;
unsigned long failFrom = 0;

using Fopen = std::FILE* (*)(const char*, const char*);
using Open = int (*)(const char*, int, ...);
using Openat = int (*)(int, const char*, int, ...);
using Opendir = DIR* (*)(const char*);
using Make = int (*)(char*);
using Rename = int (*)(const char*, const char*);
using Read = ssize_t (*)(int, void*, size_t);
using ReadAt = ssize_t (*)(int, void*, size_t, off_t);
using Seek = off_t (*)(int, off_t, int);
using StatPath = int (*)(const char*, struct stat*);
using StatDescriptor = int (*)(int, struct stat*);
using StatDescriptor64 = int (*)(int, struct stat64*);
using StatAt = int (*)(int, const char*, struct stat*, int);
using StatAt64 = int (*)(int, const char*, struct stat64*, int);
using Unlink = int (*)(const char*);

Fopen realFopen = nullptr;
Fopen realFopen64 = nullptr;
Open realOpen = nullptr;
Openat realOpenat = nullptr;
Opendir realOpendir = nullptr;
Make realMkstemp = nullptr;
Rename realRename = nullptr;
Read realRead = nullptr;
ReadAt realPread = nullptr;
ReadAt realPread64 = nullptr;
Seek realLseek = nullptr;
Seek realLseek64 = nullptr;
StatPath realStat = nullptr;
StatPath realLstat = nullptr;
StatDescriptor realFstat = nullptr;
StatDescriptor64 realFstat64 = nullptr;
StatAt realFstatat = nullptr;
StatAt64 realFstatat64 = nullptr;
Unlink realUnlink = nullptr;

// Every real function is looked up before the program starts, while nothing fails yet.
__attribute__((constructor)) void LookUp()
{
    realFopen = reinterpret_cast<Fopen>(::dlsym(RTLD_NEXT, "fopen"));
    realFopen64 = reinterpret_cast<Fopen>(::dlsym(RTLD_NEXT, "fopen64"));
    realOpen = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    realOpenat = reinterpret_cast<Openat>(::dlsym(RTLD_NEXT, "openat"));
    realOpendir = reinterpret_cast<Opendir>(::dlsym(RTLD_NEXT, "opendir"));
    realMkstemp = reinterpret_cast<Make>(::dlsym(RTLD_NEXT, "mkstemp"));
    realRename = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    realRead = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    realPread = reinterpret_cast<ReadAt>(::dlsym(RTLD_NEXT, "pread"));
    realPread64 = reinterpret_cast<ReadAt>(::dlsym(RTLD_NEXT, "pread64"));
    realLseek = reinterpret_cast<Seek>(::dlsym(RTLD_NEXT, "lseek"));
    realLseek64 = reinterpret_cast<Seek>(::dlsym(RTLD_NEXT, "lseek64"));
    realStat = reinterpret_cast<StatPath>(::dlsym(RTLD_NEXT, "stat"));
    realLstat = reinterpret_cast<StatPath>(::dlsym(RTLD_NEXT, "lstat"));
    realFstat = reinterpret_cast<StatDescriptor>(::dlsym(RTLD_NEXT, "fstat"));
    realFstat64 = reinterpret_cast<StatDescriptor64>(::dlsym(RTLD_NEXT, "fstat64"));
    realFstatat = reinterpret_cast<StatAt>(::dlsym(RTLD_NEXT, "fstatat"));
    realFstatat64 = reinterpret_cast<StatAt64>(::dlsym(RTLD_NEXT, "fstatat64"));
    realUnlink = reinterpret_cast<Unlink>(::dlsym(RTLD_NEXT, "unlink"));
    if (const char* from = std::getenv("QUORREL_FAIL_ALLOCATIONS_FROM"))
        failFrom = std::strtoul(from, nullptr, 10);
    allocations = 0;
}

__attribute__((destructor)) void WriteCount()
{
    const char* file = std::getenv("QUORREL_COUNT_ALLOCATIONS");
    if (file == nullptr)
        return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%lu\n", allocations);
    const int out = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(out, text, static_cast<size_t>(length));
        ::close(out);
    }
}

bool AllocationFails()
{
    ++allocations;
    if (failEveryAllocation || (failFrom != 0 && allocations >= failFrom)) {
        errno = ENOMEM;
        return true;
    }
    if (failNextAllocation) {
        failNextAllocation = false;
        errno = ENOMEM;
        return true;
    }
    return false;
}

// Whether the variable names text that the last component of path contains (a folder's named with or without
// a final '/').
bool Chosen(const char* variable, const char* path)
{
    const char* text = std::getenv(variable);
    if (text == nullptr || path == nullptr)
        return false;
    std::string_view name(path);
    while (name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    if (const size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return name.find(text) != std::string_view::npos;
}

// Whether the call chosen by the variable fails on path; errno is set when it does.
bool Fails(const char* variable, const char* path)
{
    if (!Chosen(variable, path))
        return false;
    // With QUORREL_FAIL_ONCE, the calls each variable chooses fail once.
    static std::string_view failedOnce[8];
    if (std::getenv("QUORREL_FAIL_ONCE") != nullptr) {
        size_t slot = 0;
        while (slot < std::size(failedOnce) && !failedOnce[slot].empty() && failedOnce[slot] != variable)
            ++slot;
        if (slot == std::size(failedOnce) || failedOnce[slot] == variable)
            return false;
        failedOnce[slot] = variable;
    }
    const char* error = std::getenv("QUORREL_FAIL_ERROR");
    errno = error != nullptr ? std::atoi(error) : ENOMEM;
    return true;
}

bool OpenFails(const char* path, int flags)
{
    return Fails("QUORREL_FAIL_OPENING", path) || ((flags & O_DIRECTORY) != 0 && Fails("QUORREL_FAIL_LISTING", path));
}

// The path of the descriptor's file, as /proc/self/fd names it; false when it does not.
bool PathOf(int descriptor, char (&path)[4096])
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length < 0)
        return false;
    path[length] = '\0';
    return true;
}

// Whether the call chosen by the variable fails on the descriptor's file.
bool FailsOn(const char* variable, int descriptor)
{
    char path[4096];
    return std::getenv(variable) != nullptr && PathOf(descriptor, path) && Fails(variable, path);
}

// The size the stat calls give for the file at path: QUORREL_SIZE when the file is chosen by QUORREL_SIZE_OF.
template <typename Status>
int Resized(int result, const char* path, Status* status)
{
    const char* size = std::getenv("QUORREL_SIZE");
    if (result == 0 && Chosen("QUORREL_SIZE_OF", path))
        status->st_size = static_cast<off_t>(size != nullptr ? std::strtoll(size, nullptr, 10) : 0);
    return result;
}

template <typename Status>
int ResizedOn(int result, int descriptor, Status* status)
{
    char path[4096];
    return std::getenv("QUORREL_SIZE_OF") != nullptr && PathOf(descriptor, path) ? Resized(result, path, status)
                                                                                  : result;
}

// Puts a FIFO in place of the file at path when it is chosen to be replaced so.
void ReplaceByFifo(const char* path)
{
    if (Chosen("QUORREL_FIFO_AT_OPENING", path)) {
        realUnlink(path);
        ::mkfifo(path, 0600);
    }
}

mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" std::FILE* fopen(const char* path, const char* mode)
{
    return OpenFails(path, 0) ? nullptr : realFopen(path, mode);
}

extern "C" std::FILE* fopen64(const char* path, const char* mode)
{
    return OpenFails(path, 0) ? nullptr : realFopen64(path, mode);
}

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (OpenFails(path, flags))
        return -1;
    ReplaceByFifo(path);
    return realOpen(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (OpenFails(path, flags))
        return -1;
    ReplaceByFifo(path);
    return realOpenat(folder, path, flags, mode);
}

extern "C" DIR* opendir(const char* path)
{
    return OpenFails(path, O_DIRECTORY) ? nullptr : realOpendir(path);
}

extern "C" ssize_t read(int descriptor, void* buffer, size_t count)
{
    return FailsOn("QUORREL_FAIL_READING", descriptor) ? -1 : realRead(descriptor, buffer, count);
}

extern "C" ssize_t pread(int descriptor, void* buffer, size_t count, off_t offset)
{
    return FailsOn("QUORREL_FAIL_READING", descriptor) ? -1 : realPread(descriptor, buffer, count, offset);
}

extern "C" ssize_t pread64(int descriptor, void* buffer, size_t count, off_t offset)
{
    return FailsOn("QUORREL_FAIL_READING", descriptor) ? -1 : realPread64(descriptor, buffer, count, offset);
}

extern "C" off_t lseek(int descriptor, off_t offset, int whence)
{
    return FailsOn("QUORREL_FAIL_SEEKING", descriptor) ? -1 : realLseek(descriptor, offset, whence);
}

extern "C" off_t lseek64(int descriptor, off_t offset, int whence)
{
    return FailsOn("QUORREL_FAIL_SEEKING", descriptor) ? -1 : realLseek64(descriptor, offset, whence);
}

extern "C" int stat(const char* path, struct stat* status)
{
    return Fails("QUORREL_FAIL_STATTING", path) ? -1 : Resized(realStat(path, status), path, status);
}

extern "C" int lstat(const char* path, struct stat* status)
{
    return Fails("QUORREL_FAIL_STATTING", path) ? -1 : Resized(realLstat(path, status), path, status);
}

// Whether fstat of the descriptor fails.
bool FstatFails(int descriptor)
{
    return FailsOn("QUORREL_FAIL_STATTING", descriptor) || FailsOn("QUORREL_FAIL_FSTAT", descriptor);
}

extern "C" int fstat(int descriptor, struct stat* status)
{
    return FstatFails(descriptor) ? -1 : ResizedOn(realFstat(descriptor, status), descriptor, status);
}

extern "C" int fstat64(int descriptor, struct stat64* status)
{
    return FstatFails(descriptor) ? -1 : ResizedOn(realFstat64(descriptor, status), descriptor, status);
}

extern "C" int fstatat(int folder, const char* path, struct stat* status, int flags)
{
    return Fails("QUORREL_FAIL_STATTING", path) ? -1 : Resized(realFstatat(folder, path, status, flags), path, status);
}

extern "C" int fstatat64(int folder, const char* path, struct stat64* status, int flags)
{
    return Fails("QUORREL_FAIL_STATTING", path) ? -1
                                                : Resized(realFstatat64(folder, path, status, flags), path, status);
}

extern "C" int unlink(const char* path)
{
    return Fails("QUORREL_FAIL_REMOVING", path) ? -1 : realUnlink(path);
}

extern "C" int mkstemp(char* pattern)
{
    const int descriptor = realMkstemp(pattern);
    if (descriptor >= 0 && std::getenv("QUORREL_NO_MEMORY_AFTER_MKSTEMP") != nullptr)
        failNextAllocation = true;
    return descriptor;
}

extern "C" int rename(const char* from, const char* to)
{
    const int result = realRename(from, to);
    if (result == 0 && std::getenv("QUORREL_NO_MEMORY_AFTER_RENAME") != nullptr)
        failEveryAllocation = true;
    return result;
}

extern "C" void* malloc(size_t size)
{
    return AllocationFails() ? nullptr : __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
    return AllocationFails() ? nullptr : __libc_calloc(count, size);
}

extern "C" void* realloc(void* memory, size_t size)
{
    return AllocationFails() ? nullptr : __libc_realloc(memory, size);
}

extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    return AllocationFails() ? nullptr : __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** memory, size_t alignment, size_t size)
{
    if (AllocationFails())
        return ENOMEM;
    *memory = __libc_memalign(alignment, size);
    return *memory != nullptr ? 0 : ENOMEM;
}
