#pragma once


// How a run of the compiler ends when it does not finish, all in one place. Installed once, by the first static
// object of the program (main.cpp), before anything of the program allocates, and never given back:
//
// - Memory gone, wherever it runs out (the new handler; an allocation's failure that is thrown rather than
//   handled, such as an array size out of range, through the terminate handler): "Out of memory".
// - Every signal whose default action ends the process, that comes from outside it and that a program may catch:
//   SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
//   SIGPWR and the real-time signals the C library leaves to programs, SIGRTMIN to SIGRTMAX (34 to 64 with glibc,
//   which keeps 32 and 33 for itself: no program can catch those, and they kill the process as SIGKILL does):
//   "Interrupted by SIGTERM", "Interrupted by SIGRTMIN+3" and so on. The program's own faults (SIGSEGV, SIGBUS,
//   SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS) keep their default action, a core dump.
// - SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or past the file-size limit fails instead (EPIPE,
//   EFBIG), and the build refuses through its write error.
// - A fatal message (the message streams' output, Output below), and a file or folder that is there but cannot be
//   used (OutOfMemory.h's file failure handler): "Couldn't open file: <path> (<reason>)", "Couldn't read file: ..."
//   or "Couldn't list folder: ..." as a fatal message.
//
// Each of them deletes every temporary file of the process (TemporaryFiles.h), appends one fatal line to the log
// and ends the process with exit code 1. The line goes to the standard error the program was started with (a
// copy of it is kept from the start) when the log is not open yet or does not take the line (a full disk, a
// file-size limit). What the signal and memory handlers do is safe in a signal handler and allocates nothing:
// unlink, write and _exit. Handlers are installed with SA_RESTART, so a call they could interrupt is restarted;
// the few that a stop and continue may still break off are retried on EINTR where they are made.
//
// Right before the output is renamed into place (OutputPlacing, after the staged file is synced), the run has done
// what it was asked: the ending signals are ignored from then on and the run finishes. Nothing after the rename
// allocates.
class RunEnding {
public:
    // Installs everything above; once per process.
    RunEnding();
    RunEnding(const RunEnding&) = delete;
    RunEnding& operator=(const RunEnding&) = delete;

    // From now on the fatal lines of signals and of memory are appended to the log, through a copy of its
    // appending descriptor.
    static void WriteInto(int logDescriptor);
    // The log could not be written (error says why): the run ends with exit code 1 and the fatal line "Couldn't
    // write the log Torvane.log (<reason>)" on the standard error the program was started with.
    [[noreturn]] static void LogLost(int error);
    // The run's output is being renamed into place: the ending signals are ignored from here on.
    static void OutputPlacing();
    // The message streams' output function: progress lines as the default output writes them; a fatal message
    // removes the temporary files first, then ends the process as the default output does.
    static void Output(int level, const char* text);
};
