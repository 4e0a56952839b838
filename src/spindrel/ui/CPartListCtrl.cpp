/*
 * A table of the document's parts: a stretching name column and fixed-width mark columns. SetRow
 * caches what each row shows in shown_ and touches only the cells that changed. Left presses on
 * mark columns 1 to 3 go to the form, and presses on the name column select the row and can start
 * a drag. A drag highlights the row under the cursor, scrolls near the top and bottom edges, and
 * on release reports the dragged and target rows to the form. form_ may be null, and then nothing
 * is reported.
 */
#include "spindrel/ui/CPartListCtrl.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include "spindrel/ui/CSpecForm.h"
#include "spindrel/ui/PartIcons.h"
#include "spindrel/ui/SpecText.h"

namespace {

// Width of every mark column (columns 1 and up).
constexpr int kMarkWidth = 20;
// The band along the top and bottom edges of the list where a drag scrolls it, and the time between steps.
constexpr int kAutoScrollMargin = 16;
constexpr int kAutoScrollInterval = 50;

}  // namespace

CPartListCtrl::CPartListCtrl(QWidget* parent) : QTableWidget(0, kColumns, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Every row is 18 pixels high, fixed.
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's minimum section size may be wider than a mark column; the name column takes what the marks
    // leave of the viewport, with or without a vertical scroll bar.
    horizontalHeader()->setMinimumSectionSize(kMarkWidth);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < kColumns; ++column)
        setColumnWidth(column, kMarkWidth);
    // Shown in the order set mark, attach mark, name, remove mark, sound mark.
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(3), 0);
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(1), 1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of from cell to cell.
    setTabKeyNavigation(false);
    autoScroll_ = new QTimer(this);
    autoScroll_->setInterval(kAutoScrollInterval);
    connect(autoScroll_, &QTimer::timeout, this, &CPartListCtrl::AutoScrollStep);
}

// Cells are made on first use: enabled and selectable, but never editable.
QTableWidgetItem* CPartListCtrl::Cell(int row, int column)
{
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, cell);
    }
    return cell;
}

void CPartListCtrl::SetRows(int count)
{
    if (count != rowCount())
        setRowCount(count);
    // shown_ always has one entry per row; entries added for new rows start at their defaults.
    shown_.resize(static_cast<size_t>(count));
}

void CPartListCtrl::SetRow(int row, const char* name, int image, int32_t id, const Marks& marks)
{
    // row must be below the count last given to SetRows, since shown_ is indexed without a check.
    Shown& shown = shown_[static_cast<size_t>(row)];
    if (shown.name != name || shown.image != image || shown.id != id) {
        QTableWidgetItem* nameCell = Cell(row, 0);
        if (shown.name != name) {
            nameCell->setText(FromSpec(name));
            shown.name = name;
        }
        if (shown.image != image) {
            nameCell->setIcon(PartIcons::Icon(image));
            nameCell->setData(kImageRole, image);
            shown.image = image;
        }
        if (shown.id != id) {
            nameCell->setData(kIdRole, id);
            shown.id = id;
        }
    }
    for (int column = 1; column < kColumns; ++column) {
        // Mark column c reads marks[c - 1]. A negative mark removes the icon, and an unchanged
        // mark touches no cell.
        const int mark = marks[static_cast<size_t>(column - 1)];
        int& shownMark = shown.marks[static_cast<size_t>(column - 1)];
        if (shownMark == mark)
            continue;
        QTableWidgetItem* cell = Cell(row, column);
        cell->setData(kImageRole, mark);
        cell->setIcon(mark < 0 ? QIcon() : PartIcons::Icon(mark));
        shownMark = mark;
    }
}

int CPartListCtrl::Mark(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr)
        return -1;
    const QVariant image = cell->data(kImageRole);
    // -1 when the cell was never made or holds no image.
    return image.isValid() ? image.toInt() : -1;
}

int32_t CPartListCtrl::RowId(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    // -1 for a row whose name cell was never made.
    return cell == nullptr ? -1 : cell->data(kIdRole).toInt();
}

int CPartListCtrl::RowOfId(int32_t id) const
{
    // Linear search; the first row with the id wins, and -1 means none.
    for (int row = 0; row < rowCount(); ++row) {
        if (RowId(row) == id)
            return row;
    }
    return -1;
}

void CPartListCtrl::mousePressEvent(QMouseEvent* event)
{
    // Any press cancels a pending drag start.
    pressRow_ = -1;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press with another button on a row selects it through the table and tells the form; a
    // press on no row is dropped before either.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        if (!index.isValid())
            return;  // a press on no row is ignored
        QTableWidget::mousePressEvent(event);
        ShowPressedRow();
        return;
    }
    const int column = index.column();
    // Left presses on mark columns 1 to 3 go to the form without selecting the row, and column 4
    // ignores them.
    if (column >= 1 && column <= 3) {
        if (form_ != nullptr)
            form_->MarkCellPressed(index.row(), column);
        return;
    }
    if (column == 4)
        return;
    // Only a left press on the name column can start a drag, from this row and point.
    pressRow_ = index.row();
    pressPoint_ = event->position().toPoint();
    QTableWidget::mousePressEvent(event);
    ShowPressedRow();
}

void CPartListCtrl::ShowPressedRow()
{
    // The form follows the press, not the release: a press that takes the focus from a field can raise a
    // message box, which then gets the release.
    if (form_ != nullptr && currentRow() >= 0)
        form_->RowClicked(currentRow());
}

void CPartListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The drag begins once the cursor has moved the platform's drag distance (Manhattan length)
    // from the press. From then on, the table's own move handling is skipped.
    if (dragItem_ < 0 && pressRow_ >= 0 &&
        (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
        dragItem_ = pressRow_;
    if (dragItem_ >= 0) {
        FollowDrag(point);
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

void CPartListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The dragged row is read before EndDrag resets it. A release outside every row drops nothing,
    // and a drop on its own row is still reported.
    const int dragged = dragItem_;
    pressRow_ = -1;
    if (dragged < 0) {
        QTableWidget::mouseReleaseEvent(event);
        return;
    }
    const int target = RowUnder(event->position().toPoint());
    EndDrag();
    if (target >= 0 && form_ != nullptr)
        form_->RowDropped(dragged, target);
}

void CPartListCtrl::keyPressEvent(QKeyEvent* event)
{
    const int before = currentRow();
    QTableWidget::keyPressEvent(event);
    const int after = currentRow();
    // The form hears of a key move only when the current row actually changed.
    if (after != before && after >= 0 && form_ != nullptr)
        form_->RowClicked(after);
}

QModelIndex CPartListCtrl::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    int row = -1;
    // Home and End jump to the first and last row, and every move lands on column 0. On an empty
    // table End gives row -1, an invalid index.
    switch (action) {
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rowCount() - 1;
        break;
    default:
        row = QTableWidget::moveCursor(action, modifiers).row();
        break;
    }
    return model()->index(row, 0);
}

void CPartListCtrl::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // Scrolling moves rows under a still cursor, so the highlight is recomputed from the last drag
    // point.
    if (dragItem_ >= 0)
        SetDropHighlight(RowUnder(dragPoint_));
}

int CPartListCtrl::RowUnder(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void CPartListCtrl::ScrollToRow(int row)
{
    if (row < 0)
        return;
    // A row just added is not yet in the scroll bar's range until the rows are laid out.
    executeDelayedItemsLayout();
    scrollTo(model()->index(row, 0));
}

void CPartListCtrl::SelectOnly(int row)
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (row < 0) {
        if (!selected.isEmpty())
            clearSelection();
        return;
    }
    // The row is selected again only when it is not already the sole selection, so no needless
    // selection change is signalled.
    if (selected.size() != 1 || selected.front().row() != row)
        selectRow(row);
}

void CPartListCtrl::FollowDrag(const QPoint& point)
{
    dragPoint_ = point;
    SetDropHighlight(RowUnder(point));
    const int height = viewport()->height();
    // The edge bands are the top and bottom 16 pixels of the viewport. Leaving them stops the
    // timer, and entering one restarts the step at 0.
    const bool atEdge = point.y() < kAutoScrollMargin || point.y() >= height - kAutoScrollMargin;
    if (!atEdge) {
        autoScroll_->stop();
    } else if (!autoScroll_->isActive()) {
        autoScrollStep_ = 0;
        autoScroll_->start();
    }
}

void CPartListCtrl::AutoScrollStep()
{
    QScrollBar* bar = verticalScrollBar();
    // The step grows by singleStep each tick, up to max(singleStep, pageStep). For example, with
    // singleStep 3 and pageStep 10 the steps are 3, 6, 9, 10, 10 and so on. A drag point in the
    // top band scrolls up, otherwise down.
    autoScrollStep_ = std::min(autoScrollStep_ + bar->singleStep(), std::max(bar->singleStep(), bar->pageStep()));
    const int before = bar->value();
    bar->setValue(dragPoint_.y() < kAutoScrollMargin ? before - autoScrollStep_ : before + autoScrollStep_);
    // The timer stops when the bar can move no further.
    if (bar->value() == before)
        autoScroll_->stop();
}

void CPartListCtrl::SetDropHighlight(int row)
{
    if (row == highlighted_)
        return;
    // Only existing cells of the old row are cleared, while the new row's cells are created as
    // needed so the whole row shows the lighter highlight.
    for (int column = 0; column < kColumns; ++column) {
        if (highlighted_ >= 0 && item(highlighted_, column) != nullptr)
            item(highlighted_, column)->setBackground(QBrush());
        if (row >= 0)
            Cell(row, column)->setBackground(palette().highlight().color().lighter(160));
    }
    highlighted_ = row;
}

void CPartListCtrl::EndDrag()
{
    // Stops scrolling and clears the highlight before dragItem_ is reset, since scrollContentsBy
    // reads dragItem_.
    autoScroll_->stop();
    SetDropHighlight(-1);
    dragItem_ = -1;
}
