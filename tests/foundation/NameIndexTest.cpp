#include "foundation/NameIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Named {
    std::string name;
    int id;
};

struct NameOf {
    std::string_view operator()(const Named* item) const { return item->name; }
};

using Index = NameIndex<const Named*, NameOf>;

TEST(NameIndexTest, AddSetFindAndRemove)
{
    const Named a{"a", 1};
    const Named b{"b", 2};
    const Named laterA{"a", 3};
    const Named empty{"", 4};
    Index index;
    EXPECT_EQ(index.Find("a"), nullptr);
    EXPECT_FALSE(index.Remove("a"));

    const auto first = index.TryAdd(&a);
    EXPECT_TRUE(first.second);
    EXPECT_EQ(first.first, index.Find("a"));
    EXPECT_TRUE(index.TryAdd(&b).second);
    // A namesake is refused by TryAdd and replaces the held value through Set.
    const auto [held, added] = index.TryAdd(&laterA);
    EXPECT_FALSE(added);
    EXPECT_EQ(*held, &a);
    index.Set(&laterA);
    EXPECT_EQ(*index.Find("a"), &laterA);
    EXPECT_EQ(index.Size(), 2u);

    // The empty name and names that are prefixes of each other are names like any other.
    index.Set(&empty);
    EXPECT_EQ(*index.Find(""), &empty);
    EXPECT_EQ(index.Find("A"), nullptr);
    EXPECT_EQ(index.Find("a\0"), index.Find("a"));
    EXPECT_EQ(index.Find(std::string_view("a\0", 2)), nullptr);

    EXPECT_TRUE(index.Remove("a"));
    EXPECT_EQ(index.Find("a"), nullptr);
    EXPECT_EQ(*index.Find("b"), &b);
    EXPECT_EQ(index.Size(), 2u);

    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find("b"), nullptr);
    EXPECT_TRUE(index.TryAdd(&b).second);
    EXPECT_EQ(*index.Find("b"), &b);
}

// Random adds, replacements and removals against a std::map, over few names (so that probe runs collide, wrap
// round the table's end and are cut by removals) and over many (so that the table grows while it is in use);
// after every step each name of the universe is looked up.
TEST(NameIndexTest, FollowsAMapThroughRandomChanges)
{
    struct Case {
        int names;
        int steps;
    };
    for (const Case c : {Case{12, 20000}, Case{40, 20000}, Case{3000, 30000}}) {
        SCOPED_TRACE(c.names);
        std::vector<std::unique_ptr<Named>> items;
        std::mt19937 random(static_cast<unsigned>(c.names));
        std::uniform_int_distribution<int> pick(0, c.names - 1);
        Index index;
        std::map<std::string, const Named*> model;
        int wrong = 0;
        for (int step = 0; step < c.steps && wrong < 3; ++step) {
            const std::string name = "tex" + std::to_string(pick(random));
            switch (random() % 3) {
            case 0:
                items.push_back(std::make_unique<Named>(Named{name, step}));
                index.Set(items.back().get());
                model[name] = items.back().get();
                break;
            case 1: {
                items.push_back(std::make_unique<Named>(Named{name, step}));
                const bool added = index.TryAdd(items.back().get()).second;
                const bool expected = model.emplace(name, items.back().get()).second;
                if (added != expected) ++wrong;
                break;
            }
            default:
                if (index.Remove(name) != (model.erase(name) == 1)) ++wrong;
                break;
            }
            if (index.Size() != model.size()) ++wrong;
            // A full check after each step of the small cases; every 500 steps of the large one.
            if (c.names > 100 && step % 500 != 0) continue;
            for (int n = 0; n < c.names; ++n) {
                const std::string probe = "tex" + std::to_string(n);
                const auto found = model.find(probe);
                const Named* const* held = index.Find(probe);
                const Named* expected = found == model.end() ? nullptr : found->second;
                if ((held == nullptr ? nullptr : *held) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "step " << step << ": " << probe;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
