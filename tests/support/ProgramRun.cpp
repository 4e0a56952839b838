#include "support/ProgramRun.h"

#include "support/TempFolder.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ProgramRun RunProgramIn(const std::string& binary, const std::filesystem::path& folder,
                        const std::vector<std::string>& arguments, const std::string& logName)
{
    const TempFolder streams;
    const std::string outputPath = (streams.Path() / "out").string();
    const std::string errorPath = (streams.Path() / "err").string();
    std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::chdir(folder.c_str()) != 0 || output < 0 || error < 0 || ::dup2(output, 1) < 0 || ::dup2(error, 2) < 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ProgramRun result;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.log = ReadWholeFile(folder / logName);
    result.output = ReadWholeFile(streams.Path() / "out");
    result.error = ReadWholeFile(streams.Path() / "err");
    return result;
}

std::string WithoutSourcePosition(std::string text)
{
    const std::string prefix = "FATAL ERROR: (";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const size_t open = at + prefix.size();
        const size_t close = text.find(") ", open);
        const size_t colon = text.rfind(':', close);
        if (close == std::string::npos || colon == std::string::npos || colon < open || colon + 1 == close
            || text.find_first_not_of("0123456789", colon + 1) != close)
            continue;
        text.replace(open, close - open, "position");
    }
    return text;
}

std::string LastLogLine(const std::string& log)
{
    std::string text = log;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}
