#include "torvane/DevAuto.h"

#include "engine/Mesh.h"
#include "foundation/Debug.h"
#include "game/AutoRegistry.h"
#include "support/CarFileBytes.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> messages;

// Progress lines as they are; fatal messages as "FATAL " and the text after the source position.
void Capture(int level, const char* text)
{
    std::string line = text;
    if (level == 1)
        line = "FATAL " + line.substr(line.find(") ") + 2);
    messages.push_back(line);
}

struct PartSpec {
    int id;
    const char* name;
    std::vector<int> attach;
    int mutex = 0;
    bool custom = false;
    int special = 0;
};

class DevAutoChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages.clear();
        DebugInit(Capture);
        folder.MakeFolder("Data/Cars/T");
    }
    void TearDown() override
    {
        ResetAutoRegistry();
        DebugShutdown();
    }

    // The car T (id 5) with these parts, written to its car file.
    void Build(DevAuto& car, const std::vector<PartSpec>& parts)
    {
        car.id = 5;
        car.name = "T";
        for (const PartSpec& spec : parts) {
            auto* part = new PartData();
            part->id = spec.id;
            part->name = spec.name;
            part->region = 1;
            for (size_t k = 0; k < spec.attach.size(); ++k)
                part->attachDeps[k] = spec.attach[k];
            part->mutexSet = spec.mutex;
            part->custom = spec.custom;
            part->special = spec.special;
            car.parts.Append(part);
        }
        car.PartsChanged();
        car.WriteCarFile();
        ASSERT_FALSE(car.Failed());
    }

    std::vector<std::string> Check(const std::vector<PartSpec>& parts)
    {
        DevAuto car("T", DevAuto::NoLoad{});
        Build(car, parts);
        messages.clear();
        car.CheckDependencies();
        std::vector<std::string> seen;
        for (const std::string& line : messages) {
            if (line.rfind("Dep", 0) == 0 || line.rfind("FATAL", 0) == 0)
                seen.push_back(line);
        }
        return seen;
    }

    TempFolder folder;
    ScopedWorkingFolder inFolder{folder.Path()};
};

TEST_F(DevAutoChecksTest, EveryPartNeedsAMeshOfItsOwn)
{
    Mesh a;
    Mesh b;
    const struct {
        const char* name;
        std::vector<Mesh*> meshes;
        const char* message;
    } cases[] = {
        {"own meshes", {&a, &b, nullptr}, nullptr},
        {"missing mesh", {&a, nullptr, &b}, "FATAL Couldn't find mesh for part: P1"},
        {"shared mesh", {&a, &b, &a}, "FATAL Shared meshes are not allowed: P0 : P2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        DevAuto car("T", DevAuto::NoLoad{});
        for (size_t i = 0; i < c.meshes.size(); ++i) {
            if (c.meshes[i] == nullptr && c.message == nullptr)
                continue;
            auto* part = new PartData();
            std::string name = "P";
            name += std::to_string(i);
            part->name = name.c_str();
            part->mesh = c.meshes[i];
            car.parts.Append(part);
        }
        car.CheckMeshes();
        EXPECT_EQ(car.Failed(), c.message != nullptr);
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST_F(DevAutoChecksTest, ExplainedAndFailingTrees)
{
    const struct {
        const char* name;
        std::vector<PartSpec> parts;
        std::vector<std::string> lines;
    } cases[] = {
        {"all installed", {{1, "Base", {}}, {2, "Top", {1}}}, {}},
        // Installing Base leaves nothing attachable (Alt shares its set): the loop ends there.
        {"nothing left after the first part", {{1, "Base", {}, 1}, {2, "Alt", {}, 1}, {3, "Top", {2}}}, {}},
        // Top needs the custom Mod, which the check never installs, but which could be attached.
        {"explained",
         {{1, "Top", {2}}, {2, "Mod", {}, 0, true}},
         {"Dep tree expanded safely: \"Top\" <1> (Attach Dependency couldn't be met: \"Mod\" <2> (Attached. OKAY!)"}},
        // Alt shares Base's set, so Top, which needs Alt, cannot go on (Spare keeps the loop going).
        {"failing",
         {{1, "Base", {}, 1}, {3, "Top", {2}}, {2, "Alt", {}, 1}, {4, "Spare", {}}},
         {"FATAL Dependency error: \"Top\" <3> (Attach Dependency couldn't be met: \"Alt\" <2> (Mutual Exclusive "
          "conflict: \"Base\" <1>))"}},
        // X waits for B when A goes on; B brings C and itself, after which X can go on, and then V after X: the
        // loop goes on to Y, whose Z is shut out by A's set.
        {"a part waiting for a dependency counts once it can go on",
         {{1, "A", {}, 1}, {2, "B", {4}}, {3, "X", {2}}, {4, "C", {1}}, {5, "Y", {6}}, {7, "V", {3}}, {6, "Z", {}, 1}},
         {"FATAL Dependency error: \"Y\" <5> (Attach Dependency couldn't be met: \"Z\" <6> (Mutual Exclusive "
          "conflict: \"A\" <1>))"}},
        {"accessories are passed over", {{1, "Base", {}}, {2, "Mirror", {1}, 0, false, 4}}, {}},
        {"self reference", {{1, "Base", {}}, {2, "Loop", {2}}},
         {"FATAL Dependency error: attach dependency cycle: \"Loop\" <2> -> \"Loop\" <2>"}},
        {"cycle of three", {{1, "A", {2}}, {2, "B", {3}}, {3, "C", {1}}},
         {"FATAL Dependency error: attach dependency cycle: \"A\" <1> -> \"B\" <2> -> \"C\" <3> -> \"A\" <1>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.parts), c.lines);
        ResetAutoRegistry();
    }
}

// 24 layers of two parts, each needing both parts of the next layer; the last layer shares Base's set. Explained
// part by part along every path, the text would take 2^24 steps; each part is explained once and the text stays
// bounded.
TEST_F(DevAutoChecksTest, SharedSubtreesAreExplainedOnce)
{
    constexpr int kLayers = 24;
    std::vector<std::string> names;
    for (int i = 0; i < kLayers; ++i) {
        for (const char* side : {"a", "b"}) {
            std::string name = "L";
            name += std::to_string(i);
            name += side;
            names.push_back(name);
        }
    }
    std::vector<PartSpec> parts = {{1, "Base", {}, 1}};
    auto layerPart = [&](int i, int j) {
        PartSpec part{100 + 2 * i + j, names[static_cast<size_t>(2 * i + j)].c_str(), {}};
        if (i + 1 < kLayers)
            part.attach = {100 + 2 * (i + 1), 101 + 2 * (i + 1)};
        else
            part.mutex = 1;
        return part;
    };
    parts.push_back(layerPart(0, 0));
    parts.push_back({2, "Spare", {}});
    for (int i = 0; i < kLayers; ++i) {
        for (int j = 0; j < 2; ++j) {
            if (i != 0 || j != 0)
                parts.push_back(layerPart(i, j));
        }
    }
    const std::vector<std::string> lines = Check(parts);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("FATAL Dependency error: \"L0a\" <100> (Attach Dependency couldn't be met: \"L1a\" <102> "
                             "(Attach Dependency couldn't be met: \"L2a\" <104>",
                             0),
              0u)
        << lines[0];
}

TEST_F(DevAutoChecksTest, ACarIdUsedByAnotherCarFileIsFatal)
{
    CarDesc other;
    other.id = 5;
    other.name = "Other";
    folder.WriteFile("Data/Cars/Other.car", CarFile(other));
    EXPECT_EQ(Check({{1, "Base", {}}}),
              std::vector<std::string>{"FATAL Car id 5 is also used by the car file: Data\\Cars\\Other.car"});
}

}  // namespace
