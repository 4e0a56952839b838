#include "engine/Track.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records every call the track makes, so the tests see which keys and t a frame maps to.
class RecordingKey : public KeyBase {
public:
    struct Call {
        std::array<KeyBase*, 4> keys;
        float t;
    };

    void Interpolate(KeyBase* k0, KeyBase* k1, KeyBase* k2, KeyBase* k3, float t) override
    {
        calls.push_back({{k0, k1, k2, k3}, t});
    }

    std::vector<Call> calls;
};

class TrackTest : public testing::Test {
protected:
    // Adds a key at each frame, in the order given.
    void AddKeys(std::initializer_list<int> frames)
    {
        for (int frame : frames) {
            keys.push_back(std::make_unique<RecordingKey>());
            ASSERT_EQ(track.Insert(keys.back().get(), frame), 1);
        }
    }

    KeyBase* Key(std::size_t i) { return keys[i].get(); }

    // The keys from first to last, checking the links both ways and the owner.
    std::vector<KeyBase*> Order()
    {
        std::vector<KeyBase*> order;
        KeyBase* previous = nullptr;
        for (KeyBase* k = track.First(); k != nullptr; k = k->next) {
            EXPECT_EQ(k->previous, previous);
            EXPECT_EQ(k->owner, &track);
            order.push_back(k);
            previous = k;
        }
        EXPECT_EQ(track.Last(), previous);
        return order;
    }

    void ExpectCall(float time, std::array<KeyBase*, 4> keys, float t)
    {
        SCOPED_TRACE(testing::Message() << "time " << time);
        interpolator.calls.clear();
        ASSERT_EQ(track.Evaluate(time), 1);
        ASSERT_EQ(interpolator.calls.size(), 1u);
        EXPECT_EQ(interpolator.calls[0].keys, keys);
        EXPECT_EQ(interpolator.calls[0].t, t);
    }

    RecordingKey interpolator;
    Track track{&interpolator};
    std::vector<std::unique_ptr<RecordingKey>> keys;
};

TEST_F(TrackTest, NewKeysStartUnlinkedAndZero)
{
    const RecordingKey key;
    EXPECT_EQ(key.owner, nullptr);
    EXPECT_EQ(key.next, nullptr);
    EXPECT_EQ(key.previous, nullptr);
    EXPECT_EQ(key.frame, 0);
    EXPECT_EQ(key.tension, 0.0f);
    EXPECT_EQ(key.continuity, 0.0f);
    EXPECT_EQ(key.bias, 0.0f);
    EXPECT_EQ(key.easeTo, 0.0f);
    EXPECT_EQ(key.easeFrom, 0.0f);
    EXPECT_EQ(track.Loop(), 0);
    EXPECT_EQ(track.Interpolator(), &interpolator);
}

TEST_F(TrackTest, InsertKeepsFrameOrderAndEqualFramesInInsertionOrder)
{
    AddKeys({10, 0, 10, 5});
    EXPECT_EQ(Order(), (std::vector<KeyBase*>{Key(1), Key(3), Key(0), Key(2)}));
    EXPECT_EQ(Key(0)->frame, 10);
    EXPECT_EQ(Key(3)->frame, 5);
}

TEST_F(TrackTest, InsertRefusesNullKeyAndNegativeFrame)
{
    AddKeys({3});
    RecordingKey key;
    EXPECT_EQ(track.Insert(nullptr, 1), 0);
    EXPECT_EQ(track.Insert(&key, -1), 0);
    EXPECT_EQ(key.owner, nullptr);
    EXPECT_EQ(Order(), (std::vector<KeyBase*>{Key(0)}));
}

TEST_F(TrackTest, InsertOfAKeyAlreadyInATrackDoesNotLinkItTwice)
{
    AddKeys({0, 5, 10});
    EXPECT_EQ(track.Insert(Key(1), 7), 0);
    EXPECT_EQ(track.Insert(Key(2), 0), 0);
    EXPECT_EQ(Key(1)->frame, 5);
    EXPECT_EQ(Order(), (std::vector<KeyBase*>{Key(0), Key(1), Key(2)}));

    RecordingKey otherInterpolator;
    Track other(&otherInterpolator);
    EXPECT_EQ(other.Insert(Key(0), 2), 0);
    EXPECT_EQ(other.First(), nullptr);
    EXPECT_EQ(Order(), (std::vector<KeyBase*>{Key(0), Key(1), Key(2)}));

    // A single key inserted again must not become its own neighbour.
    RecordingKey single;
    ASSERT_EQ(other.Insert(&single, 4), 1);
    EXPECT_EQ(other.Insert(&single, 4), 0);
    EXPECT_EQ(single.next, nullptr);
    EXPECT_EQ(single.previous, nullptr);
}

TEST_F(TrackTest, RemoveUnlinksHeadMiddleAndTail)
{
    struct Case {
        const char* name;
        std::size_t removed;
        std::vector<std::size_t> remaining;
    };
    const Case cases[] = {
        {"head", 0, {1, 2}},
        {"middle", 1, {0, 2}},
        {"tail", 2, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys.clear();
        Track fresh(&interpolator);
        for (int frame : {0, 5, 10}) {
            keys.push_back(std::make_unique<RecordingKey>());
            ASSERT_EQ(fresh.Insert(keys.back().get(), frame), 1);
        }
        EXPECT_EQ(fresh.Remove(Key(c.removed)), 1);
        std::vector<KeyBase*> order;
        for (KeyBase* k = fresh.First(); k != nullptr; k = k->next)
            order.push_back(k);
        std::vector<KeyBase*> expected;
        for (std::size_t i : c.remaining)
            expected.push_back(Key(i));
        EXPECT_EQ(order, expected);
        EXPECT_EQ(fresh.First()->previous, nullptr);
        EXPECT_EQ(fresh.Last(), expected.back());
        EXPECT_EQ(fresh.Last()->next, nullptr);
        EXPECT_EQ(Key(c.removed)->owner, nullptr);
        EXPECT_EQ(Key(c.removed)->frame, static_cast<int>(c.removed) * 5);
    }
}

TEST_F(TrackTest, RemoveRefusesKeysNotInTheTrack)
{
    RecordingKey stray;
    EXPECT_EQ(track.Remove(&stray), 0);
    AddKeys({0});
    EXPECT_EQ(track.Remove(nullptr), 0);
    EXPECT_EQ(track.Remove(&stray), 0);

    RecordingKey otherInterpolator;
    Track other(&otherInterpolator);
    RecordingKey foreign;
    ASSERT_EQ(other.Insert(&foreign, 1), 1);
    EXPECT_EQ(track.Remove(&foreign), 0);
    EXPECT_EQ(other.First(), &foreign);

    EXPECT_EQ(track.Remove(Key(0)), 1);
    EXPECT_EQ(track.First(), nullptr);
    EXPECT_EQ(track.Last(), nullptr);
    EXPECT_EQ(track.Remove(Key(0)), 0);
}

TEST_F(TrackTest, RemovedKeyCanBeInsertedAgain)
{
    AddKeys({0, 5, 10});
    ASSERT_EQ(track.Remove(Key(0)), 1);
    EXPECT_EQ(track.Insert(Key(0), 7), 1);
    EXPECT_EQ(Order(), (std::vector<KeyBase*>{Key(1), Key(0), Key(2)}));
}

TEST_F(TrackTest, EvaluateNeedsKeysAndAnInterpolator)
{
    EXPECT_EQ(track.Evaluate(0.0f), 0);
    AddKeys({0, 10});
    Track withoutInterpolator(nullptr);
    RecordingKey key;
    ASSERT_EQ(withoutInterpolator.Insert(&key, 0), 1);
    EXPECT_EQ(withoutInterpolator.Evaluate(0.0f), 0);
    EXPECT_EQ(track.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(track.Evaluate(std::numeric_limits<float>::infinity()), 0);
    EXPECT_TRUE(interpolator.calls.empty());
}

TEST_F(TrackTest, SingleKeyIsHandedOverFourTimes)
{
    AddKeys({4});
    KeyBase* k = Key(0);
    ExpectCall(4.0f, {k, k, k, k}, 0.0f);
    ExpectCall(100.0f, {k, k, k, k}, 0.0f);
    ExpectCall(1.0f, {k, k, k, k}, 0.0f);
}

TEST_F(TrackTest, EvaluateAtKeyFramesBetweenThemAndPastTheEnd)
{
    AddKeys({0, 10, 20, 30});
    KeyBase* k0 = Key(0);
    KeyBase* k10 = Key(1);
    KeyBase* k20 = Key(2);
    KeyBase* k30 = Key(3);
    // At a key's frame the segment starting there is taken, with t = 0; missing earlier keys are the first key.
    ExpectCall(0.0f, {k0, k0, k0, k10}, 0.0f);
    ExpectCall(10.0f, {k0, k0, k10, k20}, 0.0f);
    ExpectCall(20.0f, {k0, k10, k20, k30}, 0.0f);
    // (5.4 - 0) / 10 rounds to 0.54f.
    ExpectCall(5.4f, {k0, k0, k0, k10}, 0.54f);
    // 25.5 rounds to frame 26 for the search; t = (25.5 - 20) / 10 from the unrounded time.
    ExpectCall(25.5f, {k0, k10, k20, k30}, 0.55f);
    // At and past the last key the last key holds.
    ExpectCall(30.0f, {k30, k30, k30, k30}, 0.0f);
    ExpectCall(29.6f, {k30, k30, k30, k30}, 0.0f);
    ExpectCall(1000.0f, {k30, k30, k30, k30}, 0.0f);
    // Beyond the int range the frame is held at INT_MAX rather than converted out of range.
    ExpectCall(3e9f, {k30, k30, k30, k30}, 0.0f);
}

TEST_F(TrackTest, FrameRoundingTakesHalvesToEven)
{
    AddKeys({0, 5, 10});
    KeyBase* k0 = Key(0);
    KeyBase* k5 = Key(1);
    KeyBase* k10 = Key(2);
    // 4.5 rounds to 4, so the segment is still 0-5: t = 4.5 / 5. Rounding half up would pick 5-10, t = -0.1.
    ExpectCall(4.5f, {k0, k0, k0, k5}, 0.9f);
    // 5.5 rounds to 6: segment 5-10, t = 0.5 / 5.
    ExpectCall(5.5f, {k0, k0, k5, k10}, 0.1f);
}

TEST_F(TrackTest, BeforeTheFirstKeyTheFirstKeyHolds)
{
    AddKeys({5, 10});
    KeyBase* k5 = Key(0);
    ExpectCall(2.0f, {k5, k5, k5, k5}, 0.0f);
    ExpectCall(-3.0f, {k5, k5, k5, k5}, 0.0f);
    ExpectCall(-3e9f, {k5, k5, k5, k5}, 0.0f);
}

TEST_F(TrackTest, LoopingWrapsOneFrameShortOfTheLastKey)
{
    AddKeys({0, 5, 10});
    track.SetLoop(1);
    KeyBase* k0 = Key(0);
    KeyBase* k5 = Key(1);
    KeyBase* k10 = Key(2);
    // Missing earlier keys wrap to the last key.
    ExpectCall(3.0f, {k5, k10, k0, k5}, 0.6f);
    // Frame 12 wraps to 12 mod 9 = 3: segment 0-5, but t comes from the unrounded time: 12 / 5.
    ExpectCall(12.0f, {k5, k10, k0, k5}, 2.4f);
    // Frame 10 wraps to 1.
    ExpectCall(10.0f, {k5, k10, k0, k5}, 2.0f);
}

TEST_F(TrackTest, LoopingBeforeTheFirstKeyWrapsFromTheLast)
{
    AddKeys({2, 6});
    track.SetLoop(1);
    KeyBase* k2 = Key(0);
    KeyBase* k6 = Key(1);
    // next = k2 has no previous key: prev = k6, pp = k2, ppp wraps to k6; span = 2 - 6 + 6 = 2; t = (1 - 6) / 2.
    ExpectCall(1.0f, {k6, k2, k6, k2}, -2.5f);
}

TEST_F(TrackTest, LoopingWithAZeroPeriodIsNotEvaluated)
{
    AddKeys({0, 1});
    track.SetLoop(1);
    EXPECT_EQ(track.Evaluate(5.0f), 0);
    EXPECT_TRUE(interpolator.calls.empty());
}

} // namespace
