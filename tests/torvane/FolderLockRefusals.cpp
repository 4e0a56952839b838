// Loaded into the torvane binary with LD_PRELOAD by CarBuildBinaryTest: with QUORREL_NO_FOLDER_LOCKS set, every
// flock(2) fails with ENOLCK, as on a file system that keeps no locks.

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>

extern "C" int flock(int descriptor, int operation)
{
    if (std::getenv("QUORREL_NO_FOLDER_LOCKS") != nullptr) {
        errno = ENOLCK;
        return -1;
    }
    using Lock = int (*)(int, int);
    static const Lock real = reinterpret_cast<Lock>(::dlsym(RTLD_NEXT, "flock"));
    return real(descriptor, operation);
}
