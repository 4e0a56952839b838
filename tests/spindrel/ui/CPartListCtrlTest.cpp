#include "spindrel/ui/CPartListCtrl.h"

#include <string>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "spindrel/ui/PartIcons.h"
#include "spindrel/ui/UiFixture.h"

namespace {

using CPartListCtrlTest = UiTest;

// Engine parts 1 to count, each with an ignition sound.
std::string EngineParts(int count)
{
    std::string text;
    for (int id = 1; id <= count; ++id) {
        text += "Part#: " + std::to_string(id) + "\r\nName: \"Part " + std::to_string(id) +
                "\" Stock\r\nRegion: Engine\r\nIgSound: \"start.wav\"\r\n";
    }
    return text;
}

// The mark columns are 20 wide and the name column takes the rest of the viewport, so every column lies inside
// it, with a vertical scroll bar and without; the sound marks are drawn whole.
TEST_F(CPartListCtrlTest, EveryColumnIsInsideTheViewportAndTheMarksAreDrawn)
{
    Open();
    for (const int parts : {2, 40}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        OpenSpec("car/Rig.spec", EngineParts(parts));
        Settle();
        EXPECT_EQ(List().verticalScrollBar()->isVisible(), parts == 40);
        const QRect viewport = List().viewport()->rect();
        int width = 0;
        for (int column = 0; column < CPartListCtrl::kColumns; ++column) {
            SCOPED_TRACE("column " + std::to_string(column));
            const QRect cell = List().visualRect(List().model()->index(0, column));
            EXPECT_TRUE(viewport.contains(cell)) << cell.x() << "+" << cell.width() << " in " << viewport.width();
            if (column > 0) {
                EXPECT_EQ(cell.width(), 20);
            }
            width += cell.width();
        }
        EXPECT_EQ(width, viewport.width());
        EXPECT_TRUE(Drawn(0, 4, PartIcons::kSoundMark));
        EXPECT_TRUE(Drawn(1, 4, PartIcons::kSoundMark));
    }

    // The sample car: both engine parts have a sound, and the starter needs the block attached first.
    Open();
    ASSERT_TRUE(frame->LoadFile(QStringLiteral(QR_SOURCE_DIR "/examples/Data/Cars/Cobra/Cobra.spec")));
    EXPECT_TRUE(Drawn(0, 4, PartIcons::kSoundMark));
    EXPECT_TRUE(Drawn(1, 4, PartIcons::kSoundMark));
    ClickCell(1, 0);
    EXPECT_TRUE(Drawn(0, 1, PartIcons::kAttachMark));
    EXPECT_FALSE(Drawn(0, 2, PartIcons::kRemoveMark));
}

// Tab leaves the list for the next control; a row made current by a key shows its part as a click does.
TEST_F(CPartListCtrlTest, TabLeavesTheListAndKeysShowTheRowTheyReach)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(0, 0);
    ASSERT_EQ(QApplication::focusWidget(), &List());
    ASSERT_EQ(Form().CurrentPart(), Doc().FindPart(1));

    QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_EQ(List().currentRow(), 1);
    EXPECT_EQ(Form().CurrentPart(), Doc().FindPart(2));
    EXPECT_EQ(Form().PartNameEdit()->text(), QStringLiteral("Starter"));
    QTest::keyClick(&List(), Qt::Key_PageDown);
    EXPECT_EQ(Form().CurrentPart(), Doc().FindPart(3));
    EXPECT_EQ(Form().MaxCostEdit()->text(), QStringLiteral("7"));
    QTest::keyClick(&List(), Qt::Key_Up);
    EXPECT_EQ(Form().CurrentPart(), Doc().FindPart(2));
    EXPECT_FALSE(Doc().IsModified());

    QTest::keyClick(&List(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form().TrashButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form().NewPartButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Form().PartNameEdit());
    EXPECT_EQ(Form().CurrentPart(), Doc().FindPart(2));

    // Back into the list and out again the other way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &List());
    QTest::keyClick(&List(), Qt::Key_Backtab);
    EXPECT_NE(QApplication::focusWidget(), &List());
    EXPECT_EQ(Form().CurrentPart(), Doc().FindPart(2));
}

}  // namespace

namespace {

using CPartListKeysTest = UiTest;

// After Home, End, Ctrl+Home and Ctrl+End typing a name finds its part, as after the arrow keys.
TEST_F(CPartListKeysTest, TypingANameFindsItsPartAfterHomeAndEnd)
{
    Open();
    OpenSpec("car/Rig.spec", kRigSpec);
    Activate();
    ClickCell(1, 0);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
        const char* typed;
        int32_t found;
    } cases[] = {
        {"Home", Qt::Key_Home, Qt::NoModifier, 0, "v", 3},
        {"End", Qt::Key_End, Qt::NoModifier, 2, "b", 1},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0, "s", 2},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 2, "s", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::keyClick(&List(), c.key, c.modifiers);
        EXPECT_EQ(List().currentRow(), c.row);
        EXPECT_EQ(List().currentColumn(), 0);
        EXPECT_EQ(Form().CurrentPart(), Doc().FindPart(List().RowId(c.row)));
        QTest::keyClicks(&List(), c.typed);
        EXPECT_EQ(Form().CurrentPart(), Doc().FindPart(c.found));
        // The next letters start a new search.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }
}

}  // namespace
