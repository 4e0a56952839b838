/*
 * Process helpers for tests: the host's name, a percent-escaped form of it, and the id of a child
 * that has already ended and been reaped.
 */
#include "support/HostAndProcess.h"

#include <cctype>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

std::string HostName()
{
    char name[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte always ends the string.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string HostTagOf(const std::string& host)
{
    std::string tag;
    for (const unsigned char byte : host) {
        if (std::isalnum(byte) != 0 || byte == '.' || byte == '-') {
            tag += static_cast<char>(byte);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            tag += escaped;
        }
    }
    return tag;
}

pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}
