#pragma once

#include <cerrno>

// Makes a system call again for as long as it fails with EINTR (a signal came while it waited) and answers its
// last result, errno as the call left it. Handlers installed with SA_RESTART restart most calls by themselves, but
// a stop and continue, a file system that does not restart, or a handler installed without the flag can still
// break one off; a build must not take that for a failure of the file.
template <typename Call>
auto Restarting(Call&& call)
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}
