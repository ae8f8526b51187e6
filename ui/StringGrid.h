// A grid of texts in the manner of a classic string grid, over QTableView:
// a fixed header row 0, whole rows highlighted, columns resizable from the
// header, no editing.
//
// The current row (Row) is kept apart from the highlight: a click, an arrow
// key and Shift with an arrow key move the current row; Shift with a click
// and dragging with the mouse only extend the highlight. SelectCell is
// raised before the current row changes, whoever changes it: the user or
// code setting Row. When the model's rows change, a current row that was
// cut off moves to the new last row.
//
// The rows come from the item model the grid is given (setModel): its
// horizontal header is grid row 0, its row r - 1 is grid row r. Texts are
// read and written as code page 1251 bytes, through Cp1251Text.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <QTableView>

class TStringGrid : public QTableView {
    Q_OBJECT

public:
    explicit TStringGrid(QWidget* parent = nullptr);

    // Also watches the model's rows: see the class comment.
    void setModel(QAbstractItemModel* model) override;

    int ColCount() const;
    // Rows including the header row: the model's rows and one.
    int RowCount() const;

    // The current row, 1 to RowCount - 1. Setting it raises SelectCell when
    // it changes, scrolls to it and highlights it alone.
    int Row() const noexcept { return FRow; }
    void SetRow(int row);

    // The highlighted rows, from the first to the last.
    int HighlightTop() const noexcept;
    int HighlightBottom() const noexcept;

    // The bytes a cell shows, as the model gives them.
    std::string Cells(int col, int row) const;
    // Writes through the model (row 0 as header data); fails when the cell
    // is outside the grid or the model keeps no such text.
    void SetCells(int col, int row, std::string_view text);
    void SetRowCells(int row, std::initializer_list<std::string_view> cells);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);

    // The header row, above the rows.
    const QHeaderView* Header() const { return horizontalHeader(); }

    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);

signals:
    // Before row ARow becomes current; a handler may clear CanSelect to
    // keep the current row where it is.
    void SelectCell(int ACol, int ARow, bool& CanSelect);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int RowAt(QPoint viewportPos) const;
    bool AskSelect(int row);
    void MoveCurrent(int row, bool keepHighlightEnd);
    void ExtendHighlight(int row);
    void RowsChanged();
    void SyncView();

    int FRow = 1;
    int FHighlightEnd = 1;  // the highlight runs from FRow to here
    bool FDragging = false;
};
