#pragma once

#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"
#include "foundation/SourcePosition.h"
#include "foundation/SpecStatements.h"
#include "game/PartData.h"

#include <iosfwd>
#include <vector>

// One "IgSound:" statement: the sound file as written (no folder) and the id of the part it was read for.
struct IgSound {
    QenStr wavName;
    int partId = 0;
};

// What a car specification text holds for the car build. Owns its parts and sound entries. Values the text
// leaves unset are 0 (id, skill) or the part defaults.
struct CarSpec {
    // A text with more parts is refused (the editor keeps the same number).
    static constexpr int kMaxParts = 4096;

    int id = 0;
    QenStr name;
    // The car's 3D Studio file, relative to the car folder.
    QenStr car3dFile;
    int minSkill = 0;
    // Slot n holds the n-th "Part#:" statement's part.
    OwnedPtrArray<PartData> parts{0, DeletePartData};
    OwnedPtrArray<IgSound> igSounds{0, DeleteItem<IgSound>};
};

// What the reader refuses; the car build turns each into a fatal message (SpecRefusalText).
struct SpecRefusal {
    enum class Kind {
        kTooManyAttachDeps,  // a list statement of more than PartData::kMaxDeps items; partIndex says whose
        kTooManyRemoveDeps,
        kTooManyParts,       // a "Part#:" past CarSpec::kMaxParts; reading stopped there
        kOutsideDataFolder,  // path: a file name that leaves the data folder
        kCutLine,            // cut: a line the line reader did not keep whole; reading stopped there
    };
    Kind kind;
    int partIndex = -1;
    QenStr path;
    // Where the reader found it, for the fatal message.
    SourcePosition where = {};
    SpecStatements::CutLine cut = {};
};

// Reads a car specification into spec, in the statement discipline of SpecStatements. carFolder is the car's
// folder below the data folder ("Cars\Cobra\"); the file names of "Car3dFile:" and "IgSound:" are checked
// against it. Part statements before the first "Part#:" are passed over; a dependency list fills at most
// PartData::kMaxDeps slots and the items past them are refused. Refusals come back in the order met; the text is
// read to its end (or to the refused part, or to the first line the reader did not keep whole) either way, so
// the part names are complete.
std::vector<SpecRefusal> ReadCarSpec(std::istream& in, const QenStr& carFolder, CarSpec& spec);

// The message a refusal ends the build with: "More than 16 attach dependencies for part: <id> "<name>"", the
// same with "remove", "Too many parts (more than 4096) in spec file: <specPath>", a cut line's (CutLineRefusal)
// and "File outside the data folder: <path>".
QenStr SpecRefusalText(const SpecRefusal& refusal, const CarSpec& spec, const QenStr& specPath);
