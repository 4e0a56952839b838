#include "tagfile/ForEachChild.h"

#include "support/TagFileBytes.h"
#include "support/TempFolder.h"
#include "tagfile/Tags.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRecord = 500;
constexpr uint32_t kValue = 501;
constexpr uint32_t kAfter = 502;

class ForEachChildTest : public ::testing::Test {
protected:
    // Opens a car file whose root holds VERSION, one chunk made by record, then kAfter = 9, and stands on the
    // record's header.
    template <typename Record>
    void OpenAtRecord(Record record)
    {
        TagFileBytes file;
        file.Begin(static_cast<uint32_t>(CARFILE.Id())).Int(static_cast<uint32_t>(VERSION.Id()), 1);
        record(file);
        file.Int(kAfter, 9).End();
        const std::string path = folder.WriteFile("test.car", file.Text()).string();
        ASSERT_EQ(reader.Open(path.c_str(), CARFILE.Id()), 1);
        ASSERT_TRUE(reader.FindNext(static_cast<int>(kRecord)));
    }

    // The tags the walk visits, each child's payload skipped.
    std::vector<int> Visited()
    {
        std::vector<int> tags;
        ForEachChild(reader, [&](int tag) {
            tags.push_back(tag);
            reader.Skip();
        });
        return tags;
    }

    // The walk stands at the record's end: the root's next chunk is kAfter, then the root ends.
    void ExpectTheSiblingNext()
    {
        ASSERT_TRUE(reader.NextChunk());
        EXPECT_EQ(reader.Tag(), static_cast<int>(kAfter));
        int value = 0;
        EXPECT_TRUE(reader.ReadInt(&value));
        EXPECT_EQ(value, 9);
        EXPECT_FALSE(reader.NextChunk());
    }

    TempFolder folder;
    TagFileReader reader;
};

TEST_F(ForEachChildTest, VisitsEveryChildOfAContainerOnce)
{
    OpenAtRecord([](TagFileBytes& f) {
        f.Begin(kRecord).Int(kValue, 1).Begin(kRecord).Int(kValue, 2).End().Int(kValue, 3).End();
    });
    EXPECT_EQ(Visited(), (std::vector<int>{kValue, kRecord, kValue}));
    ExpectTheSiblingNext();
}

TEST_F(ForEachChildTest, AContainerWrittenWithoutChildrenIsNeverEntered)
{
    OpenAtRecord([](TagFileBytes& f) { f.Begin(kRecord).End(); });
    EXPECT_FALSE(reader.HasChildren());
    EXPECT_EQ(reader.Length(), 0u);
    EXPECT_TRUE(Visited().empty());
    ExpectTheSiblingNext();
}

TEST_F(ForEachChildTest, ALeafWhereAContainerBelongsIsPassedOverWhole)
{
    // The leaf's payload holds the bytes of a chunk header: they are payload, not a child.
    OpenAtRecord([](TagFileBytes& f) { f.Raw(kRecord, TagFileBytes::Words({kValue | TagFileBytes::kInt, 4, 7})); });
    EXPECT_TRUE(Visited().empty());
    EXPECT_FALSE(reader.Failed());
    ExpectTheSiblingNext();
}

TEST_F(ForEachChildTest, AContainerWithTheChildrenBitOverAnEmptyPayloadIsNeverEntered)
{
    OpenAtRecord([](TagFileBytes& f) { f.Header(kRecord | TagFileBytes::kChildren, 0); });
    EXPECT_TRUE(reader.HasChildren());
    EXPECT_FALSE(reader.HoldsChildren());
    EXPECT_TRUE(Visited().empty());
    EXPECT_FALSE(reader.Failed());
    ExpectTheSiblingNext();
}

// Each child's payload holds bytes that read like a chunk header (kValue, length 4, 7); the walk must go on from
// the child's end whatever the visit read of it, and a visit that walks a container child only in part leaves
// its other children alone.
TEST_F(ForEachChildTest, TheWalkGoesOnFromEachChildsEndWhateverItsVisitRead)
{
    const std::vector<uint8_t> headerLike = TagFileBytes::Words({kValue | TagFileBytes::kInt, 4, 7});
    OpenAtRecord([&](TagFileBytes& f) {
        f.Begin(kRecord);
        f.Raw(kValue, headerLike);  // not read at all
        f.Raw(kValue, headerLike);  // its first four bytes read
        f.Begin(kRecord).Int(kValue, 1).Raw(kValue, headerLike).End();  // one grandchild of two walked
        f.Begin(kRecord).Begin(kRecord).Int(kValue, 2).End().End();  // its only grandchild walked, its end unasked
        f.Int(kAfter, 3);
        f.End();
    });
    std::vector<int> tags;
    int child = 0;
    ForEachChild(reader, [&](int tag) {
        tags.push_back(tag);
        int value = 0;
        switch (child++) {
        case 1:
            EXPECT_TRUE(reader.ReadInt(&value));
            break;
        case 2:
        case 3:
            ASSERT_TRUE(reader.NextChunk());
            if (child == 4) {
                ForEachChild(reader, [&](int) { reader.Skip(); });
            } else {
                EXPECT_TRUE(reader.ReadInt(&value));
                EXPECT_EQ(value, 1);
            }
            break;
        case 4:
            EXPECT_TRUE(reader.ReadInt(&value));
            EXPECT_EQ(value, 3);
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(tags, (std::vector<int>{kValue, kValue, kRecord, kRecord, kAfter}));
    EXPECT_FALSE(reader.Failed());
    ExpectTheSiblingNext();
}

// A record holding a value, an inner container with damage inside, and another value: the walk stops at the
// damage (the loader of the container that holds it sees Failed() and reads zeros), and once the walk leaves that
// container, the chunks after it read as they stand; Error() keeps the damage.
TEST_F(ForEachChildTest, DamageInsideAChildStaysInsideIt)
{
    constexpr uint32_t kInner = 503;
    const struct {
        const char* name;
        void (*inner)(TagFileBytes&);
        TagFileError error;
        int holderTag;  // the container whose children hold the damage
    } cases[] = {
        // An int chunk claiming 100 bytes where its container holds 4 more.
        {"a child longer than its container", [](TagFileBytes& f) { f.Header(kValue | TagFileBytes::kInt, 100).Word(1); },
         TagFileError::ChunkTooLong, kInner},
        // An int chunk, then 5 bytes: too few for a header.
        {"a header cut by its container's end",
         [](TagFileBytes& f) { f.Int(kValue, 1).Word(kValue | TagFileBytes::kInt).Bytes(std::vector<uint8_t>{4}); },
         TagFileError::TruncatedHeader, kInner},
        // Containers nested down to the 64th level under the root, the record and the inner container, the last
        // one holding a child one level deeper than the reader's table holds.
        {"chunks nested too deep",
         [](TagFileBytes& f) {
             for (int i = 0; i < 61; ++i)
                 f.Begin(kRecord);
             f.Int(kValue, 1);
             for (int i = 0; i < 61; ++i)
                 f.End();
         },
         TagFileError::TooDeep, kRecord},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAtRecord([&](TagFileBytes& f) {
            f.Begin(kRecord).Int(kValue, 1);
            f.Begin(kInner);
            c.inner(f);
            f.End().Int(kAfter, 2).End();
        });
        std::vector<int> tags;
        std::vector<int> values;
        int holdersFailed = 0;
        // Every container is walked to its depth; every value is read.
        std::function<void(int)> visit = [&](int tag) {
            tags.push_back(tag);
            int value = -1;
            if (reader.HoldsChildren()) {
                ForEachChild(reader, visit);
                holdersFailed += tag == c.holderTag && reader.Failed();
            } else if (reader.ReadInt(&value)) {
                values.push_back(value);
            }
        };
        ForEachChild(reader, visit);
        EXPECT_EQ(holdersFailed, 1);
        EXPECT_EQ(tags.front(), static_cast<int>(kValue));
        EXPECT_EQ(tags.back(), static_cast<int>(kAfter));
        EXPECT_EQ(values.back(), 2);
        EXPECT_FALSE(reader.Failed());
        EXPECT_EQ(reader.Error(), c.error);
        ExpectTheSiblingNext();
    }
}

// Megabytes of children, each read only in part, whose unread bytes look like the header of an enormous chunk: the
// walk visits every child once, in order, and never takes payload for a header.
TEST_F(ForEachChildTest, ManyChildrenReadInPartAreEachVisitedOnce)
{
    constexpr int kChildren = 200000;
    OpenAtRecord([](TagFileBytes& f) {
        f.Begin(kRecord);
        for (int i = 0; i < kChildren; ++i) {
            const uint8_t payload[8] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 0, 0xF5, 0x01, 0x00, 0x80};
            f.Raw(kValue, payload);
        }
        f.End();
    });
    int visits = 0;
    bool inOrder = true;
    ForEachChild(reader, [&](int tag) {
        int value = -1;
        reader.ReadInt(&value);
        inOrder = inOrder && tag == static_cast<int>(kValue) && value == visits;
        ++visits;
    });
    EXPECT_EQ(visits, kChildren);
    EXPECT_TRUE(inOrder);
    ExpectTheSiblingNext();
}

}  // namespace
