#include "torvane/RunEnding.h"

#include "foundation/Debug.h"
#include "platform/OutOfMemory.h"
#include "platform/TemporaryFiles.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <iterator>
#include <new>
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
// Where the fatal lines of the handlers go: standard error, then the log.
volatile std::sig_atomic_t fatalDescriptor = STDERR_FILENO;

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

    [[noreturn]] void EndRun()
    {
        text_[size_++] = '\n';
        RemoveTemporaryFiles();
        // A line cut short by a full disk is all that can be done here.
        [[maybe_unused]] const ssize_t written = ::write(fatalDescriptor, text_, size_);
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
    std::set_new_handler(OnMemoryGone);
    std::set_terminate(OnTerminate);
    SetFileFailureHandler(OnFileFailure);

    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    ending.sa_flags = SA_RESTART;
    // A second ending signal waits while the first is handled.
    sigemptyset(&ending.sa_mask);
    ForEachEndingSignal([&](int signal) { sigaddset(&ending.sa_mask, signal); });
    ForEachEndingSignal([&](int signal) { ::sigaction(signal, &ending, nullptr); });

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : kIgnoredSignals)
        ::sigaction(signal, &ignore, nullptr);
    installed = true;
}

void RunEnding::WriteInto(const std::filesystem::path& log)
{
    const int descriptor = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor >= 0)
        fatalDescriptor = descriptor;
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
    // A fatal message ends the process on the spot, wherever it was raised (the car check reads game code that
    // reports its own fatals): a file still waiting under its temporary name must not outlive it.
    if (level == 1)
        RemoveTemporaryFiles();
    DebugDefaultOutput(level, text);
}
