#pragma once

#include <QTableWidget>

class CSpecForm;

// The parts list of the form: one row per part of the shown region, the part's icon and name in column 0 and
// four mark columns (1 attach, 2 remove, 3 shared set, 4 sound), shown in the order 3, 1, 0, 2, 4. Each row
// holds its part's id; each cell its image index (kImageRole, -1 for none). A press on a mark cell adds or
// removes that relation through the form; a press on a name starts a possible drag, which moves the part in the
// document when released over another row.
class CPartListCtrl : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kIdRole = Qt::UserRole;
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kColumns = 5;

    explicit CPartListCtrl(QWidget* parent = nullptr);

    void SetForm(CSpecForm* form) { form_ = form; }
    // Writes row: its name, icon and id; marks are cleared. Missing items are made, existing ones reused.
    void SetRow(int row, const QString& name, int image, int32_t id);
    void SetMark(int row, int column, int image);
    int Mark(int row, int column) const;
    int32_t RowId(int row) const;
    int RowOfId(int32_t id) const;
    // The row being dragged, -1 when none.
    int DragItem() const { return dragItem_; }
    void SetGridLines(bool on) { setShowGrid(on); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableWidgetItem* Cell(int row, int column);
    void SetDropHighlight(int row);
    void EndDrag();

    CSpecForm* form_ = nullptr;
    int pressRow_ = -1;
    QPoint pressPoint_;
    int dragItem_ = -1;
    int highlighted_ = -1;
};
