/*
 * Checks SpindrelSettings::Load and Save against a SettingsStore, and also checks ExeDirAsTyped.
 * MapStore holds every value as text in a map and records the order in which keys are read and
 * written. This lets the tests pin both the stored values and the order of access.
 */
#include "spindrel/model/SpindrelSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A map of texts; records the keys in the order they are read and written.
class MapStore : public SettingsStore {
public:
    // A missing key yields the fallback; a stored text goes through std::stoi, which throws if the
    // text does not start with a number.
    int ReadInt(std::string_view key, int fallback) const override
    {
        // reads is mutable because the read methods are const.
        reads.emplace_back(key);
        const auto found = values.find(std::string(key));
        return found == values.end() ? fallback : std::stoi(found->second);
    }
    std::string ReadString(std::string_view key, std::string_view fallback) const override
    {
        reads.emplace_back(key);
        const auto found = values.find(std::string(key));
        return found == values.end() ? std::string(fallback) : found->second;
    }
    void WriteInt(std::string_view key, int value) override
    {
        writes.emplace_back(key);
        values[std::string(key)] = std::to_string(value);
    }
    void WriteString(std::string_view key, std::string_view value) override
    {
        writes.emplace_back(key);
        values[std::string(key)] = value;
    }

    std::map<std::string, std::string> values;
    mutable std::vector<std::string> reads;
    std::vector<std::string> writes;
};

TEST(SpindrelSettings, DefaultsWhenNothingIsStored)
{
    MapStore store;
    // The second argument is the ExeDir used when none is stored.
    const SpindrelSettings settings = SpindrelSettings::Load(store, "/opt/quorrel/");
    EXPECT_FALSE(settings.PairDep || settings.MeshMask || settings.ShowGrid || settings.SaveCompressed ||
                 settings.ShowDebug || settings.TestInSilence || settings.TestInSoftware);
    EXPECT_EQ(settings.ExeDir, "/opt/quorrel/");
    EXPECT_EQ(settings.TestSkill, "Novice");
    // Load reads the five display flags, then ExeDir and TestSkill, and only then the two test
    // flags.
    EXPECT_EQ(store.reads, (std::vector<std::string>{"PairDep", "MeshMask", "ShowGrid", "SaveCompressed",
                                                     "ShowDebug", "ExeDir", "TestSkill", "TestInSilence",
                                                     "TestInSoftware"}));
}

TEST(SpindrelSettings, FlagsAreTrueWhenNotZeroAndRoundTrip)
{
    MapStore store;
    // Any nonzero number counts as true, so "7" and "-1" both do.
    store.values = {{"PairDep", "1"}, {"MeshMask", "0"}, {"ShowGrid", "7"}, {"SaveCompressed", "-1"},
                    {"ShowDebug", "0"}, {"TestInSilence", "1"}, {"TestInSoftware", "0"},
                    {"ExeDir", "C:\\Game\\"}, {"TestSkill", "God"}};
    // The fallback folder is ignored here because ExeDir is stored.
    const SpindrelSettings settings = SpindrelSettings::Load(store, "/unused/");
    EXPECT_TRUE(settings.PairDep);
    EXPECT_FALSE(settings.MeshMask);
    EXPECT_TRUE(settings.ShowGrid);
    EXPECT_TRUE(settings.SaveCompressed);
    EXPECT_FALSE(settings.ShowDebug);
    EXPECT_TRUE(settings.TestInSilence);
    EXPECT_FALSE(settings.TestInSoftware);
    EXPECT_EQ(settings.ExeDir, "C:\\Game\\");
    EXPECT_EQ(settings.TestSkill, "God");

    MapStore saved;
    settings.Save(saved);
    // Save writes all seven flags first and ends with ExeDir and TestSkill, unlike the order Load
    // reads in.
    EXPECT_EQ(saved.writes, (std::vector<std::string>{"PairDep", "MeshMask", "ShowGrid", "SaveCompressed",
                                                      "ShowDebug", "TestInSilence", "TestInSoftware", "ExeDir",
                                                      "TestSkill"}));
    // Flags are stored as 0 or 1.
    EXPECT_EQ(saved.values["ShowGrid"], "1");
    // The stored "-1" comes back as "1".
    EXPECT_EQ(saved.values["SaveCompressed"], "1");
    EXPECT_EQ(saved.values["MeshMask"], "0");
}

TEST(ExeDirAsTyped, AppendsABackslashUnlessItEndsInASeparator)
{
    EXPECT_EQ(ExeDirAsTyped("C:/Game/"), "C:/Game/");
    EXPECT_EQ(ExeDirAsTyped("C:\\Game"), "C:\\Game\\");
    EXPECT_EQ(ExeDirAsTyped("C:\\Game\\"), "C:\\Game\\");
    // Only a backslash is ever appended, even to a path that uses '/'. An empty folder stays
    // empty.
    EXPECT_EQ(ExeDirAsTyped("/opt/quorrel"), "/opt/quorrel\\");
    EXPECT_EQ(ExeDirAsTyped(""), "");
}

}  // namespace
