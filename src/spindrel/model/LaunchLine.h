#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct SpindrelSettings;

// A program start as the editor makes it: a program path in Windows form (ExeDir + program name), its
// arguments as a list (never a command line for a shell) and the working folder (ExeDir).
struct LaunchLine {
    std::string program;
    std::vector<std::string> arguments;
    std::string workingFolder;

    bool operator==(const LaunchLine&) const = default;
};

// The same start on the host: absolute paths resolved through the host path layer, so that neither an empty nor
// a relative ExeDir makes the start search PATH; a relative ExeDir counts from the current folder.
struct HostLaunch {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingFolder;
};
HostLaunch ToHost(const LaunchLine& line);

// The car name Torvane is given for a document path: the file name without its folder (after the last '\' or
// '/'), cut before its first '.'. Empty for a file named ".spec".
std::string CarNameOfPath(std::string_view path);

// Torvane ("Torvane.exe" on the original platform) with the car name as its one argument.
LaunchLine TorvaneLaunch(const SpindrelSettings& settings, std::string_view documentPath);

// The game ("qrl.exe") with "-CarID" and the car id as typed, "-Skill" and the skill number, then "-NoSound"
// (TestInSilence), "-Software" (TestInSoftware) and always "-MustBeHere".
LaunchLine GameLaunch(const SpindrelSettings& settings, std::string_view carId);

// "Novice" 1, "Expert" 2, "God" 3, anything else 0 ("Reggie" too); compared with case.
int SkillNumber(std::string_view skill);
