#pragma once

#include "foundation/Debug.h"
#include "game/AutoRegistry.h"
#include "game/DecalRegistry.h"
#include "platform/RuntimeRandom.h"
#include "support/CarFileBytes.h"
#include "support/ScopedWorkingFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A data folder of its own as the working folder's "Data\", captured messages, fresh registries and the
// runtime generator at its first seed for every test.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Messages().clear();
        DebugInit(Capture);
        working_ = std::make_unique<ScopedWorkingFolder>(temp_.Path());
        RuntimeSrand(1);
    }

    void TearDown() override
    {
        ResetAutoRegistry();
        ResetDecalRegistry();
        working_.reset();
        DebugShutdown();
    }

    void WriteCar(const std::string& fileName, const CarDesc& car)
    {
        temp_.WriteFile("Data/Cars/" + fileName, CarFile(car));
    }

    // Registers the car files written so far.
    void LoadRegistry() { InitAllAutoData(); }

    static std::vector<std::pair<int, std::string>>& Messages()
    {
        static std::vector<std::pair<int, std::string>> messages;
        return messages;
    }

    static bool HasFatal(const std::string& text)
    {
        for (const auto& [level, message] : Messages()) {
            if (level == 1 && message.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    static bool HasLine(const std::string& text)
    {
        for (const auto& [level, message] : Messages()) {
            if (level == 0 && message == text)
                return true;
        }
        return false;
    }

    TempFolder temp_;

private:
    static void Capture(int level, const char* text) { Messages().emplace_back(level, text); }

    std::unique_ptr<ScopedWorkingFolder> working_;
};

// A part description in one line: id, attach dependencies, remove dependencies, set.
inline PartDesc PartOf(int id, std::vector<int> attach = {}, std::vector<int> remove = {}, int mutexSet = 0)
{
    PartDesc part;
    part.id = id;
    part.name = "part" + std::to_string(id);
    part.meshName = "mesh" + std::to_string(id);
    part.attachDeps = std::move(attach);
    part.removeDeps = std::move(remove);
    part.mutexSet = mutexSet;
    return part;
}
