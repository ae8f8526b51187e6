#include "StringGrid.h"

#include <algorithm>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "Cp1251Text.h"
#include "Errors.h"
#include "WholeTextTips.h"

namespace {
// The header counts as a row: grid row 1 is model row 0, and each call to the model subtracts
// this.
constexpr int kFixedRows = 1;
}

// The rows of the grid's model from Top() on, as many as the viewport has room for: all that Qt's view
// sees, so that neither it nor its row header keeps anything for the rows out of sight.
class TPageRows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Show(const QAbstractItemModel* rows, int top, int count) {
        beginResetModel();
        FRows = rows;
        FTop = top;
        FCount = count;
        endResetModel();
    }
    int Top() const noexcept { return FTop; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : FCount; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || FRows == nullptr ? 0 : FRows->columnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override { return Whole(index).data(role); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        return FRows != nullptr ? FRows->headerData(section, orientation, role) : QVariant();
    }

private:
    QModelIndex Whole(const QModelIndex& index) const {
        return FRows != nullptr ? FRows->index(FTop + index.row(), index.column()) : QModelIndex();
    }

    QPointer<const QAbstractItemModel> FRows;
    int FTop = 0;
    int FCount = 0;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), FPage(new TPageRows(this)) {
    QTableView::setModel(FPage);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setAutoScroll(false);  // the grid scrolls down itself, over all its rows
    setWordWrap(false);
    // Down by whole rows, across by pixels.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Rows of one height, never measured.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(24);

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    header->setFixedHeight(24);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    TWholeTextTips::Install(this);
}

void TStringGrid::setModel(QAbstractItemModel* model) {
    if (FRows != nullptr) disconnect(FRows, nullptr, this, nullptr);
    FRows = model;
    if (model != nullptr) {
        connect(model, &QAbstractItemModel::modelReset, this, &TStringGrid::RowsChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TStringGrid::RowsChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TStringGrid::RowsChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TStringGrid::RowsChanged);
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { ShowPage(FPage->Top(), true); });
    }
    RowsChanged();
}

int TStringGrid::ColCount() const { return FRows != nullptr ? FRows->columnCount() : 0; }

int TStringGrid::RowCount() const { return kFixedRows + (FRows != nullptr ? FRows->rowCount() : 0); }

// With three model rows, 1 to 3 are accepted and 0 or 4 raises. A SelectCell handler can still
// refuse a valid row; the current row then stays, without an error.
void TStringGrid::SetRow(int row) {
    if (row < kFixedRows || row >= RowCount()) throw Exception("Grid index out of range");
    MoveCurrent(row, false);
}

// The highlight may run either way from the current row: with FRow 5 and FHighlightEnd 2 it covers
// rows 2 to 5.
int TStringGrid::HighlightTop() const noexcept { return std::min(FRow, FHighlightEnd); }

int TStringGrid::HighlightBottom() const noexcept { return std::max(FRow, FHighlightEnd); }

std::string TStringGrid::Cells(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return {};
    const QVariant shown =
        row < kFixedRows ? FRows->headerData(col, Qt::Horizontal) : FRows->index(row - kFixedRows, col).data();
    // The grid shows only texts that came from bytes, so every one maps back.
    const auto bytes = FromQt(shown.toString());
    if (!bytes) throw Exception("Grid text outside code page 1251");
    return *bytes;
}

// The handler writes its answer through the reference before emit returns, so it must be connected
// directly. With no handler the move is allowed.
bool TStringGrid::AskSelect(int row) {
    bool canSelect = true;
    emit SelectCell(0, row, canSelect);
    return canSelect;
}

void TStringGrid::MoveCurrent(int row, bool keepHighlightEnd) {
    if (row != FRow && !AskSelect(row)) return;
    const bool moved = row != FRow;
    FRow = row;
    if (!keepHighlightEnd) FHighlightEnd = row;
    SyncView(moved);
}

void TStringGrid::ExtendHighlight(int row) {
    if (row == FHighlightEnd) return;
    FHighlightEnd = row;
    SyncView(false);
}

void TStringGrid::RowsChanged() {
    const int last = std::max(kFixedRows, RowCount() - 1);
    FRow = std::clamp(FRow, kFixedRows, last);
    FHighlightEnd = std::clamp(FHighlightEnd, kFixedRows, last);
    SyncView(true, true);
}

// Scrolls the current row into view if it moved, then the end of the highlight, each no further than it
// has to, and the first column with them.
void TStringGrid::SyncView(bool currentMoved, bool refill) {
    const auto topShowing = [whole = WholeRows()](int top, int row) {
        return std::clamp(top, row - kFixedRows - whole + 1, row - kFixedRows);
    };
    const int top = currentMoved ? topShowing(FPage->Top(), FRow) : FPage->Top();
    ShowPage(topShowing(top, FHighlightEnd), refill);
    horizontalScrollBar()->setValue(0);
}

int TStringGrid::WholeRows() const {
    return std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize());
}

// Shows the rows from `top` on, with the one the viewport's bottom cuts, and sets the scroll bar, which
// stands for all the rows, there.
void TStringGrid::ShowPage(int top, bool refill) {
    const int whole = WholeRows();
    const int lastTop = std::max(0, RowCount() - kFixedRows - whole);
    top = std::clamp(top, 0, lastTop);
    const int count = std::min(whole + 1, RowCount() - kFixedRows - top);
    if (refill || top != FPage->Top() || count != FPage->rowCount()) FPage->Show(FRows, top, count);
    {
        const QScopedValueRollback placing(FPlacing, true);
        QScrollBar* bar = verticalScrollBar();
        bar->setPageStep(whole);
        bar->setRange(0, lastTop);
        bar->setValue(top);
    }
    SelectPage();
}

// Mirrors the current row and the highlight into Qt's selection model, which draws them;
// Qt's own idea of a current index only follows.
void TStringGrid::SelectPage() {
    if (selectionModel() == nullptr) return;  // while Qt's view takes the page in
    const int top = kFixedRows + FPage->Top();
    const int first = std::max(HighlightTop(), top) - top;
    const int last = std::min(HighlightBottom() - top, FPage->rowCount() - 1);
    QItemSelection highlight;
    if (first <= last) highlight.select(FPage->index(first, 0), FPage->index(last, ColCount() - 1));
    selectionModel()->setCurrentIndex(FPage->index(FRow - top, 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(highlight, QItemSelectionModel::ClearAndSelect);
}

// Qt's view places its headers and scroll bars for the page; the row header stays at the page's top, and
// the vertical scroll bar goes back over all the rows, unless it is being set already.
void TStringGrid::updateGeometries() {
    {
        const QScopedValueRollback placing(FPlacing, true);
        QTableView::updateGeometries();
    }
    verticalHeader()->setOffset(0);
    if (!FPlacing) ShowPage(FPage->Top());
}

// Across by pixels as Qt's view does; down by showing another page.
void TStringGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, 0);
    if (dy != 0 && !FPlacing && verticalScrollBar()->value() != FPage->Top()) ShowPage(verticalScrollBar()->value());
}

int TStringGrid::RowAt(QPoint viewportPos) const {
    const int viewRow = rowAt(viewportPos.y());
    return viewRow < 0 ? -1 : viewRow + kFixedRows + FPage->Top();
}

// The base handler is not called, or Qt would change the selection by its own rules. A click below
// the last row only takes the focus.
void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int row = RowAt(event->position().toPoint());
    if (row < 0) return;
    FDragging = true;
    // With Shift the mouse moves the far end and keeps the current row; Shift with a key does the
    // reverse.
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        ExtendHighlight(row);
    } else {
        MoveCurrent(row, false);
    }
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    // Only a press that landed on a row starts a drag.
    if (!FDragging || !event->buttons().testFlag(Qt::LeftButton)) return;
    const QPoint pos = event->position().toPoint();
    // A pointer dragged above or below the grid counts as being at its edge, so the highlight
    // reaches the outermost visible row.
    const int y = std::clamp(pos.y(), 0, viewport()->height() - 1);
    const int row = RowAt({pos.x(), y});
    if (row >= 0) ExtendHighlight(row);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) FDragging = false;
}

// Qt sends the second press of a double click as this event, so without it every other quick click
// would be lost.
void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const int last = RowCount() - 1;
    // One row less than fits, so a row of the old page stays in view: a height of 240 with rows of
    // 24 gives 9. A very low grid still moves by 1.
    const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
    int row = FRow;
    switch (event->key()) {
        case Qt::Key_Up: row = FRow - 1; break;
        case Qt::Key_Down: row = FRow + 1; break;
        case Qt::Key_PageUp: row = FRow - page; break;
        case Qt::Key_PageDown: row = FRow + page; break;
        case Qt::Key_Home: row = kFixedRows; break;
        case Qt::Key_End: row = last; break;
        case Qt::Key_Left:
        // Taken but without effect, as the current position is a row and has no column.
        case Qt::Key_Right: event->accept(); return;
        // Other keys are left to the parent widget.
        default: event->ignore(); return;
    }
    event->accept();
    row = std::clamp(row, kFixedRows, last);
    MoveCurrent(row, event->modifiers().testFlag(Qt::ShiftModifier));
}
