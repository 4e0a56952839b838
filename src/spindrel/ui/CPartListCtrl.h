#pragma once

#include <array>
#include <string>
#include <vector>

#include <QTableWidget>

class QTimer;

class CSpecForm;

// The parts list of the form: one row per part of the shown region, the part's icon and name in column 0 and
// four mark columns (1 attach, 2 remove, 3 shared set, 4 sound), shown in the order 3, 1, 0, 2, 4. Each row
// holds its part's id; each cell its image index (kImageRole, -1 for none). A press on a mark cell adds or
// removes that relation through the form; a press on a name shows that part in the form and starts a possible
// drag, which moves the part in the document when released over another row. During a drag the list scrolls
// while the pointer is at its top or bottom edge, and the drop mark stays on the row under the pointer however
// the list scrolls. Tab leaves the list.
class CPartListCtrl : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kIdRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kColumns = 5;

    explicit CPartListCtrl(QWidget* parent = nullptr);

    using Marks = std::array<int, kColumns - 1>;  // images of columns 1 to 4, -1 for none

    void SetForm(CSpecForm* form) { form_ = form; }
    // Sets the number of rows; rows past it are deleted.
    void SetRows(int count);
    // Writes row: its name (8-bit text as the document holds it), icon, id and marks. Only what differs from
    // the row's present state reaches the widget, so a rebuild that changes one name costs little.
    void SetRow(int row, const char* name, int image, int32_t id, const Marks& marks);
    int Mark(int row, int column) const;
    int32_t RowId(int row) const;
    int RowOfId(int32_t id) const;
    // The row being dragged, -1 when none.
    int DragItem() const { return dragItem_; }
    // The row the drop mark is on, -1 when none.
    int DropRow() const { return highlighted_; }
    // Scrolls the row into sight.
    void ScrollToRow(int row);
    // Selects the row alone, or no row for -1.
    void SelectOnly(int row);
    void SetGridLines(bool on) { setShowGrid(on); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A row made current by a key (arrows, paging, typing a name) shows its part, as a click does.
    void keyPressEvent(QKeyEvent* event) override;
    // Every scroll during a drag moves the drop mark to the row then under the pointer.
    void scrollContentsBy(int dx, int dy) override;
    // Keys move from row to row and keep the name column current, so typing a name searches the names: Home and
    // End (with or without Ctrl) go to the first and the last row, as in a list.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    // What the widget shows of each row, to compare against without asking the widget.
    struct Shown {
        std::string name;
        int image = -2;
        int32_t id = -1;
        Marks marks = {-2, -2, -2, -2};
    };

    QTableWidgetItem* Cell(int row, int column);
    // Shows the part of the row a press made current (a name cell pressed, or any cell with another button).
    void ShowPressedRow();
    // The row at point (viewport coordinates), -1 when none.
    int RowUnder(const QPoint& point) const;
    void SetDropHighlight(int row);
    // The drop mark goes to the row under the pointer, and the list scrolls while the pointer is at an edge.
    void FollowDrag(const QPoint& point);
    // One step of the scroll at an edge; each step goes a row further than the last, up to a page a step.
    void AutoScrollStep();
    void EndDrag();

    std::vector<Shown> shown_;
    CSpecForm* form_ = nullptr;
    int pressRow_ = -1;
    QPoint pressPoint_;
    int dragItem_ = -1;
    int highlighted_ = -1;
    // Where the pointer was last seen during the drag, in viewport coordinates.
    QPoint dragPoint_;
    QTimer* autoScroll_ = nullptr;
    // How far the last step of the scroll at an edge went, in the scroll bar's units.
    int autoScrollStep_ = 0;
};
