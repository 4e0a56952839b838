#include "spindrel/ui/CPartListCtrl.h"

#include <string>
#include <vector>

#include <QLineEdit>
#include <QWheelEvent>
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

namespace {

// A window showing a car of many engine parts, active as the user's is.
class CPartListLongTest : public UiTest {
protected:
    void OpenEngineParts(int count)
    {
        Open();
        OpenSpec("car/Big.spec", EngineParts(count));
        Activate();
        Settle();
    }
};

// Processes events until ready() or about ten seconds have passed; the caller checks ready() itself.
void WaitFor(const std::function<bool()>& ready)
{
    for (int wait = 0; wait < 400 && !ready(); ++wait)
        QTest::qWait(25);
}

// A drag held at the bottom or the top edge of a long list scrolls it, so a part can move to any place: the first
// part dropped on the last row lands after it, the last on the first row before it.
TEST_F(CPartListLongTest, ADragAtAnEdgeScrollsTheList)
{
    OpenEngineParts(230);
    QScrollBar* bar = List().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int height = List().viewport()->height();
    const struct {
        const char* name;
        int fromRow;
        int edgeY;          // where the pointer is held, in the viewport
        int scrolledTo;     // the scroll bar's end the drag reaches
        int toRow;
        std::vector<int32_t> order;  // the first ids of the list after the drop, or its last ones
        bool front;
    } drags[] = {
        {"down to the last row", 0, height - 4, bar->maximum(), 229, {229, 230, 1}, false},
        {"up to the first row", 229, 3, 0, 0, {1, 2, 3}, true},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name);
        List().scrollToItem(List().item(drag.fromRow, 0));
        Settle();
        QWidget* viewport = List().viewport();
        const QPoint from = CellCenter(drag.fromRow, 0);
        const QPoint edge(from.x(), drag.edgeY);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(viewport, from + QPoint(0, drag.fromRow == 0 ? 8 : -8));
        QTest::mouseMove(viewport, edge);
        ASSERT_GE(List().DragItem(), 0);
        WaitFor([&] { return bar->value() == drag.scrolledTo; });
        EXPECT_EQ(bar->value(), drag.scrolledTo);
        const QPoint to = CellCenter(drag.toRow, 0);
        QTest::mouseMove(viewport, to);
        EXPECT_EQ(List().DropRow(), drag.toRow);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
        const std::vector<int32_t> order = PartOrder();
        ASSERT_EQ(order.size(), 230u);
        const std::vector<int32_t> end = drag.front ? std::vector<int32_t>(order.begin(), order.begin() + 3)
                                                    : std::vector<int32_t>(order.end() - 3, order.end());
        EXPECT_EQ(end, drag.order);
    }
}

// The drop mark stays on the row under the pointer when the wheel scrolls the list during a drag, and the drop
// lands on that row.
TEST_F(CPartListLongTest, TheDropMarkFollowsAWheelScroll)
{
    OpenEngineParts(230);
    QWidget* viewport = List().viewport();
    const QPoint point = CellCenter(5, 0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, CellCenter(0, 0));
    QTest::mouseMove(viewport, CellCenter(1, 0));
    QTest::mouseMove(viewport, point);
    ASSERT_EQ(List().DropRow(), 5);

    // One notch down scrolls the list by as many rows as the wheel's lines.
    QWheelEvent wheel(QPointF(point), QPointF(viewport->mapToGlobal(point)), QPoint(), QPoint(0, -120),
                      Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    const int row = 5 + QApplication::wheelScrollLines();
    ASSERT_EQ(List().rowAt(point.y()), row);
    EXPECT_EQ(List().DropRow(), row);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, point);
    // Part 1 lands after the part of that row (part row + 1).
    const std::vector<int32_t> order = PartOrder();
    ASSERT_GT(order.size(), static_cast<size_t>(row));
    EXPECT_EQ(order[static_cast<size_t>(row) - 1], row + 1);
    EXPECT_EQ(order[static_cast<size_t>(row)], 1);
}

// New Part brings its row into sight at the end of a long list.
TEST_F(CPartListLongTest, NewPartScrollsToItsRow)
{
    OpenEngineParts(40);
    QTest::mouseClick(Form().NewPartButton(), Qt::LeftButton);
    Settle();
    ASSERT_EQ(List().rowCount(), 41);
    EXPECT_EQ(List().RowId(40), 41);
    const QRect row = List().visualRect(List().model()->index(40, 0));
    EXPECT_TRUE(List().viewport()->rect().contains(row)) << row.y() << " in " << List().viewport()->height();
}

}  // namespace
