#pragma once

#include <string>
#include <sys/types.h>

// This host's name, as gethostname gives it.
std::string HostName();

// A host's name as temporary files carry it: letters, digits, '.' and '-' as they are, every other byte as '%'
// and two upper-case hexadecimal digits.
std::string HostTagOf(const std::string& host);

// The id of a process that has ended (a child made and waited for here).
pid_t EndedProcess();
