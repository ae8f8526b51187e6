/*
 * Presents a string grid to assistive technology as a table of cells. The installed factory gives
 * Qt a table object for a grid, and that object makes cells on demand in CellOf, registers them
 * with Qt and keeps their ids until ForgetCells deletes them. A cell stores only its position and
 * a guarded pointer to the grid, and finds its table again through Qt. Two row numberings meet
 * here: grid rows count the header as 0, while the table interface starts at the first row below
 * it, so values crossing between them shift by one.
 */
#include "GridAccessible.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include "StringGrid.h"

namespace {

// One cell of the grid, the header row's included; it reads the grid each
// time it is asked, and is invalid once its row or the grid is gone.
class TGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    TGridCellAccessible(TStringGrid* grid, int gridRow, int column) : FGrid(grid), FRow(gridRow), FColumn(column) {}

    // The guarded pointer turns null when the grid is destroyed, so it is tested before the grid
    // is asked for its size. A cell a reader still holds may by then lie beyond a shrunken grid.
    bool isValid() const override { return !FGrid.isNull() && FRow < FGrid->RowCount() && FColumn < FGrid->ColCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Table() != nullptr ? Table()->window() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return Table(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        if (type != QAccessible::Name || !isValid()) return {};
        const QAbstractItemModel* rows = FGrid->model();
        // Header texts come from the model's header data, since the header row has no model index.
        return (IsHeader() ? rows->headerData(FColumn, Qt::Horizontal) : ModelIndex().data()).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        if (IsHeader()) {
            const QHeaderView* header = FGrid->Header();
            // The section's position is relative to the header's viewport and follows horizontal
            // scrolling, so it must be mapped through that viewport and not through the grid's.
            const QRect section(header->sectionViewportPosition(FColumn), 0, header->sectionSize(FColumn),
                                header->height());
            return {header->viewport()->mapToGlobal(section.topLeft()), section.size()};
        }
        const QRect cell = FGrid->visualRect(ModelIndex());
        return {FGrid->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
    }

    QAccessible::Role role() const override { return IsHeader() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect onScreen = FGrid->viewport()->rect();
        // A body cell scrolled out of view has a rectangle that misses the viewport. It stays
        // valid and readable, and is only flagged as offscreen.
        if (!IsHeader() && !onScreen.intersects(FGrid->visualRect(ModelIndex()))) state.offscreen = true;
        if (IsHeader()) return state;
        state.selectable = true;
        state.multiSelectable = true;
        state.extSelectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // The grid's focus belongs to a whole row, so the cell in column 0 stands for it. This
        // must agree with focusChild, which returns that same cell.
        state.focused = FGrid->hasFocus() && FRow == FGrid->Row() && FColumn == 0;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The class has two bases, and the caller gets an untyped pointer, so the cast must select
        // the table cell base; a plain this could carry the wrong address.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override {
        // Highlight bounds are grid rows and both inclusive, so every column of a highlighted row
        // counts as selected.
        return isValid() && !IsHeader() && FRow >= FGrid->HighlightTop() && FRow <= FGrid->HighlightBottom();
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        TGridAccessible* table = Table();
        if (IsHeader() || table == nullptr) return {};
        return {table->CellOf(0, FColumn)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FColumn; }
    // The header's -1 is what lets indexOfChild add one and arrive at grid row 0.
    int rowIndex() const override { return IsHeader() ? -1 : FRow - 1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return Table(); }

private:
    bool IsHeader() const { return FRow == 0; }
    // Grid row 1 is model row 0. Callers rule out the header first, as it would ask for model row
    // -1.
    QModelIndex ModelIndex() const { return FGrid->model()->index(FRow - 1, FColumn); }
    TGridAccessible* Table() const {
        return FGrid.isNull() ? nullptr : dynamic_cast<TGridAccessible*>(QAccessible::queryAccessibleInterface(FGrid));
    }

    QPointer<TStringGrid> FGrid;
    int FRow;
    int FColumn;
};

QAccessibleInterface* MakeGridAccessible(const QString& className, QObject* object) {
    // Returning nullptr for another class leaves the object to Qt's other factories.
    if (className != QLatin1String("TStringGrid")) return nullptr;
    auto* grid = qobject_cast<TStringGrid*>(object);
    return grid != nullptr ? new TGridAccessible(grid) : nullptr;
}

}  // namespace

void InstallGridAccessible() {
    // A local static is initialised once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&MakeGridAccessible);
        return true;
    }();
    (void)installed;
}

TGridAccessible::TGridAccessible(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

TGridAccessible::~TGridAccessible() { ForgetCells(); }

TStringGrid* TGridAccessible::Grid() const { return static_cast<TStringGrid*>(widget()); }

QAccessibleInterface* TGridAccessible::CellOf(int gridRow, int column) const {
    const TStringGrid* grid = Grid();
    // The bounds are checked before the cache, so a cell remembered from a larger grid is not
    // handed out for a row that has gone.
    if (gridRow < 0 || gridRow >= grid->RowCount() || column < 0 || column >= grid->ColCount()) return nullptr;
    const std::pair key(gridRow, column);
    if (const auto found = FCells.find(key); found != FCells.end()) {
        return QAccessible::accessibleInterface(found->second);
    }
    auto* cell = new TGridCellAccessible(Grid(), gridRow, column);
    // Registering hands the cell to Qt, which owns it from then on. Only the id is kept here, and
    // the cell must be released through it, not with delete.
    FCells.emplace(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

void TGridAccessible::ForgetCells() {
    // This destroys the cells themselves, so pointers obtained from CellOf earlier are dead
    // afterwards.
    for (const auto& [key, id] : FCells) QAccessible::deleteAccessibleInterface(id);
    FCells.clear();
}

void* TGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// The children are the header row's cells, then the cells row by row.
int TGridAccessible::childCount() const { return Grid()->RowCount() * Grid()->ColCount(); }

QAccessibleInterface* TGridAccessible::child(int index) const {
    const int columns = Grid()->ColCount();
    if (index < 0 || columns == 0) return nullptr;
    // With 3 columns, index 4 gives grid row 1, column 1. The test above prevents a division by
    // zero, and CellOf refuses an index that is too large.
    return CellOf(index / columns, index % columns);
}

int TGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Qt's interface casts are not const, though they change nothing.
    auto* asked = const_cast<QAccessibleInterface*>(child);
    const QAccessibleTableCellInterface* cell = asked != nullptr ? asked->tableCellInterface() : nullptr;
    // A cell of another grid has a different parent and gets -1, though its position might exist
    // here too.
    if (cell == nullptr || asked->parent() != this) return -1;
    // The inverse of child: table row 0, column 1 of 3 gives (0 + 1) * 3 + 1 = 4.
    return (cell->rowIndex() + 1) * Grid()->ColCount() + cell->columnIndex();
}

QAccessibleInterface* TGridAccessible::childAt(int x, int y) const {
    const TStringGrid* grid = Grid();
    const QPoint inViewport = grid->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = grid->indexAt(inViewport);
    // The viewport test keeps a point outside it, such as one over the header, from matching a row
    // scrolled out of sight there.
    if (index.isValid() && grid->viewport()->rect().contains(inViewport)) {
        return CellOf(index.row() + 1, index.column());
    }
    const QHeaderView* header = grid->Header();
    const QPoint inHeader = header->viewport()->mapFromGlobal(QPoint(x, y));
    // To the right of the last section the logical index is -1, which CellOf turns into nullptr.
    if (header->viewport()->rect().contains(inHeader)) return CellOf(0, header->logicalIndexAt(inHeader.x()));
    return nullptr;
}

QAccessibleInterface* TGridAccessible::focusChild() const {
    return Grid()->hasFocus() ? CellOf(Grid()->Row(), 0) : nullptr;
}

QAccessibleInterface* TGridAccessible::caption() const { return nullptr; }

QAccessibleInterface* TGridAccessible::summary() const { return nullptr; }

QAccessibleInterface* TGridAccessible::cellAt(int row, int column) const { return CellOf(row + 1, column); }

int TGridAccessible::selectedCellCount() const { return selectedRowCount() * columnCount(); }

QList<QAccessibleInterface*> TGridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows()) {
        for (int column = 0; column < columnCount(); ++column) cells.append(cellAt(row, column));
    }
    return cells;
}

QString TGridAccessible::columnDescription(int column) const {
    return Grid()->model()->headerData(column, Qt::Horizontal).toString();
}

int TGridAccessible::columnCount() const { return Grid()->ColCount(); }

int TGridAccessible::rowCount() const { return Grid()->RowCount() - 1; }

QString TGridAccessible::rowDescription(int) const { return {}; }

int TGridAccessible::selectedColumnCount() const { return 0; }

int TGridAccessible::selectedRowCount() const {
    // Both ends count: a highlight from grid row 2 to 4 is 3 rows. Without rows below the header
    // the bounds are not used.
    return rowCount() > 0 ? Grid()->HighlightBottom() - Grid()->HighlightTop() + 1 : 0;
}

QList<int> TGridAccessible::selectedColumns() const { return {}; }

QList<int> TGridAccessible::selectedRows() const {
    QList<int> rows;
    if (rowCount() == 0) return rows;
    // Grid rows 2 to 4 are reported as table rows 1, 2 and 3.
    for (int row = Grid()->HighlightTop(); row <= Grid()->HighlightBottom(); ++row) rows.append(row - 1);
    return rows;
}

bool TGridAccessible::isColumnSelected(int) const { return false; }

bool TGridAccessible::isRowSelected(int row) const {
    return rowCount() > 0 && row + 1 >= Grid()->HighlightTop() && row + 1 <= Grid()->HighlightBottom();
}

// The grid's rows are chosen with the grid's own keys and clicks, which
// ask the window first; a reader only reads them.
bool TGridAccessible::selectRow(int) { return false; }

bool TGridAccessible::selectColumn(int) { return false; }

bool TGridAccessible::unselectRow(int) { return false; }

bool TGridAccessible::unselectColumn(int) { return false; }

// Cells are keyed by position, so whatever the change, all are dropped and made anew when next
// asked for.
void TGridAccessible::modelChange(QAccessibleTableModelChangeEvent*) { ForgetCells(); }
