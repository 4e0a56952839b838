/*
 * Forks the binary and traces it with ptrace from its exec onwards, resuming it one system-call
 * stop at a time. Call entries are counted from the first call of the chosen kind, and the signal
 * is sent when the count reaches systemCall. Signals the program receives on the way are handed
 * back to it on the next resume. When the program is gone, the log file it left in the folder is
 * read into the result.
 */
#include "support/SignalledRun.h"

#include "support/FileBytes.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fsync counting matches only fsync. Rename counting matches rename where the platform defines it,
// and also renameat and renameat2.
bool IsOfKind(unsigned long long number, CountedFrom kind)
{
    if (kind == CountedFrom::kFsync)
        return number == SYS_fsync;
#ifdef SYS_rename
    if (number == SYS_rename)
        return true;
#endif
    return number == SYS_renameat || number == SYS_renameat2;
}

}  // namespace

SignalledRun RunSignalled(const std::string& binary, const std::filesystem::path& folder,
                          const std::vector<std::string>& arguments, const std::string& logName, CountedFrom from,
                          int signal, int systemCall, const std::vector<std::pair<std::string, std::string>>& environment)
{
    // Built before the fork so the child only has to exec. The pointers point into binary and
    // arguments, which outlive the call. execv treats binary as a path and does not search PATH.
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SignalledRun result;
    const pid_t child = ::fork();
    if (child == 0) {
        const int nowhere = ::open("/dev/null", O_WRONLY);
        // PTRACE_TRACEME makes the exec stop the child for this parent. Exit status 126 reports a
        // failed setup and 127 a failed exec; both reach the caller as exitCode.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || ::chdir(folder.c_str()) != 0 || nowhere < 0
            || ::dup2(nowhere, 1) < 0 || ::dup2(nowhere, 2) < 0)
            ::_exit(126);
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0)
        return result;

    // The stop after execve; from there on, every system call stops the program on its way in and out.
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int counted = 0;
    // passOn carries the signal of a signal-delivery stop into the next PTRACE_SYSCALL, which
    // delivers it.
    int passOn = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(passOn))) != 0)
            break;
        // Cleared straight after the resume, so each signal is handed on once.
        passOn = 0;
        if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
            break;
        // With PTRACE_O_TRACESYSGOOD, system-call stops report SIGTRAP | 0x80, so any other stop
        // is a signal bound for the program.
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            passOn = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info {};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <= 0
            || info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        // Calls before the first one of the kind are not counted; after it every entry counts.
        // With systemCall 3, the signal goes at the second call entered after the first rename.
        if (counted == 0 && !IsOfKind(info.entry.nr, from))
            continue;
        // The count passes each value once, so the signal is sent at most once, and never for a
        // systemCall below 1.
        if (++counted == systemCall) {
            ::kill(child, signal);
            result.signalled = true;
        }
    }
    result.callsCounted = counted;
    // A program ended by a signal leaves exitCode at -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.log = ReadFileText(folder / logName);
    return result;
}
