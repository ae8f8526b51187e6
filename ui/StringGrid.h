// A grid of texts over QTableView in the manner of a classic string grid: the model's header is row 0,
// model row r - 1 is grid row r; whole rows highlighted, columns resizable from the header, no editing.
// The current row is kept apart from the highlight: a click, an arrow key and Shift with an arrow key move
// it; Shift with a click and dragging only extend the highlight. SelectCell comes before the current row
// changes, whoever changes it; a current row that the model's rows cut off moves to the new last row.
// Qt's view sees only the rows in sight, and the vertical scroll bar stands for all of them.
#pragma once

#include <string>

#include <QPointer>
#include <QTableView>

class TPageRows;

class TStringGrid : public QTableView {
    Q_OBJECT

public:
    explicit TStringGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    int ColCount() const;
    // Rows including the header row: the model's rows and one.
    int RowCount() const;

    // The current row, never the header. Setting it scrolls to it and highlights it alone.
    int Row() const noexcept { return FRow; }
    void SetRow(int row);

    // The highlighted rows, from the first to the last.
    int HighlightTop() const noexcept;
    int HighlightBottom() const noexcept;

    // The code page 1251 bytes a cell shows; empty outside the grid.
    std::string Cells(int col, int row) const;

signals:
    // Before row ARow becomes current; a handler may clear CanSelect to keep the current row.
    void SelectCell(int ACol, int ARow, bool& CanSelect);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int RowAt(QPoint viewportPos) const;
    bool AskSelect(int row);
    void MoveCurrent(int row, bool keepHighlightEnd);
    void ExtendHighlight(int row);
    void RowsChanged();
    void SyncView(bool currentMoved, bool refill = false);
    int WholeRows() const;
    void ShowPage(int top, bool refill = false);
    void SelectPage();

    QPointer<QAbstractItemModel> FRows;  // all the rows; Qt's view has a page of them
    TPageRows* FPage;
    bool FPlacing = false;  // while the scroll bars are being set
    int FRow = 1;
    int FHighlightEnd = 1;  // the highlight runs from FRow to here
    bool FDragging = false;
};
