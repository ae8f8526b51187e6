// The cell texts of a string grid, kept compactly and shown through Qt's
// item model. A register of a million goods must not cost a million item
// objects: every row is one record in a single byte arena (each cell a
// length and its code page 1251 bytes), found through one offset per row,
// and a text becomes a QString only in data(), for the cells on screen.
//
// Grid numbering: row 0 is the fixed header row and is shown as the view's
// horizontal header; grid row r (r >= 1) is the model's row r - 1.
//
// Changes made between BeginUpdate and EndUpdate reach the views as one
// insertion or removal plus one dataChanged at EndUpdate, so a refill of
// the whole grid costs one pass over the rows, not one signal per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>

class TGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TGridModel(int colCount, QObject* parent = nullptr);

    int ColCount() const noexcept { return FColCount; }
    // Changing the number of columns empties every cell.
    void SetColCount(int count);

    // Grid rows, the header row included; at least 1.
    int RowCount() const noexcept { return static_cast<int>(FRowAt.size()); }
    // Rows cut off by a smaller count lose their texts: a row that a later
    // growth brings back is empty.
    void SetRowCount(int count);

    // The bytes of one cell; empty outside the grid. The view is valid until
    // the next change of the grid.
    std::string_view Cell(int col, int row) const;
    void SetCell(int col, int row, std::string_view text);
    // Writes the first cells of a row at once (the rest become empty). The
    // texts must not point into the grid itself.
    void SetRowCells(int row, std::initializer_list<std::string_view> cells);

    void BeginUpdate() noexcept { ++FUpdating; }
    void EndUpdate();

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static constexpr std::uint64_t kEmptyRow = UINT64_MAX;

    std::size_t RecordSize(std::uint64_t offset) const;
    void Store(int row, const std::string_view* cells, std::size_t count);
    void Forget(std::uint64_t offset);
    void CompactIfWasteful();
    void MarkDirty(int row);
    void Publish();

    int FColCount;
    std::vector<char> FArena;
    std::vector<std::uint64_t> FRowAt;  // offset of each row's record, or kEmptyRow
    std::size_t FWaste = 0;             // bytes of records no row refers to any more

    int FUpdating = 0;
    int FShownRows = 0;  // the model rows that the views know of
    int FDirtyFirst = -1;
    int FDirtyLast = -1;
    bool FHeaderDirty = false;
};
