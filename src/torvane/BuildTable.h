#pragma once

#include "foundation/QenStr.h"

#include <optional>
#include <span>

// One build that the argument can select, with what its log heading names.
struct BuildEntry {
    // The argument's text after its first '.', compared without regard to case ("" when there is no '.').
    const char* extension;
    // The log line "<heading><data folder><folder><name><fileExtension>" opens the build.
    const char* heading;
    const char* folder;
    const char* fileExtension;
    // Characters cut from the end of the argument to give the name, whatever they are.
    int droppedCharacters;
    void (*run)(const QenStr& name);
};

// The compiler's three builds: the car, the decal pack and the jobs pack.
std::span<const BuildEntry> TorvaneBuilds();

struct BuildChoice {
    const BuildEntry* build;
    QenStr name;
};

// The build the argument selects by the text after its FIRST '.' (for a.b.dpk that is b.dpk, which selects
// none); nullopt for an empty argument or an extension no build has.
std::optional<BuildChoice> ChooseBuild(const QenStr& argument, std::span<const BuildEntry> builds);

// Writes the build's log heading on the standard output stream and runs it.
void RunBuild(const BuildChoice& choice);
