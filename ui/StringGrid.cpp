#include "StringGrid.h"

#include <algorithm>

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "Cp1251Text.h"
#include "Errors.h"
#include "GridAccessible.h"

namespace {
constexpr int kFixedRows = 1;
}

TStringGrid::TStringGrid(QWidget* parent) : QAbstractItemView(parent), FHeader(new QHeaderView(Qt::Horizontal, this)) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    FHeader->setSectionResizeMode(QHeaderView::Interactive);
    FHeader->setStretchLastSection(false);
    FHeader->setSectionsClickable(false);
    FHeader->setHighlightSections(false);
    FHeader->setMinimumSectionSize(1);
    FHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(FHeader, &QHeaderView::sectionResized, this, &TStringGrid::ColumnsResized);
    connect(FHeader, &QHeaderView::sectionCountChanged, this, &TStringGrid::ColumnsResized);
    SetDefaultRowHeight(FRowHeight);
    InstallGridAccessible();
}

void TStringGrid::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* old = this->model()) disconnect(old, nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    FHeader->setModel(model);
    if (model == nullptr) return;
    // Connected after the view's own handlers, so these run once the view
    // has taken the change in.
    connect(model, &QAbstractItemModel::modelReset, this, &TStringGrid::RowsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TStringGrid::RowsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TStringGrid::RowsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TStringGrid::RowsChanged);
    RowsChanged();
}

int TStringGrid::ColCount() const { return model() != nullptr ? model()->columnCount() : 0; }

int TStringGrid::RowCount() const { return kFixedRows + RowsInModel(); }

void TStringGrid::SetRow(int row) {
    if (row < kFixedRows || row >= RowCount()) throw Exception("Grid index out of range");
    if (row != FRow && !AskSelect(row)) return;
    FRow = FHighlightEnd = row;
    SyncView();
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

void TStringGrid::SetCells(int col, int row, std::string_view text) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) {
        throw Exception("Grid index out of range");
    }
    const bool kept = row < kFixedRows ? model()->setHeaderData(col, Qt::Horizontal, ToQt(text))
                                       : model()->setData(model()->index(row - kFixedRows, col), ToQt(text));
    if (!kept) throw Exception("Grid cell is read-only");
}

void TStringGrid::SetRowCells(int row, std::initializer_list<std::string_view> cells) {
    int col = 0;
    for (const std::string_view text : cells) SetCells(col++, row, text);
}

int TStringGrid::ColWidths(int col) const { return FHeader->sectionSize(col); }

void TStringGrid::SetColWidths(int col, int width) { FHeader->resizeSection(col, width); }

int TStringGrid::DefaultRowHeight() const { return FRowHeight; }

// The header row is as high as every other row.
void TStringGrid::SetDefaultRowHeight(int height) {
    FRowHeight = std::max(1, height);
    FHeader->setFixedHeight(FRowHeight);
    setViewportMargins(0, FRowHeight, 0, 0);
    updateGeometries();
    viewport()->update();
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

// After the model's rows change the current row and the highlight stay
// within the grid; a current row that was cut off moves to the new last row.
void TStringGrid::RowsChanged() {
    updateGeometries();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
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
    const int row = ModelRowAt(viewportPos.y());
    return row < 0 ? -1 : row + kFixedRows;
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

// --- Where rows stand ------------------------------------------------------

int TStringGrid::TopRow() const { return verticalScrollBar()->value(); }

// The rows the viewport shows whole, at least one.
int TStringGrid::RowsOnScreen() const { return std::max(1, viewport()->height() / FRowHeight); }

int TStringGrid::RowsInModel() const { return model() != nullptr ? model()->rowCount() : 0; }

// Past the last model row that shows, whole or in part.
int TStringGrid::EndOfRowsShown() const {
    return std::min(RowsInModel(), TopRow() + viewport()->height() / FRowHeight + 1);
}

// Past the column's right edge, in the viewport.
int TStringGrid::ColumnEnd(int col) const { return FHeader->sectionViewportPosition(col) + FHeader->sectionSize(col); }

int TStringGrid::ModelRowAt(int y) const {
    if (y < 0) return -1;
    const int row = TopRow() + y / FRowHeight;
    return row < RowsInModel() ? row : -1;
}

QRect TStringGrid::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model()) return {};
    return {FHeader->sectionViewportPosition(index.column()), (index.row() - TopRow()) * FRowHeight,
            FHeader->sectionSize(index.column()), FRowHeight};
}

QModelIndex TStringGrid::indexAt(const QPoint& point) const {
    const int row = ModelRowAt(point.y());
    const int col = FHeader->logicalIndexAt(point.x());
    return row < 0 || col < 0 ? QModelIndex() : model()->index(row, col);
}

void TStringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model()) return;
    const int page = RowsOnScreen();
    int top = TopRow();
    switch (hint) {
        case PositionAtTop: top = index.row(); break;
        case PositionAtBottom: top = index.row() - page + 1; break;
        case PositionAtCenter: top = index.row() - page / 2; break;
        case EnsureVisible:
            if (index.row() < top) top = index.row();
            if (index.row() >= top + page) top = index.row() - page + 1;
            break;
    }
    verticalScrollBar()->setValue(top);  // the scroll bar keeps it in range

    const int left = FHeader->sectionPosition(index.column());
    const int right = left + FHeader->sectionSize(index.column());
    QScrollBar* across = horizontalScrollBar();
    if (left < across->value()) {
        across->setValue(left);
    } else if (right > across->value() + viewport()->width()) {
        across->setValue(std::min(left, right - viewport()->width()));
    }
}

int TStringGrid::horizontalOffset() const { return horizontalScrollBar()->value(); }

int TStringGrid::verticalOffset() const { return TopRow() * FRowHeight; }

bool TStringGrid::isIndexHidden(const QModelIndex&) const { return false; }

// The grid moves its current row itself (keyPressEvent); Qt's idea of a
// cursor move is to stay.
QModelIndex TStringGrid::moveCursor(CursorAction, Qt::KeyboardModifiers) { return currentIndex(); }

// Qt's own mouse and key handlers select through this; the grid's
// handlers replace them and move the highlight themselves (SyncView).
void TStringGrid::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) {}

QRegion TStringGrid::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = TopRow();
    const int end = EndOfRowsShown();
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), end - 1);
        if (first > last) continue;
        const int left = FHeader->sectionViewportPosition(range.left());
        region +=
            QRect(left, (first - top) * FRowHeight, ColumnEnd(range.right()) - left, (last - first + 1) * FRowHeight);
    }
    return region;
}

// The header above the viewport, and scroll ranges from the row count and
// the columns' widths.
void TStringGrid::updateGeometries() {
    const QRect area = viewport()->geometry();
    FHeader->setGeometry(area.left(), area.top() - FRowHeight, area.width(), FRowHeight);

    const int page = RowsOnScreen();
    QScrollBar* down = verticalScrollBar();
    down->setRange(0, std::max(0, RowsInModel() - page));
    down->setPageStep(page);
    down->setSingleStep(1);

    QScrollBar* across = horizontalScrollBar();
    across->setRange(0, std::max(0, FHeader->length() - area.width()));
    across->setPageStep(area.width());
    across->setSingleStep(std::max(1, FRowHeight));
    FHeader->setOffset(across->value());

    QAbstractItemView::updateGeometries();
}

// The scroll bars count rows down and pixels across; the viewport is
// painted anew from them.
void TStringGrid::scrollContentsBy(int dx, int) {
    if (dx != 0) FHeader->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void TStringGrid::ColumnsResized() {
    updateGeometries();
    viewport()->update();
}

// Tells a screen reader which cell has become current.
void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    viewport()->update(visualRect(previous));
    viewport()->update(visualRect(current));
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(table->indexOfChild(table->tableInterface()->cellAt(current.row(), current.column())));
        QAccessible::updateAccessibility(&event);
    }
}

// --- Painting --------------------------------------------------------------

// Paints the rows on screen only: each cell through the item delegate, as
// Qt's table draws it, then the grid lines.
void TStringGrid::paintEvent(QPaintEvent* event) {
    if (model() == nullptr) return;
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    PaintCells(painter, base, event->rect());
    PaintGridLines(painter, base, event->rect());
}

void TStringGrid::PaintCells(QPainter& painter, QStyleOptionViewItem base, const QRect& dirty) {
    const bool active = isActiveWindow();
    if (base.state.testFlag(QStyle::State_Enabled)) {
        base.palette.setCurrentColorGroup(active ? QPalette::Active : QPalette::Inactive);
        if (active) base.state |= QStyle::State_Active;
    } else {
        base.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    const QModelIndex current = currentIndex();
    const QItemSelectionModel* selection = selectionModel();
    const int end = EndOfRowsShown();
    for (int row = TopRow(); row < end; ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            const QModelIndex index = model()->index(row, col);
            QStyleOptionViewItem option = base;
            option.rect = visualRect(index).adjusted(0, 0, -1, -1);  // the grid line's pixel
            if (!option.rect.intersects(dirty)) continue;
            if (selection->isSelected(index)) option.state |= QStyle::State_Selected;
            if (index == current && hasFocus()) option.state |= QStyle::State_HasFocus;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

// A line under each row and right of each column, as far as the cells go.
void TStringGrid::PaintGridLines(QPainter& painter, const QStyleOptionViewItem& option, const QRect& dirty) {
    if (ColCount() == 0) return;
    const auto color = static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    painter.setPen(QPen(QColor::fromRgba(color), 0));
    const int rowsShown = EndOfRowsShown() - TopRow();
    const int right = std::min(dirty.right(), ColumnEnd(ColCount() - 1) - 1);
    const int bottom = std::min(dirty.bottom(), rowsShown * FRowHeight - 1);
    for (int shown = 1; shown <= rowsShown; ++shown) {
        const int y = shown * FRowHeight - 1;
        painter.drawLine(dirty.left(), y, right, y);
    }
    for (int col = 0; col < ColCount(); ++col) {
        const int x = ColumnEnd(col) - 1;
        painter.drawLine(x, dirty.top(), x, bottom);
    }
}
