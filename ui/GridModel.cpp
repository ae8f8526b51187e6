#include "GridModel.h"

#include <algorithm>
#include <stdexcept>

#include "Cp1251Text.h"

namespace {

// Cell lengths are stored as LEB128: one byte for every name of the
// register, which never exceeds 32 bytes.
void PutLength(std::vector<char>& arena, std::size_t length) {
    do {
        auto byte = static_cast<unsigned char>(length & 0x7F);
        length >>= 7;
        if (length != 0) byte = static_cast<unsigned char>(byte | 0x80);
        arena.push_back(static_cast<char>(byte));
    } while (length != 0);
}

std::size_t TakeLength(const char*& at) {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return length;
    }
}

}  // namespace

TGridModel::TGridModel(int colCount, QObject* parent)
    : QAbstractTableModel(parent), FColCount(std::max(1, colCount)), FRowAt(1, kEmptyRow) {}

void TGridModel::SetColCount(int count) {
    count = std::max(1, count);
    if (count == FColCount) return;
    beginResetModel();
    FColCount = count;
    std::fill(FRowAt.begin(), FRowAt.end(), kEmptyRow);
    FArena.clear();
    FWaste = 0;
    FShownRows = RowCount() - 1;
    FDirtyFirst = FDirtyLast = -1;
    FHeaderDirty = false;
    endResetModel();
}

void TGridModel::SetRowCount(int count) {
    count = std::max(1, count);
    const auto newSize = static_cast<std::size_t>(count);
    for (std::size_t row = newSize; row < FRowAt.size(); ++row) Forget(FRowAt[row]);
    FRowAt.resize(newSize, kEmptyRow);
    CompactIfWasteful();
    if (FUpdating == 0) Publish();
}

std::string_view TGridModel::Cell(int col, int row) const {
    if (col < 0 || col >= FColCount || row < 0 || row >= RowCount()) return {};
    const std::uint64_t offset = FRowAt[static_cast<std::size_t>(row)];
    if (offset == kEmptyRow) return {};
    const char* at = FArena.data() + offset;
    for (int c = 0;; ++c) {
        const std::size_t length = TakeLength(at);
        if (c == col) return {at, length};
        at += length;
    }
}

void TGridModel::SetCell(int col, int row, std::string_view text) {
    if (col < 0 || col >= FColCount || row < 0 || row >= RowCount()) {
        throw std::out_of_range("Grid index out of range");
    }
    // Copies first: the row's own texts live in the arena that Store grows.
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(FColCount));
    for (int c = 0; c < FColCount; ++c) texts.emplace_back(c == col ? text : Cell(c, row));
    std::vector<std::string_view> cells(texts.begin(), texts.end());
    Store(row, cells.data(), cells.size());
}

void TGridModel::SetRowCells(int row, std::initializer_list<std::string_view> cells) {
    if (row < 0 || row >= RowCount()) throw std::out_of_range("Grid index out of range");
    Store(row, cells.begin(), std::min(cells.size(), static_cast<std::size_t>(FColCount)));
}

void TGridModel::Store(int row, const std::string_view* cells, std::size_t count) {
    auto& slot = FRowAt[static_cast<std::size_t>(row)];
    Forget(slot);
    slot = kEmptyRow;
    const bool allEmpty = std::all_of(cells, cells + count, [](std::string_view s) { return s.empty(); });
    if (!allEmpty) {
        slot = FArena.size();
        for (std::size_t c = 0; c < static_cast<std::size_t>(FColCount); ++c) {
            const std::string_view text = c < count ? cells[c] : std::string_view();
            PutLength(FArena, text.size());
            FArena.insert(FArena.end(), text.begin(), text.end());
        }
    }
    CompactIfWasteful();
    MarkDirty(row);
    if (FUpdating == 0) Publish();
}

std::size_t TGridModel::RecordSize(std::uint64_t offset) const {
    const char* start = FArena.data() + offset;
    const char* at = start;
    for (int c = 0; c < FColCount; ++c) at += TakeLength(at);
    return static_cast<std::size_t>(at - start);
}

void TGridModel::Forget(std::uint64_t offset) {
    if (offset != kEmptyRow) FWaste += RecordSize(offset);
}

// Rewritten and cut-off rows leave dead records behind; once they make up
// most of the arena, the live records are moved together. The arena keeps
// its capacity, so a refill that follows grows it without reallocating.
void TGridModel::CompactIfWasteful() {
    constexpr std::size_t kSmallWaste = 1 << 16;
    if (FWaste <= kSmallWaste || FWaste * 2 <= FArena.size()) return;
    std::vector<char> live;
    live.reserve(FArena.size() - FWaste);
    for (auto& offset : FRowAt) {
        if (offset == kEmptyRow) continue;
        const std::size_t size = RecordSize(offset);
        const auto from = FArena.begin() + static_cast<std::ptrdiff_t>(offset);
        offset = live.size();
        live.insert(live.end(), from, from + static_cast<std::ptrdiff_t>(size));
    }
    FArena.assign(live.begin(), live.end());
    FWaste = 0;
}

void TGridModel::MarkDirty(int row) {
    if (row == 0) {
        FHeaderDirty = true;
        return;
    }
    FDirtyFirst = FDirtyFirst < 0 ? row : std::min(FDirtyFirst, row);
    FDirtyLast = std::max(FDirtyLast, row);
}

void TGridModel::EndUpdate() {
    if (FUpdating > 0 && --FUpdating == 0) Publish();
}

// Tells the views what changed since they last heard: rows that came or
// went, the texts of rows they already knew, the header.
void TGridModel::Publish() {
    const int stored = RowCount() - 1;
    const int known = FShownRows;
    if (stored > known) {
        beginInsertRows(QModelIndex(), known, stored - 1);
        FShownRows = stored;
        endInsertRows();
    } else if (stored < known) {
        beginRemoveRows(QModelIndex(), stored, known - 1);
        FShownRows = stored;
        endRemoveRows();
    }
    const int last = std::min(FDirtyLast, std::min(stored, known));
    if (FDirtyFirst >= 1 && FDirtyFirst <= last) {
        emit dataChanged(index(FDirtyFirst - 1, 0), index(last - 1, FColCount - 1), {Qt::DisplayRole});
    }
    if (FHeaderDirty) emit headerDataChanged(Qt::Horizontal, 0, FColCount - 1);
    FDirtyFirst = FDirtyLast = -1;
    FHeaderDirty = false;
}

int TGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FShownRows; }

int TGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FColCount; }

QVariant TGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return ToQt(Cell(index.column(), index.row() + 1));
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return ToQt(Cell(section, 0));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
