/*
 * Checks that an Initter named Loader reports on the fatal stream each time Check runs while it is
 * clear, and stays silent while it is set.
 */
#include "foundation/Initter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/Debug.h"

namespace {

std::vector<std::pair<int, std::string>> captured;

void Capture(int level, const char* text) { captured.emplace_back(level, text); }

TEST(InitterTest, ReportsOnTheFatalStreamOnlyWhileClear) {
    DebugInit(Capture);
    Initter guard("Loader");
    guard.Check();
    guard.SetInitialised();
    guard.Check();
    guard.ClearInitialised();
    guard.Check();
    DebugShutdown();

    // Two reports come from the first and last Check; the middle Check ran while the guard was
    // set.
    ASSERT_EQ(captured.size(), 2u);
    for (const auto& [level, text] : captured) {
        EXPECT_EQ(level, 1);
        EXPECT_EQ(text.front(), '(');
        EXPECT_TRUE(text.ends_with(") Loader must be initialized")) << text;
    }
}

}  // namespace
