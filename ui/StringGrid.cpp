#include "StringGrid.h"

#include <algorithm>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include "Errors.h"
#include "GridModel.h"

namespace {
constexpr int kFixedRows = 1;
}

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), FModel(new TGridModel(5, this)) {
    setModel(FModel);
    FModel->SetRowCount(5);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Every row has the same height and no row is ever measured: a grid
    // of a million rows lays out as fast as one of ten.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(24);

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    header->setFixedHeight(24);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    SyncView();
}

int TStringGrid::ColCount() const { return FModel->ColCount(); }

void TStringGrid::SetColCount(int count) {
    FModel->SetColCount(count);
    SyncView();
}

int TStringGrid::RowCount() const { return FModel->RowCount(); }

void TStringGrid::ReserveRows(int count) { FModel->ReserveRows(count); }

void TStringGrid::SetRowCount(int count) {
    FModel->SetRowCount(std::max(count, kFixedRows + 1));
    ClampRows();
    SyncView();
}

void TStringGrid::SetRow(int row) {
    if (row < kFixedRows || row >= RowCount()) throw Exception("Grid index out of range");
    if (row != FRow && !AskSelect(row)) return;
    FRow = FHighlightEnd = row;
    SyncView();
}

int TStringGrid::HighlightTop() const noexcept { return std::min(FRow, FHighlightEnd); }

int TStringGrid::HighlightBottom() const noexcept { return std::max(FRow, FHighlightEnd); }

std::string TStringGrid::Cells(int col, int row) const { return FModel->Cell(col, row); }

void TStringGrid::SetColumnShared(int col, bool shared) { FModel->SetColumnShared(col, shared); }

void TStringGrid::SetCells(int col, int row, std::string_view text) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) {
        throw Exception("Grid index out of range");
    }
    FModel->SetCell(col, row, text);
}

void TStringGrid::SetRowCells(int row, std::initializer_list<std::string_view> cells) {
    if (row < 0 || row >= RowCount()) throw Exception("Grid index out of range");
    FModel->SetRowCells(row, cells);
}

void TStringGrid::AppendRow(std::string_view first, std::string_view second, std::int32_t third) {
    FModel->AppendRow(first, second, third);
    SyncView();
}

void TStringGrid::AppendRows(std::size_t count, const std::function<TRowOfThree(std::size_t)>& rowAt) {
    FModel->AppendRows(count, rowAt);
    SyncView();
}

int TStringGrid::ColWidths(int col) const { return columnWidth(col); }

void TStringGrid::SetColWidths(int col, int width) { setColumnWidth(col, width); }

int TStringGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TStringGrid::SetDefaultRowHeight(int height) {
    verticalHeader()->setDefaultSectionSize(height);
    horizontalHeader()->setFixedHeight(height);
}

void TStringGrid::BeginUpdate() {
    ++FUpdating;
    FModel->BeginUpdate();
}

void TStringGrid::EndUpdate() {
    if (FUpdating == 0) return;
    --FUpdating;
    FModel->EndUpdate();
    SyncView();
}

bool TStringGrid::AskSelect(int row) {
    bool canSelect = true;
    emit SelectCell(0, row, canSelect);
    return canSelect;
}

void TStringGrid::MoveCurrent(int row, bool keepHighlightEnd) {
    if (row != FRow && !AskSelect(row)) return;
    FRow = row;
    if (!keepHighlightEnd) FHighlightEnd = row;
    SyncView();
}

void TStringGrid::ExtendHighlight(int row) {
    if (row == FHighlightEnd) return;
    FHighlightEnd = row;
    SyncView();
}

// After a change of RowCount the current row and the highlight stay within
// the grid; a current row that was cut off moves to the new last row.
void TStringGrid::ClampRows() {
    const int last = RowCount() - 1;
    FRow = std::clamp(FRow, kFixedRows, last);
    FHighlightEnd = std::clamp(FHighlightEnd, kFixedRows, last);
}

// Mirrors the current row and the highlight into Qt's selection model,
// which draws them; Qt's own idea of a current index only follows.
void TStringGrid::SyncView() {
    if (FUpdating > 0) return;
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = FModel->index(FRow - 1, 0);
    const QItemSelection highlight(FModel->index(HighlightTop() - 1, 0),
                                   FModel->index(HighlightBottom() - 1, ColCount() - 1));
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selection->select(highlight, QItemSelectionModel::ClearAndSelect);
    scrollTo(FModel->index(FHighlightEnd - 1, 0));
}

int TStringGrid::RowAt(QPoint viewportPos) const {
    const int viewRow = rowAt(viewportPos.y());
    return viewRow < 0 ? -1 : viewRow + kFixedRows;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int row = RowAt(event->position().toPoint());
    if (row < 0) return;
    FDragging = true;
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        ExtendHighlight(row);
    } else {
        MoveCurrent(row, false);
    }
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!FDragging || !event->buttons().testFlag(Qt::LeftButton)) return;
    const QPoint pos = event->position().toPoint();
    const int y = std::clamp(pos.y(), 0, viewport()->height() - 1);
    const int row = RowAt({pos.x(), y});
    if (row >= 0) ExtendHighlight(row);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) FDragging = false;
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const int last = RowCount() - 1;
    const int page = std::max(1, viewport()->height() / std::max(1, DefaultRowHeight()) - 1);
    int row = FRow;
    switch (event->key()) {
    case Qt::Key_Up: row = FRow - 1; break;
    case Qt::Key_Down: row = FRow + 1; break;
    case Qt::Key_PageUp: row = FRow - page; break;
    case Qt::Key_PageDown: row = FRow + page; break;
    case Qt::Key_Home: row = kFixedRows; break;
    case Qt::Key_End: row = last; break;
    case Qt::Key_Left:
    case Qt::Key_Right: event->accept(); return;
    default: event->ignore(); return;
    }
    event->accept();
    row = std::clamp(row, kFixedRows, last);
    MoveCurrent(row, event->modifiers().testFlag(Qt::ShiftModifier));
}

// Typing letters does not jump to a row.
void TStringGrid::keyboardSearch(const QString&) {}
