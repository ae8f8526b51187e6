// A grid of texts in the manner of a classic string grid, over QTableView:
// a fixed header row 0, whole rows highlighted, columns resizable from the
// header, no editing.
//
// The current row (Row) is kept apart from the highlight: a click, an arrow
// key and Shift with an arrow key move the current row; Shift with a click
// and dragging with the mouse only extend the highlight. SelectCell is
// raised before the current row changes, whoever changes it: the user, a
// change of RowCount, or code setting Row.
//
// Texts are code page 1251 bytes and live in a TGridModel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include <QTableView>

#include "GridModel.h"

class TStringGrid : public QTableView {
    Q_OBJECT

public:
    explicit TStringGrid(QWidget* parent = nullptr);

    int ColCount() const;
    void SetColCount(int count);

    // Rows including the header row; never less than 2.
    int RowCount() const;
    void SetRowCount(int count);
    // Room for this many rows, for a grid about to grow row by row.
    void ReserveRows(int count);

    // The current row, 1 to RowCount - 1. Setting it raises SelectCell when
    // it changes, scrolls to it and highlights it alone.
    int Row() const noexcept { return FRow; }
    void SetRow(int row);

    // The highlighted rows, from the first to the last.
    int HighlightTop() const noexcept;
    int HighlightBottom() const noexcept;

    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, std::string_view text);
    void SetRowCells(int row, std::initializer_list<std::string_view> cells);
    // Writes the last row (the third cell as the number in decimal) and
    // adds an empty row after it.
    void AppendRow(std::string_view first, std::string_view second, std::int32_t third);
    // Appends `count` rows as that many AppendRow calls would, row i (from
    // 0) being rowAt(i); rowAt may be called from several threads at once.
    using TRowOfThree = TGridModel::TRowOfThree;
    void AppendRows(std::size_t count, const std::function<TRowOfThree(std::size_t)>& rowAt);

    // A column whose texts repeat keeps each distinct text once.
    void SetColumnShared(int col, bool shared);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);

    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);

    // Between BeginUpdate and EndUpdate changes collect and reach the screen
    // at once; nothing may let the event loop run meanwhile.
    void BeginUpdate();
    void EndUpdate();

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
    void keyboardSearch(const QString& search) override;

private:
    int RowAt(QPoint viewportPos) const;
    bool AskSelect(int row);
    void MoveCurrent(int row, bool keepHighlightEnd);
    void ExtendHighlight(int row);
    void ClampRows();
    void SyncView();

    TGridModel* FModel;
    int FRow = 1;
    int FHighlightEnd = 1;  // the highlight runs from FRow to here
    int FUpdating = 0;
    bool FDragging = false;
};

// Keeps a grid in update mode for a scope; the update ends, and the screen
// catches up, also when the scope is left by an exception.
class TGridUpdate {
public:
    explicit TGridUpdate(TStringGrid& grid) : FGrid(grid) { FGrid.BeginUpdate(); }
    ~TGridUpdate() { FGrid.EndUpdate(); }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;

private:
    TStringGrid& FGrid;
};
