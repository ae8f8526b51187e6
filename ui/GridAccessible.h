// What assistive technology sees of a string grid: a table whose rows are
// the grid's rows under the header row, whose column headers are the
// header row's cells, and whose current row and highlight are the grid's.
//
// Qt gives its own table view such an interface; a view of our own needs
// its own. Cells are made when a reader asks for one and read the grid
// whenever they are asked, so none holds a text that can go stale; the
// table forgets them when the grid's rows change.
#pragma once

#include <map>
#include <utility>

#include <QAccessibleWidget>

class TStringGrid;

// Makes Qt build a TGridAccessible for every TStringGrid. Calling it again
// does nothing.
void InstallGridAccessible();

class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TGridAccessible(TStringGrid* grid);
    ~TGridAccessible() override;
    TGridAccessible(const TGridAccessible&) = delete;
    TGridAccessible& operator=(const TGridAccessible&) = delete;

    TStringGrid* Grid() const;
    // The cell of a grid row, 0 the header row, or nullptr outside.
    QAccessibleInterface* CellOf(int gridRow, int column) const;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface; rows here are the grid's rows under the
    // header row.
    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    void ForgetCells();

    mutable std::map<std::pair<int, int>, QAccessible::Id> FCells;  // by grid row and column
};
