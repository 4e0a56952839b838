/*
 * Gathers machine facts for SystemInfo from uname, CPUID, /proc and getrlimit, and adds helpers
 * that split a command line behind the executable's path, set the terminal title and report memory
 * in bytes. The constructor relies on ProcessorKind and ProbeDirectXVersion, and ProcessorKind in
 * turn on HasMmx; no function here keeps state between calls.
 */
#include "platform/SystemInfo.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

constexpr const char* kConsoleTitle = "Imbra v1.10";

// (major << 8) | minor of a release text such as "6.1.0-18-amd64", each cut to 8 bits; 0 when it does not
// start with a number.
int VersionOfRelease(std::string_view release)
{
    const auto isDigit = [&](size_t i) { return i < release.size() && release[i] >= '0' && release[i] <= '9'; };
    if (!isDigit(0)) return 0;
    unsigned major = 0;
    unsigned minor = 0;
    size_t i = 0;
    // Digits are added with the value held to 16 bits, and only the low 8 bits survive the return,
    // so "6.1.0-18-amd64" gives 6 << 8 | 1 = 0x0601 and a major of 300 keeps 44.
    for (; isDigit(i); ++i) major = (major * 10 + static_cast<unsigned>(release[i] - '0')) & 0xFFFF;
    if (i < release.size() && release[i] == '.') {
        for (++i; isDigit(i); ++i) minor = (minor * 10 + static_cast<unsigned>(release[i] - '0')) & 0xFFFF;
    }
    return static_cast<int>((major & 255) << 8 | (minor & 255));
}

// The processor's family: Intel-compatible processors give the Pentium-with-MMX kind when they report MMX (the
// 386, 486 and Pentium kinds describe types that a 64-bit system never reports); others are "other".
int ProcessorKind()
{
#if defined(__x86_64__) || defined(__i386__)
    return HasMmx() ? SystemInfo::kCpuPentiumMmx : SystemInfo::kCpuOther;
#else
    return SystemInfo::kCpuOther;
#endif
}

// A "Name:   value kB" line of a /proc file, in bytes; 0 when missing.
uint64_t ProcKilobytes(const char* file, std::string_view name)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size(), name) != 0) continue;
        // strtoull skips the blanks after the name and stops at " kB", so "MemAvailable:   2048
        // kB" gives 2048 * 1024 = 2097152.
        return std::strtoull(line.c_str() + name.size(), nullptr, 10) * 1024;
    }
    return 0;
}

void WriteTitle(const char* text)
{
    // Redirected output gets no escape bytes.
    if (isatty(STDOUT_FILENO) == 0) return;
    // ESC ] 0 ; text BEL is the xterm control sequence that sets the window title.
    std::cout << "\x1B]0;" << text << '\x07' << std::flush;
}

} // namespace

SystemInfo::SystemInfo()
{
    utsname name{};
    if (uname(&name) == 0) osVersion = VersionOfRelease(name.release);
    cpuKind = ProcessorKind();
    // osKind is still kOsUnknown here, and the probe answers 0 whatever it is given.
    directXLevel = ProbeDirectXVersion(osKind, osVersion);
}

int CommandTokenLength(const char* text)
{
    int length = 0;
    while (text[length] != '\0' && text[length] != ' ') ++length;
    while (text[length] == ' ') ++length;
    return length;
}

std::vector<std::string> SplitCommandLine(int* argc, const char* commandLine)
{
    if (argc != nullptr) *argc = 0;
    std::string module = ModuleFileName();
    if (module.empty()) return {};
    std::vector<std::string> arguments{std::move(module)};
    if (commandLine != nullptr) {
        for (const char* at = commandLine;;) {
            // step covers the token and its trailing blanks, token only the characters before the
            // first blank: for "a  b" the first step is 3 and the token 1. A leading blank gives a
            // token of 0 and so an empty argument.
            const int step = CommandTokenLength(at);
            if (step == 0) break;
            int token = 0;
            while (token < step && at[token] != ' ') ++token;
            arguments.emplace_back(at, static_cast<size_t>(token));
            at += step;
        }
    }
    if (argc != nullptr) *argc = static_cast<int>(arguments.size());
    return arguments;
}

std::string ModuleFileName()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

int HasMmx()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
    return static_cast<int>((edx >> 23) & 1);
#else
    return 0;
#endif
}

int ProbeDirectXVersion(int, int)
{
    return 0;
}

void SetConsoleTitleToVersion()
{
    WriteTitle(kConsoleTitle);
}

int SetConsoleTitleText(const char* text)
{
    if (text == nullptr) return 0;
    WriteTitle(text);
    return 1;
}

uint64_t GetTotalPhysicalMemory()
{
    struct sysinfo info{};
    if (sysinfo(&info) != 0) return 0;
    return uint64_t{info.totalram} * info.mem_unit;
}

uint64_t GetAvailablePhysicalMemory()
{
    const uint64_t available = ProcKilobytes("/proc/meminfo", "MemAvailable:");
    // Without a MemAvailable line, or with a value of 0, the figure falls back to free plus buffer
    // memory.
    if (available != 0) return available;
    struct sysinfo info{};
    if (sysinfo(&info) != 0) return 0;
    return (uint64_t{info.freeram} + info.bufferram) * info.mem_unit;
}

uint64_t GetTotalVirtualMemory()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return limit.rlim_cur;
    // The user half of the address space: 128 TiB with 48-bit addresses, 3 GiB on 32-bit systems.
    return sizeof(void*) >= 8 ? uint64_t{1} << 47 : uint64_t{3} << 30;
}

uint64_t GetAvailableVirtualMemory()
{
    const uint64_t total = GetTotalVirtualMemory();
    const uint64_t used = ProcKilobytes("/proc/self/status", "VmSize:");
    // When the process already uses as much as the limit, the unsigned subtraction would wrap, so
    // 0 is answered instead.
    return used < total ? total - used : 0;
}
