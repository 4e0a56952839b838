// Loaded into the torvane binary with LD_PRELOAD by DurableOutputBinaryTest: every fsync(2) appends the path of
// the file or folder it syncs, as a line, to the file QUORREL_SYNC_RECORD names, and then syncs as usual.

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" int fsync(int descriptor)
{
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(::dlsym(RTLD_NEXT, "fsync"));
    if (const char* record = std::getenv("QUORREL_SYNC_RECORD")) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
        char path[4097];
        const ssize_t length = ::readlink(link, path, sizeof path - 1);
        const int out = ::open(record, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (length > 0 && out >= 0) {
            path[length] = '\n';
            [[maybe_unused]] const ssize_t written = ::write(out, path, static_cast<size_t>(length) + 1);
        }
        if (out >= 0)
            ::close(out);
    }
    return real(descriptor);
}
