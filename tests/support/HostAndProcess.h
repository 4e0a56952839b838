#pragma once

#include <string>
#include <sys/types.h>

// This host's name, as gethostname gives it.
std::string HostName();

// The id of a process that has ended (a child made and waited for here).
pid_t EndedProcess();
