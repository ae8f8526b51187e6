// The cell texts of a string grid, kept compactly and shown through Qt's
// item model. A register of a million goods must not cost a million item
// objects: every row is one record in a byte arena, found through one
// 32-bit offset per row, and a text becomes a QString only in data(), for
// the cells on screen.
//
// A record holds one tag per cell, a LEB128 number that says what follows:
// a text of code page 1251 bytes, a decimal number kept as its value (the
// quantities), or the index of a shared text (a column marked shared keeps
// each distinct text once: the register's countries repeat over and over).
// The arena grows in chunks of 64 KiB, so it never doubles and copies
// itself, and the chunks come from the heap, reusing what a load freed; a
// record too large for a chunk is kept on its own.
//
// Grid numbering: row 0 is the fixed header row and is shown as the view's
// horizontal header; grid row r (r >= 1) is the model's row r - 1.
//
// Changes made between BeginUpdate and EndUpdate reach the views as one
// insertion or removal plus one dataChanged at EndUpdate, so a refill of
// the whole grid costs one pass over the rows, not one signal per row. A
// long AppendRows tells the views of the new row count already while its
// slices write the rows (see there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>

#include "SharedTexts.h"

class TGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TGridModel(int colCount, QObject* parent = nullptr);

    int ColCount() const noexcept { return FColCount; }
    // Changing the number of columns empties every cell.
    void SetColCount(int count);

    // Texts of a shared column are kept once each (up to a limit), for a
    // column whose texts repeat. Affects the cells written afterwards.
    void SetColumnShared(int col, bool shared);

    // Grid rows, the header row included; at least 1.
    int RowCount() const noexcept { return static_cast<int>(FRowAt.size()); }
    // Rows cut off by a smaller count lose their texts: a row that a later
    // growth brings back is empty.
    void SetRowCount(int count);
    // Room for this many rows, so that a grid grown row by row up to it
    // never moves its row table.
    void ReserveRows(int count);

    // The bytes of one cell; empty outside the grid.
    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, std::string_view text);
    // Writes the first cells of a row at once (the rest become empty).
    void SetRowCells(int row, std::initializer_list<std::string_view> cells);
    // Writes the last row as SetRowCells does and adds an empty row after
    // it: a refill, row after row, without a resize per row.
    void AppendRowCells(std::initializer_list<std::string_view> cells);
    // Appends as AppendRowCells({first, second, third in decimal}) would, for
    // a refill that holds the number already: it is kept as its value
    // without being written out and parsed back.
    void AppendRow(std::string_view first, std::string_view second, std::int32_t third);
    // Appends `count` rows as that many AppendRow calls would, row i
    // (from 0) being rowAt(i). A long run is encoded in slices on several
    // threads at once: rowAt is called from them all, and the texts it
    // returns must stay as they are until AppendRows returns. When it
    // fails, no row is added.
    struct TRowOfThree {
        std::string_view First;
        std::string_view Second;
        std::int32_t Third;
    };
    void AppendRows(std::size_t count, const std::function<TRowOfThree(std::size_t)>& rowAt);

    void BeginUpdate() noexcept { ++FUpdating; }
    void EndUpdate();

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    using TOffset = std::uint32_t;
    static constexpr TOffset kEmptyRow = UINT32_MAX;

    // A chunk is pages mapped for it alone, not a heap block: the slices of
    // a long refill take their chunks on threads of their own, and heap
    // blocks taken there would come from per-thread heaps that go on
    // holding the memory once the grid lets go of it.
    struct TChunkRelease {
        void operator()(char* chunk) const noexcept;
    };
    using TChunk = std::unique_ptr<char[], TChunkRelease>;

    struct TArena {
        std::vector<TChunk> Chunks;
        std::size_t Tail = 0;            // bytes used in the last chunk
        std::vector<std::string> Large;  // records too large for a chunk
        std::size_t Size = 0;            // bytes of all records

        const char* At(TOffset offset) const;
        // Room for a record of the given size; sets its offset.
        char* Allocate(std::size_t size, TOffset& offset);
        char* AllocateLarge(std::size_t size, TOffset& offset);
        void AddChunk();
    };

    // One decoded cell: a text, or a number to be written in decimal.
    struct TCellValue {
        std::string_view Text;
        bool IsNumber = false;
        std::uint32_t Number = 0;
    };

    // How one cell is written: its tag, and the bytes that follow it.
    struct TEncoded {
        std::uint64_t Tag;
        std::string_view Bytes;
    };

    // The rows of one slice of an AppendRows: records in an arena of their
    // own, offsets into it in the slice's stretch of the row table.
    struct TSliceRows {
        TArena Arena;
        TOffset* RowAt = nullptr;
        std::size_t Count = 0;
    };

    // The texts new to the shared column that the slices meet.
    struct TNewShared;

    TCellValue Value(int col, int row) const;
    static TOffset StoreRowOfThree(TArena& arena, const TEncoded& first, const TEncoded& second, std::int32_t third);
    void EncodeSlice(const std::function<TRowOfThree(std::size_t)>& rowAt, std::size_t begin, std::size_t end,
                     TSliceRows& rows, TNewShared& fresh) const;
    void TakeSlices(std::vector<TSliceRows>& slices, TNewShared& fresh);
    TEncoded Encode(int col, std::string_view text);
    TEncoded EncodeText(int col, std::string_view text);
    std::uint32_t SharedIndex(std::string_view text);
    void KeepOnly(std::size_t rows);
    std::size_t RecordSize(TOffset offset) const;
    void Store(int row, const std::string_view* cells, std::size_t count);
    void Forget(TOffset offset);
    void CompactIfWasteful();
    void MarkDirty(int row);
    void Publish();
    void PublishRowCount();

    int FColCount;
    TArena FArena;
    std::vector<TOffset> FRowAt;  // offset of each row's record, or kEmptyRow
    std::size_t FWaste = 0;       // bytes of records no row refers to any more
    // Rows from here on are being written by the slices of an AppendRows,
    // into arenas that are not yet the grid's: they read as empty.
    std::size_t FPendingFrom = SIZE_MAX;

    std::vector<bool> FSharedColumns;
    TSharedTexts FShared;

    int FUpdating = 0;
    int FShownRows = 0;  // the model rows that the views know of
    int FDirtyFirst = -1;
    int FDirtyLast = -1;
    bool FHeaderDirty = false;
};
