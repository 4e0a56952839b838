#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the program knows of the machine it runs on, filled once by the constructor from Linux's own sources:
// the kernel release for the version, CPUID for the processor, /proc and getrlimit for memory. There is no
// DirectX on Linux, so its level is always 0, and the operating system kind is "unknown" (0) without a name.
struct SystemInfo {
    static constexpr int kOsUnknown = 0;
    static constexpr int kOsWin32s = 2;
    static constexpr int kOsWindows = 3;
    static constexpr int kOsWindowsNt = 4;

    static constexpr int kCpu386 = 0;
    static constexpr int kCpu486 = 1;
    static constexpr int kCpuPentium = 2;
    static constexpr int kCpuPentiumMmx = 3;
    static constexpr int kCpuAlpha = 4;
    static constexpr int kCpuPowerPc = 5;
    static constexpr int kCpuMips = 6;
    static constexpr int kCpuOther = 7;

    SystemInfo();

    // Three words that nothing fills: a count, an owned block and one more.
    int count = 0;
    std::unique_ptr<uint8_t[]> block;
    int spare = 0;

    int osKind = kOsUnknown;
    int cpuKind = kCpuOther;
    // 0, 0x100, 0x200, 0x300, 0x500 or 0x501; 0 here.
    int directXLevel = 0;
    // "Win32S", "Win32", "WinNT" or null (always null here).
    const char* osName = nullptr;
    // (major << 8) | minor of the kernel release, each cut to 8 bits; 0 when unknown.
    int osVersion = 0;
};

// Splits a command line at blanks into an argument vector that owns its strings: entry 0 is the running
// program's full path, then one entry per token, where each token takes the blanks that follow it (so "a  b"
// gives "a" and "b", and a line starting with blanks gives an empty first argument). A null or empty line gives
// the program path alone. *argc (when argc is not null) becomes the vector's size; the vector is empty, and
// *argc 0, when the program path cannot be read.
std::vector<std::string> SplitCommandLine(int* argc, const char* commandLine);

// The characters up to the first blank of text plus the blanks after it; 0 at the end of the text.
int CommandTokenLength(const char* text);

// The full path of the running executable; empty when it cannot be read.
std::string ModuleFileName();

// 1 when the processor reports MMX (CPUID function 1, EDX bit 23); 0 otherwise and on other architectures.
int HasMmx();

// The installed DirectX level: always 0, as no DirectX exists on this platform.
int ProbeDirectXVersion(int osKind, int osVersion);

// Sets the terminal's title to "Imbra v1.10" when standard output is a terminal.
void SetConsoleTitleToVersion();
// Null: 0. Otherwise sets the terminal's title to text when standard output is a terminal and returns 1.
int SetConsoleTitleText(const char* text);

// Memory figures in bytes: installed and available physical memory, and the process's address space (its limit,
// or the whole user address space when unlimited) and the part of it not yet used.
uint64_t GetTotalPhysicalMemory();
uint64_t GetAvailablePhysicalMemory();
uint64_t GetTotalVirtualMemory();
uint64_t GetAvailableVirtualMemory();
