#include "StringGrid.h"

#include <algorithm>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include "Cp1251Text.h"
#include "Errors.h"
#include "WholeTextTips.h"

namespace {
constexpr int kFixedRows = 1;
}

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // Down by whole rows, across by pixels.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Rows of one height, never measured: the hidden row header keeps no more than a size a row.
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
    if (QAbstractItemModel* old = this->model()) disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    if (model == nullptr) return;
    // After the view's own handlers, so that the view has taken the change in.
    connect(model, &QAbstractItemModel::modelReset, this, &TStringGrid::RowsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TStringGrid::RowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TStringGrid::RowsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TStringGrid::RowsChanged);
    RowsChanged();
}

int TStringGrid::ColCount() const { return model() != nullptr ? model()->columnCount() : 0; }

int TStringGrid::RowCount() const { return kFixedRows + (model() != nullptr ? model()->rowCount() : 0); }

void TStringGrid::SetRow(int row) {
    if (row < kFixedRows || row >= RowCount()) throw Exception("Grid index out of range");
    MoveCurrent(row, false);
}

int TStringGrid::HighlightTop() const noexcept { return std::min(FRow, FHighlightEnd); }

int TStringGrid::HighlightBottom() const noexcept { return std::max(FRow, FHighlightEnd); }

std::string TStringGrid::Cells(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return {};
    const QVariant shown =
        row < kFixedRows ? model()->headerData(col, Qt::Horizontal) : model()->index(row - kFixedRows, col).data();
    // The grid shows only texts that came from bytes, so every one maps back.
    const auto bytes = FromQt(shown.toString());
    if (!bytes) throw Exception("Grid text outside code page 1251");
    return *bytes;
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

void TStringGrid::RowsChanged() {
    const int last = std::max(kFixedRows, RowCount() - 1);
    FRow = std::clamp(FRow, kFixedRows, last);
    FHighlightEnd = std::clamp(FHighlightEnd, kFixedRows, last);
    SyncView();
}

// Mirrors the current row and the highlight into Qt's selection model,
// which draws them; Qt's own idea of a current index only follows.
void TStringGrid::SyncView() {
    QAbstractItemModel* rows = model();
    if (rows == nullptr || RowCount() <= kFixedRows) return;
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = rows->index(FRow - kFixedRows, 0);
    const QItemSelection highlight(rows->index(HighlightTop() - kFixedRows, 0),
                                   rows->index(HighlightBottom() - kFixedRows, ColCount() - 1));
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selection->select(highlight, QItemSelectionModel::ClearAndSelect);
    scrollTo(rows->index(FHighlightEnd - kFixedRows, 0));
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
        case Qt::Key_Right: event->accept(); return;
        default: event->ignore(); return;
    }
    event->accept();
    row = std::clamp(row, kFixedRows, last);
    MoveCurrent(row, event->modifiers().testFlag(Qt::ShiftModifier));
}
