#include "torvane/RunEnding.h"

#include "foundation/Debug.h"
#include "platform/OutOfMemory.h"
#include "platform/Restarting.h"
#include "platform/TemporaryFiles.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <new>
#include <string_view>
#include <unistd.h>

namespace {

struct NamedSignal {
    int number;
    const char* name;
};

// Besides these, SIGRTMIN to SIGRTMAX, named "SIGRTMIN+<n>".
constexpr NamedSignal kEndingSignals[] = {
    {SIGHUP, "SIGHUP"},     {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"},
    {SIGUSR2, "SIGUSR2"},   {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"}, {SIGSTKFLT, "SIGSTKFLT"},
    {SIGXCPU, "SIGXCPU"},   {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGIO, "SIGIO"},
    {SIGPWR, "SIGPWR"},
};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

bool installed = false;
// The log, once open, for the fatal lines of the handlers; -1 before.
volatile std::sig_atomic_t logDescriptor = -1;
// A copy of the standard error the program was started with (-1 when it had none), for a fatal line that the log
// does not take: the standard error stream points at the log.
volatile std::sig_atomic_t startingError = -1;

// Writes the bytes whole, again after a signal or a partial write; false when they cannot be.
bool WriteWhole(int descriptor, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t written = descriptor >= 0 ? Restarting([&] { return ::write(descriptor, text, size); }) : -1;
        if (written <= 0)
            return false;
        text += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A fatal line for the standard error the program was started with, the log having refused it.
void WriteToStartingError(const char* text, size_t size)
{
    [[maybe_unused]] const bool written = WriteWhole(startingError, text, size);
}

// One fatal line, put together without allocating.
class FatalLine {
public:
    FatalLine()
    {
        Add("FATAL ERROR: (");
        Add(__FILE__);
        Add(":");
        AddNumber(__LINE__);
        Add(") ");
    }

    void Add(const char* text)
    {
        while (*text != '\0' && size_ < sizeof text_ - 1)
            text_[size_++] = *text++;
    }

    void AddNumber(int number)
    {
        char digits[16];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0 && count < 16);
        while (count > 0 && size_ < sizeof text_ - 1)
            text_[size_++] = digits[--count];
    }

    // Ends the run with the line in the log, or on the standard error the program started with when the log is
    // not open or does not take the line whole.
    [[noreturn]] void EndRun()
    {
        text_[size_++] = '\n';
        RemoveTemporaryFiles();
        if (!WriteWhole(logDescriptor, text_, size_))
            WriteToStartingError(text_, size_);
        ::_exit(1);
    }

    // The same, on the standard error the program started with alone.
    [[noreturn]] void EndRunOnStartingError()
    {
        text_[size_++] = '\n';
        RemoveTemporaryFiles();
        WriteToStartingError(text_, size_);
        ::_exit(1);
    }

private:
    char text_[PATH_MAX + 64];
    size_t size_ = 0;
};

void OnEndingSignal(int signal)
{
    FatalLine line;
    line.Add("Interrupted by ");
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
        line.Add("SIGRTMIN+");
        line.AddNumber(signal - SIGRTMIN);
    }
    for (const NamedSignal& ending : kEndingSignals) {
        if (ending.number == signal)
            line.Add(ending.name);
    }
    line.EndRun();
}

void OnMemoryGone()
{
    FatalLine line;
    line.Add("Out of memory");
    line.EndRun();
}

// An exception that no one catches. Memory that cannot be had in a way that throws instead of asking the new
// handler (an array size out of range) ends the run as memory gone; anything else is a fault of the program.
void OnTerminate()
{
    if (std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            OnMemoryGone();
        } catch (...) {
        }
    }
    RemoveTemporaryFiles();
    std::abort();
}

void OnFileFailure(FileFailure failure, const std::filesystem::path& path, const char* reason)
{
    const char* what = failure == FileFailure::kOpen   ? "Couldn't open file: "
                       : failure == FileFailure::kRead ? "Couldn't read file: "
                                                       : "Couldn't list folder: ";
    if (FatalStream != nullptr)
        FatalStream->Begin(__FILE__, __LINE__) << what << path.c_str() << " (" << reason << ")" << DebugBuffer::End;
}

template <typename Each>
void ForEachEndingSignal(Each each)
{
    for (const NamedSignal& ending : kEndingSignals)
        each(ending.number);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        each(signal);
}

}  // namespace

RunEnding::RunEnding()
{
    startingError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    std::set_new_handler(OnMemoryGone);
    std::set_terminate(OnTerminate);
    SetFileFailureHandler(OnFileFailure);

    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    ending.sa_flags = SA_RESTART;
    // A second ending signal waits while the first is handled.
    sigemptyset(&ending.sa_mask);
    ForEachEndingSignal([&](int signal) { sigaddset(&ending.sa_mask, signal); });
    // A signal ignored from the start (nohup, a background job of a shell script) stays ignored, as the one who
    // started the run asked.
    ForEachEndingSignal([&](int signal) {
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler != SIG_IGN)
            ::sigaction(signal, &ending, nullptr);
    });

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : kIgnoredSignals)
        ::sigaction(signal, &ignore, nullptr);
    installed = true;
}

void RunEnding::WriteInto(int log)
{
    logDescriptor = ::fcntl(log, F_DUPFD_CLOEXEC, 0);
}

void RunEnding::LogLost(int error)
{
    FatalLine line;
    line.Add("Couldn't write the log Torvane.log (");
    line.Add(std::strerror(error));
    line.Add(")");
    line.EndRunOnStartingError();
}

void RunEnding::OutputPlacing()
{
    if (!installed)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ForEachEndingSignal([&](int signal) { ::sigaction(signal, &ignore, nullptr); });
}

void RunEnding::Output(int level, const char* text)
{
    if (level != 1) {
        DebugDefaultOutput(level, text);
        return;
    }
    // A fatal message ends the process on the spot, wherever it was raised (the car check reads game code that
    // reports its own fatals): a file still waiting under its temporary name must not outlive it.
    RemoveTemporaryFiles();
    std::cerr << "FATAL ERROR: " << text << '\n';
    std::cerr.flush();
    std::cout.flush();
    // The log did not take the line (a full disk, a file-size limit).
    if (!std::cerr) {
        constexpr std::string_view kStart = "FATAL ERROR: ";
        WriteToStartingError(kStart.data(), kStart.size());
        WriteToStartingError(text, std::strlen(text));
        WriteToStartingError("\n", 1);
    }
    // exit() would run the static destructors, among them the log buffer that both standard streams still point
    // at; ending here leaves nothing to be used after its destruction.
    std::_Exit(1);
}
