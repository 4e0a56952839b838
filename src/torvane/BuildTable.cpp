/*
 * Maps a command-line argument to one of three builds and runs it. ChooseBuild picks the entry
 * whose extension matches the text after the argument's first '.' and trims the name. RunBuild
 * then logs that entry's heading and calls its function with the name.
 */
#include "torvane/BuildTable.h"

#include "foundation/Debug.h"
#include "torvane/DecalPack.h"
#include "torvane/DevAuto.h"
#include "torvane/JobPack.h"

#include <iostream>

namespace {

// The data folder as the log names it; the builds read and write below it.
constexpr const char* kDataFolder = "Data\\";

// The car file replaces the earlier one only once every check has passed on it.
void BuildCarFile(const QenStr& name)
{
    DevAuto car(name);
    if (!car.Failed())
        car.CheckMeshes();
    if (!car.Failed())
        car.StageCarFile();
    if (!car.Failed())
        car.CheckDependencies();
    if (!car.Failed())
        car.PlaceCarFile();
}

void BuildDecalPack(const QenStr& name)
{
    if (BuildDecalList(name))
        WriteDecalPack(name);
}

void BuildJobsPack(const QenStr& name)
{
    if (BuildJobList(name))
        WriteJobPack(name);
}

constexpr BuildEntry kBuilds[] = {
    {"", "Making Car file: ", "Cars\\", ".car", 0, BuildCarFile},
    {"dpk", "Making Decals pack: ", "Decals\\", ".dpk", 4, BuildDecalPack},
    {"jpk", "Making Jobs pack: ", "Jobs\\", ".jpk", 4, BuildJobsPack},
};

}  // namespace

std::span<const BuildEntry> TorvaneBuilds()
{
    return kBuilds;
}

std::optional<BuildChoice> ChooseBuild(const QenStr& argument, std::span<const BuildEntry> builds)
{
    // An empty argument selects nothing, not even the car build whose extension is empty.
    if (argument.IsEmpty())
        return std::nullopt;
    QenStr extension;
    for (int i = 0; i < argument.Length(); ++i) {
        if (argument[i] == '.') {
            // For "blue.dpk" (length 8, '.' at 4) the extension is the last 3 characters, "dpk".
            // With no '.' it stays empty and matches the car entry.
            extension = argument.Right(argument.Length() - i - 1);
            break;
        }
    }
    for (const BuildEntry& build : builds) {
        if (extension == build.extension) {
            QenStr name = argument;
            // Dropping 4 from "blue.dpk" leaves "blue". The car entry drops 0 because its argument
            // has no suffix.
            name.DropRight(build.droppedCharacters);
            return BuildChoice{&build, name};
        }
    }
    return std::nullopt;
}

void RunBuild(const BuildChoice& choice)
{
    const BuildEntry& build = *choice.build;
    std::cout << build.heading << kDataFolder << build.folder << choice.name << build.fileExtension << std::endl;
    build.run(choice.name);
}
