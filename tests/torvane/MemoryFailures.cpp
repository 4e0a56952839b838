// Loaded into the torvane binary with LD_PRELOAD by OutOfMemoryOpenBinaryTest: memory runs out at one chosen
// place, reported the way the C library reports it.
//   QUORREL_NO_MEMORY_OPENING=text  fopen of a file whose name contains text fails with ENOMEM, as fopen does
//                                   when it cannot allocate the stream (std::ifstream and std::ofstream open
//                                   through it).
//   QUORREL_NO_MEMORY_AFTER_MKSTEMP the first allocation after a temporary file is made fails.
//   QUORREL_NO_MEMORY_AFTER_RENAME  every allocation after a file is renamed fails.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern "C" void* __libc_malloc(size_t size);

namespace {

bool failNextAllocation = false;
bool failEveryAllocation = false;

bool NoMemoryToOpen(const char* path)
{
    const char* text = std::getenv("QUORREL_NO_MEMORY_OPENING");
    if (text == nullptr || path == nullptr)
        return false;
    const char* slash = std::strrchr(path, '/');
    return std::strstr(slash != nullptr ? slash + 1 : path, text) != nullptr;
}

template <typename Open>
std::FILE* OpenUnlessNoMemory(const char* name, const char* path, const char* mode)
{
    if (NoMemoryToOpen(path)) {
        errno = ENOMEM;
        return nullptr;
    }
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, name));
    return real(path, mode);
}

}  // namespace

extern "C" std::FILE* fopen(const char* path, const char* mode)
{
    return OpenUnlessNoMemory<std::FILE* (*)(const char*, const char*)>("fopen", path, mode);
}

extern "C" std::FILE* fopen64(const char* path, const char* mode)
{
    return OpenUnlessNoMemory<std::FILE* (*)(const char*, const char*)>("fopen64", path, mode);
}

extern "C" int mkstemp(char* pattern)
{
    using Make = int (*)(char*);
    static const Make real = reinterpret_cast<Make>(::dlsym(RTLD_NEXT, "mkstemp"));
    const int descriptor = real(pattern);
    if (descriptor >= 0 && std::getenv("QUORREL_NO_MEMORY_AFTER_MKSTEMP") != nullptr)
        failNextAllocation = true;
    return descriptor;
}

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0 && std::getenv("QUORREL_NO_MEMORY_AFTER_RENAME") != nullptr)
        failEveryAllocation = true;
    return result;
}

extern "C" void* malloc(size_t size)
{
    if (failEveryAllocation) {
        errno = ENOMEM;
        return nullptr;
    }
    if (failNextAllocation) {
        failNextAllocation = false;
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
