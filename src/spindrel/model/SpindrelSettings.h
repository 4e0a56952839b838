#pragma once

#include <string>
#include <string_view>

// A per-user store of named values: the editor keeps its settings in one section of it. The desktop layer
// implements it over its own settings store; tests use a map.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual int ReadInt(std::string_view key, int fallback) const = 0;
    virtual std::string ReadString(std::string_view key, std::string_view fallback) const = 0;
    virtual void WriteInt(std::string_view key, int value) = 0;
    virtual void WriteString(std::string_view key, std::string_view value) = 0;
};

// The editor's settings, read once at start-up and written by the properties dialog. The flags are stored as
// integers (0 or 1) and read as true when not zero.
struct SpindrelSettings {
    bool PairDep = false;
    bool MeshMask = false;
    bool ShowGrid = false;
    bool SaveCompressed = false;
    bool ShowDebug = false;
    bool TestInSilence = false;
    bool TestInSoftware = false;
    // Folder of the torvane and qrl programs, in Windows form ('\' or '/' separators), ending in a separator
    // once set through the properties dialog.
    std::string ExeDir;
    // "Reggie", "Novice", "Expert" or "God"; anything else tests as Reggie.
    std::string TestSkill = "Novice";

    // The skills the properties dialog offers, in its order.
    static constexpr const char* kSkills[] = {"Reggie", "Novice", "Expert", "God"};

    // Reads every setting, in the order PairDep, MeshMask, ShowGrid, SaveCompressed, ShowDebug, ExeDir,
    // TestSkill, TestInSilence, TestInSoftware. A missing ExeDir is defaultExeDir (the program's own folder).
    static SpindrelSettings Load(const SettingsStore& store, std::string_view defaultExeDir);
    // Writes every setting, in the order the properties dialog writes them: the seven flags (PairDep, MeshMask,
    // ShowGrid, SaveCompressed, ShowDebug, TestInSilence, TestInSoftware), then ExeDir and TestSkill.
    void Save(SettingsStore& store) const;
};

// The ExeDir text as the properties dialog stores it: with a '\' appended unless it is empty or already ends in
// '\' or '/'.
std::string ExeDirAsTyped(std::string_view text);
