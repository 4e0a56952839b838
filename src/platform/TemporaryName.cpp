#include "platform/TemporaryName.h"

#include <charconv>
#include <climits>
#include <unistd.h>

namespace {

constexpr const char* kMark = ".quorrel-tmp~";
constexpr size_t kFilledIn = 6;

bool IsLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string Prefix(const std::string& targetName)
{
    return "." + targetName + kMark;
}

}  // namespace

std::string ThisHost()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "unknown";
    std::string host(name);
    for (char& c : host) {
        if (!IsLetterOrDigit(c) && c != '.' && c != '-')
            c = '_';
    }
    return host;
}

std::string TemporaryNamePattern(const std::string& targetName)
{
    return Prefix(targetName) + ThisHost() + "~" + std::to_string(::getpid()) + "~XXXXXX";
}

std::optional<TemporaryMaker> TemporaryMakerOf(const std::string& fileName, const std::string& targetName)
{
    const std::string prefix = Prefix(targetName);
    if (fileName.size() <= prefix.size() + kFilledIn + 1 || fileName.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    // host "~" process "~" six letters or digits, read from the end: the host is whatever precedes the process.
    const size_t filled = fileName.size() - kFilledIn;
    for (size_t i = filled; i < fileName.size(); ++i) {
        if (!IsLetterOrDigit(fileName[i]))
            return std::nullopt;
    }
    if (fileName[filled - 1] != '~')
        return std::nullopt;
    const size_t processEnd = filled - 1;
    const size_t processStart = fileName.rfind('~', processEnd - 1);
    if (processStart == std::string::npos || processStart < prefix.size() + 1 || processStart + 1 == processEnd)
        return std::nullopt;
    TemporaryMaker maker;
    const char* first = fileName.data() + processStart + 1;
    const char* last = fileName.data() + processEnd;
    const auto [end, error] = std::from_chars(first, last, maker.process);
    if (error != std::errc() || end != last || maker.process <= 0)
        return std::nullopt;
    maker.host = fileName.substr(prefix.size(), processStart - prefix.size());
    return maker;
}
