/*
 * Loads and saves the editor's settings through a SettingsStore. The seven flags sit in one table
 * of stored key names and member pointers, so Load and Save use the same keys. Load reads the
 * table in two runs around the two strings. Save writes the whole table and then the strings.
 * ExeDirAsTyped shapes the folder text the properties dialog stores.
 */
#include "spindrel/model/SpindrelSettings.h"

#include "foundation/QenStr.h"

namespace {

// The flags in the order the properties dialog writes them.
constexpr struct {
    // The name the flag is stored under in the settings store.
    const char* key;
    // Pointer to the bool member this entry sets or reads; it is applied with .* or ->* to a
    // SpindrelSettings object.
    bool SpindrelSettings::*field;
} kFlags[] = {
    {"PairDep", &SpindrelSettings::PairDep},
    {"MeshMask", &SpindrelSettings::MeshMask},
    {"ShowGrid", &SpindrelSettings::ShowGrid},
    {"SaveCompressed", &SpindrelSettings::SaveCompressed},
    {"ShowDebug", &SpindrelSettings::ShowDebug},
    {"TestInSilence", &SpindrelSettings::TestInSilence},
    {"TestInSoftware", &SpindrelSettings::TestInSoftware},
};

}  // namespace

SpindrelSettings SpindrelSettings::Load(const SettingsStore& store, std::string_view defaultExeDir)
{
    SpindrelSettings settings;
    // Entries 0 to 4 (PairDep through ShowDebug) are read before ExeDir and TestSkill, and entries
    // 5 and 6 after them. This gives the read order the header states, so reordering kFlags
    // changes which flags land on which side of the strings.
    for (int index = 0; index < 5; ++index)
        settings.*kFlags[index].field = store.ReadInt(kFlags[index].key, 0) != 0;
    settings.ExeDir = store.ReadString("ExeDir", defaultExeDir);
    settings.TestSkill = store.ReadString("TestSkill", "Novice");
    for (int index = 5; index < 7; ++index)
        settings.*kFlags[index].field = store.ReadInt(kFlags[index].key, 0) != 0;
    return settings;
}

void SpindrelSettings::Save(SettingsStore& store) const
{
    for (const auto& flag : kFlags)
        store.WriteInt(flag.key, this->*flag.field ? 1 : 0);
    store.WriteString("ExeDir", ExeDir);
    store.WriteString("TestSkill", TestSkill);
}

std::string ExeDirAsTyped(std::string_view text)
{
    std::string dir(text);
    // For example "C:\Quorrel" becomes "C:\Quorrel\" and "C:/Quorrel/" is kept as typed. Empty
    // text stays empty, so a cleared folder is stored as an empty string.
    if (!dir.empty() && !IsPathSeparator(dir.back()))
        dir += '\\';
    return dir;
}
