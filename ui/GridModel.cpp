#include "GridModel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <climits>
#include <mutex>
#include <new>
#include <stdexcept>

#include <sys/mman.h>

#include "Cp1251Text.h"
#include "SharedTexts.h"
#include "Slices.h"

namespace {

constexpr int kChunkBits = 16;
constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
constexpr std::uint32_t kLargeBit = 0x80000000U;
// Chunk offsets keep clear of the large-record bit and of kEmptyRow.
constexpr std::size_t kMaxChunks = (kLargeBit >> kChunkBits) - 1;

// Cell tags: the low bit set means a number (the value above it); low bits
// 00 a text of the length above them, whose bytes follow; 10 a shared text.
constexpr std::uint64_t kNumberTag = 1;
constexpr std::uint64_t kSharedTag = 2;

// A shared column keeps at most this many distinct texts, each short; any
// other text is written out in the row.
constexpr std::size_t kMaxShared = 1 << 16;
constexpr std::size_t kMaxSharedLength = 64;

char* PutVarint(char* at, std::uint64_t value) {
    do {
        auto byte = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
        if (value != 0) byte = static_cast<unsigned char>(byte | 0x80);
        *at++ = static_cast<char>(byte);
    } while (value != 0);
    return at;
}

std::uint64_t TakeVarint(const char*& at) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

char* PutBytes(char* at, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
}

// Without a loop: the sizes of a row's tags vary from row to row, and a
// loop would mispredict its exit.
std::size_t VarintSize(std::uint64_t value) {
    return (static_cast<std::size_t>(std::bit_width(value | 1)) + 6) / 7;
}

// Decimal digits as the grid would write them back: no sign, no leading
// zero, within 32 bits. Only such a text may be kept as its value.
bool IsCanonicalNumber(std::string_view text, std::uint32_t& value) {
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > UINT32_MAX) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

// The cell at `at` in a record; moves `at` past it.
struct TRawCell {
    std::uint64_t Tag;
    std::string_view Inline;
};

TRawCell TakeCell(const char*& at) {
    const std::uint64_t tag = TakeVarint(at);
    if ((tag & kNumberTag) != 0 || (tag & kSharedTag) != 0) return {tag, {}};
    const auto length = static_cast<std::size_t>(tag >> 2);
    const std::string_view text(at, length);
    at += length;
    return {tag, text};
}

}  // namespace

const char* TGridModel::TArena::At(TOffset offset) const {
    if ((offset & kLargeBit) != 0) return Large[offset & ~kLargeBit].data();
    return Chunks[offset >> kChunkBits].get() + (offset & (kChunkSize - 1));
}

// Inlined: a refill allocates once per row, and nearly always from the
// chunk in hand.
[[gnu::always_inline]] inline char* TGridModel::TArena::Allocate(std::size_t size, TOffset& offset) {
    if (size > kChunkSize / 4) return AllocateLarge(size, offset);
    if (Chunks.empty() || Tail + size > kChunkSize) AddChunk();
    Size += size;
    offset = static_cast<TOffset>(((Chunks.size() - 1) << kChunkBits) | Tail);
    char* at = Chunks.back().get() + Tail;
    Tail += size;
    return at;
}

char* TGridModel::TArena::AllocateLarge(std::size_t size, TOffset& offset) {
    if (Large.size() >= kLargeBit - 1) throw std::length_error("Grid storage exhausted");
    offset = kLargeBit | static_cast<TOffset>(Large.size());
    Large.emplace_back(size, '\0');
    Size += size;
    return Large.back().data();
}

void TGridModel::TChunkRelease::operator()(char* chunk) const noexcept { ::munmap(chunk, kChunkSize); }

void TGridModel::TArena::AddChunk() {
    if (Chunks.size() >= kMaxChunks) throw std::length_error("Grid storage exhausted");
    void* pages = ::mmap(nullptr, kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    TChunk chunk(static_cast<char*>(pages));
    Chunks.push_back(std::move(chunk));
    Tail = 0;
}

TGridModel::TGridModel(int colCount, QObject* parent)
    : QAbstractTableModel(parent),
      FColCount(std::max(1, colCount)),
      FRowAt(1, kEmptyRow),
      FSharedColumns(static_cast<std::size_t>(FColCount), false),
      FShared(kMaxShared) {}

void TGridModel::SetColCount(int count) {
    count = std::max(1, count);
    if (count == FColCount) return;
    beginResetModel();
    FColCount = count;
    std::fill(FRowAt.begin(), FRowAt.end(), kEmptyRow);
    FArena = TArena();
    FWaste = 0;
    FSharedColumns.assign(static_cast<std::size_t>(count), false);
    FShared.Clear();
    FShownRows = RowCount() - 1;
    FDirtyFirst = FDirtyLast = -1;
    FHeaderDirty = false;
    endResetModel();
}

void TGridModel::SetColumnShared(int col, bool shared) {
    if (col >= 0 && col < FColCount) FSharedColumns[static_cast<std::size_t>(col)] = shared;
}

void TGridModel::SetRowCount(int count) {
    count = std::max(1, count);
    const auto newSize = static_cast<std::size_t>(count);
    if (newSize * 2 < FRowAt.size()) {
        KeepOnly(newSize);
    } else {
        for (std::size_t row = newSize; row < FRowAt.size(); ++row) Forget(FRowAt[row]);
        FRowAt.resize(newSize, kEmptyRow);
        CompactIfWasteful();
    }
    if (FUpdating == 0) Publish();
}

void TGridModel::ReserveRows(int count) {
    if (count > 0) FRowAt.reserve(static_cast<std::size_t>(count));
}

// A cut to fewer than half the rows (a refill starts with one) moves the
// rows kept to a fresh arena, rather than measuring every record cut off
// only to find that most of the arena is dead.
void TGridModel::KeepOnly(std::size_t rows) {
    TArena live;
    for (std::size_t row = 0; row < rows; ++row) {
        TOffset& offset = FRowAt[row];
        if (offset == kEmptyRow) continue;
        const std::size_t size = RecordSize(offset);
        const char* from = FArena.At(offset);
        std::copy(from, from + size, live.Allocate(size, offset));
    }
    FRowAt.resize(rows);
    FArena = std::move(live);
    FWaste = 0;
}

TGridModel::TCellValue TGridModel::Value(int col, int row) const {
    if (col < 0 || col >= FColCount || row < 0 || row >= RowCount()) return {};
    if (static_cast<std::size_t>(row) >= FPendingFrom) return {};
    const TOffset offset = FRowAt[static_cast<std::size_t>(row)];
    if (offset == kEmptyRow) return {};
    const char* at = FArena.At(offset);
    for (int c = 0; c < col; ++c) TakeCell(at);
    const TRawCell cell = TakeCell(at);
    if ((cell.Tag & kNumberTag) != 0) return {{}, true, static_cast<std::uint32_t>(cell.Tag >> 1)};
    if ((cell.Tag & kSharedTag) != 0) return {FShared.At(static_cast<std::uint32_t>(cell.Tag >> 2)), false, 0};
    return {cell.Inline, false, 0};
}

std::string TGridModel::Cell(int col, int row) const {
    const TCellValue value = Value(col, row);
    return value.IsNumber ? std::to_string(value.Number) : std::string(value.Text);
}

void TGridModel::SetCell(int col, int row, std::string_view text) {
    if (col < 0 || col >= FColCount || row < 0 || row >= RowCount()) {
        throw std::out_of_range("Grid index out of range");
    }
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(FColCount));
    for (int c = 0; c < FColCount; ++c) texts.push_back(c == col ? std::string(text) : Cell(c, row));
    std::vector<std::string_view> cells(texts.begin(), texts.end());
    Store(row, cells.data(), cells.size());
}

void TGridModel::SetRowCells(int row, std::initializer_list<std::string_view> cells) {
    if (row < 0 || row >= RowCount()) throw std::out_of_range("Grid index out of range");
    Store(row, cells.begin(), std::min(cells.size(), static_cast<std::size_t>(FColCount)));
}

void TGridModel::AppendRowCells(std::initializer_list<std::string_view> cells) {
    Store(RowCount() - 1, cells.begin(), std::min(cells.size(), static_cast<std::size_t>(FColCount)));
    FRowAt.push_back(kEmptyRow);
    if (FUpdating == 0) Publish();
}

// A text cell as Encode would write it, less the test for a number: a text
// of digits kept as text reads back the same.
[[gnu::always_inline]] inline TGridModel::TEncoded TGridModel::EncodeText(int col, std::string_view text) {
    if (FSharedColumns[static_cast<std::size_t>(col)] && !text.empty() && text.size() <= kMaxSharedLength) {
        const std::uint32_t index = SharedIndex(text);
        if (index != UINT32_MAX) return {(std::uint64_t{index} << 2) | kSharedTag, {}};
    }
    return {std::uint64_t{text.size()} << 2, text};
}

// Inlined into Store: a call per cell, returning its pair through memory,
// cost a refill more than the encoding itself.
[[gnu::always_inline]] inline TGridModel::TEncoded TGridModel::Encode(int col, std::string_view text) {
    std::uint32_t number = 0;
    if (IsCanonicalNumber(text, number)) return {(std::uint64_t{number} << 1) | kNumberTag, {}};
    if (FSharedColumns[static_cast<std::size_t>(col)] && !text.empty() && text.size() <= kMaxSharedLength) {
        const std::uint32_t index = SharedIndex(text);
        if (index != UINT32_MAX) return {(std::uint64_t{index} << 2) | kSharedTag, {}};
    }
    return {std::uint64_t{text.size()} << 2, text};
}

// The index of a shared text, added when new; UINT32_MAX when the column
// keeps as many texts as it may.
std::uint32_t TGridModel::SharedIndex(std::string_view text) { return FShared.IndexOf(text); }

void TGridModel::Store(int row, const std::string_view* cells, std::size_t count) {
    auto& slot = FRowAt[static_cast<std::size_t>(row)];
    Forget(slot);
    slot = kEmptyRow;
    const bool allEmpty = std::all_of(cells, cells + count, [](std::string_view s) { return s.empty(); });
    if (!allEmpty) {
        constexpr std::size_t kFewColumns = 8;
        const auto columns = static_cast<std::size_t>(FColCount);
        TEncoded few[kFewColumns];
        std::vector<TEncoded> many;
        TEncoded* encoded = few;
        if (columns > kFewColumns) {
            many.resize(columns);
            encoded = many.data();
        }
        std::size_t size = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            encoded[c] = Encode(static_cast<int>(c), c < count ? cells[c] : std::string_view());
            size += VarintSize(encoded[c].Tag) + encoded[c].Bytes.size();
        }
        char* at = FArena.Allocate(size, slot);
        for (std::size_t c = 0; c < columns; ++c) {
            at = std::copy(encoded[c].Bytes.begin(), encoded[c].Bytes.end(), PutVarint(at, encoded[c].Tag));
        }
    }
    CompactIfWasteful();
    MarkDirty(row);
    if (FUpdating == 0) Publish();
}

// A row of three cells, the last a number that is not negative, written
// straight into an arena; returns its offset.
[[gnu::always_inline]] inline TGridModel::TOffset TGridModel::StoreRowOfThree(TArena& arena, const TEncoded& first,
                                                                             const TEncoded& second,
                                                                             std::int32_t third) {
    const std::uint64_t number = (std::uint64_t{static_cast<std::uint32_t>(third)} << 1) | kNumberTag;
    const std::size_t size =
        VarintSize(first.Tag) + first.Bytes.size() + VarintSize(second.Tag) + second.Bytes.size() + VarintSize(number);
    TOffset offset = kEmptyRow;
    char* at = arena.Allocate(size, offset);
    at = PutBytes(PutVarint(at, first.Tag), first.Bytes);
    at = PutBytes(PutVarint(at, second.Tag), second.Bytes);
    PutVarint(at, number);
    return offset;
}

// Three columns, a number that is not negative: the row is encoded here
// straight into the arena. Other rows take the general way.
void TGridModel::AppendRow(std::string_view first, std::string_view second, std::int32_t third) {
    if (FColCount != 3 || third < 0) {
        const std::string number = std::to_string(third);
        AppendRowCells({first, second, number});
        return;
    }
    const std::size_t row = FRowAt.size() - 1;
    const TEncoded a = EncodeText(0, first);
    const TEncoded b = EncodeText(1, second);
    FRowAt.push_back(kEmptyRow);  // the new last row, before the record that could fail
    TOffset offset = kEmptyRow;
    try {
        offset = StoreRowOfThree(FArena, a, b, third);
    } catch (...) {
        FRowAt.pop_back();
        throw;
    }
    Forget(FRowAt[row]);
    FRowAt[row] = offset;
    if (FWaste != 0) CompactIfWasteful();
    MarkDirty(static_cast<int>(row));
    if (FUpdating == 0) Publish();
}

namespace {

// The shared texts a slice has met, with their indices in the column: a
// slice looks its rows up here, and elsewhere only for a text it meets for
// the first time. The texts are the rows' own, valid while the slice runs.
class TSliceShared {
public:
    template <typename TIndexOf>
    std::uint32_t IndexOf(std::string_view text, TIndexOf&& indexOf) {
        // Texts the column no longer takes are kept here too (their index
        // is UINT32_MAX), though not without end.
        if (FKnown.Size() >= kMaxShared) {
            const std::uint32_t found = FKnown.Find(text);
            return found != TTextNumbers::kAbsent ? FIndices[found] : indexOf(text);
        }
        const auto [number, isNew] = FKnown.NumberOf(text);
        if (isNew) FIndices.push_back(indexOf(text));
        return FIndices[number];
    }

private:
    TTextNumbers FKnown;
    std::vector<std::uint32_t> FIndices;  // by the slice's own number of a text
};

}  // namespace

// The texts new to a shared column that the slices of an AppendRows meet,
// numbered on from the column's own; the column takes them over once all
// slices are done, so that it never changes while they read it.
struct TGridModel::TNewShared {
    explicit TNewShared(std::size_t room) : Texts(room) {}
    std::mutex Lock;
    TSharedTexts Texts;
};

// A long run is encoded in slices, each into an arena of its own and into
// its own stretch of the row table, while this thread tells the views how
// many rows there will be: for a grid that grows by a million rows, Qt's
// own work on the row count takes about as long as the encoding. Until the
// slices are done, the new rows read as empty (their offsets are not yet
// the grid's), and nothing can paint them: no event is handled in between.
void TGridModel::AppendRows(std::size_t count, const std::function<TRowOfThree(std::size_t)>& rowAt) {
    // A slice is worth a thread from some tens of thousands of rows on.
    constexpr std::size_t kLeastRowsPerSlice = std::size_t{1} << 15;
    const std::size_t slices = FColCount == 3 ? SliceCount(count, kLeastRowsPerSlice) : 1;
    if (slices == 1) {
        for (std::size_t i = 0; i < count; ++i) {
            const TRowOfThree row = rowAt(i);
            AppendRow(row.First, row.Second, row.Third);
        }
        return;
    }
    if (count > static_cast<std::size_t>(INT32_MAX) - FRowAt.size()) throw std::length_error("Too many grid rows");
    const std::size_t first = FRowAt.size() - 1;  // the empty last row, which the first new row takes
    const TOffset written = FRowAt[first];
    std::vector<TSliceRows> parts(slices);
    TNewShared fresh(kMaxShared - FShared.Size());
    FRowAt.resize(first + count + 1, kEmptyRow);
    FPendingFrom = first;
    try {
        ForEachSlice(
            count, slices,
            [&](std::size_t slice, std::size_t begin, std::size_t end) {
                parts[slice].RowAt = FRowAt.data() + first + begin;
                EncodeSlice(rowAt, begin, end, parts[slice], fresh);
            },
            [this] { PublishRowCount(); });
        TakeSlices(parts, fresh);
    } catch (...) {
        FPendingFrom = SIZE_MAX;
        FRowAt.resize(first + 1);
        FRowAt[first] = written;
        if (FUpdating == 0) Publish();
        throw;
    }
    FPendingFrom = SIZE_MAX;
    Forget(written);
    if (FWaste != 0) CompactIfWasteful();
    MarkDirty(static_cast<int>(first));
    MarkDirty(static_cast<int>(first + count - 1));
    if (FUpdating == 0) Publish();
}

void TGridModel::EncodeSlice(const std::function<TRowOfThree(std::size_t)>& rowAt, std::size_t begin,
                             std::size_t end, TSliceRows& rows, TNewShared& fresh) const {
    TSliceShared shared;
    const auto known = static_cast<std::uint32_t>(FShared.Size());
    auto indexOf = [&](std::string_view text) {
        const std::uint32_t index = FShared.Find(text);
        if (index != TSharedTexts::kNone) return index;
        const std::lock_guard<std::mutex> hold(fresh.Lock);
        const std::uint32_t added = fresh.Texts.IndexOf(text);
        return added == TSharedTexts::kNone ? UINT32_MAX : known + added;
    };
    auto encode = [&](int col, std::string_view text) -> TEncoded {
        if (FSharedColumns[static_cast<std::size_t>(col)] && !text.empty() && text.size() <= kMaxSharedLength) {
            const std::uint32_t index = shared.IndexOf(text, indexOf);
            if (index != UINT32_MAX) return {(std::uint64_t{index} << 2) | kSharedTag, {}};
        }
        return {std::uint64_t{text.size()} << 2, text};
    };
    std::string negative;
    for (std::size_t i = begin; i < end; ++i) {
        const TRowOfThree row = rowAt(i);
        const TEncoded first = encode(0, row.First);
        const TEncoded second = encode(1, row.Second);
        if (row.Third >= 0) {
            rows.RowAt[rows.Count++] = StoreRowOfThree(rows.Arena, first, second, row.Third);
            continue;
        }
        // A negative number is kept as its text, as AppendRow keeps it.
        negative = std::to_string(row.Third);
        const TEncoded third = encode(2, negative);
        const std::size_t size = VarintSize(first.Tag) + first.Bytes.size() + VarintSize(second.Tag) +
                                 second.Bytes.size() + VarintSize(third.Tag) + third.Bytes.size();
        TOffset offset = kEmptyRow;
        char* at = rows.Arena.Allocate(size, offset);
        for (const TEncoded* cell : {&first, &second, &third}) at = PutBytes(PutVarint(at, cell->Tag), cell->Bytes);
        rows.RowAt[rows.Count++] = offset;
    }
}

// The slices' arenas' chunks become the grid's, and every offset the
// slices wrote moves by the chunks and records before its slice's. All
// that can fail comes before the first offset changes.
void TGridModel::TakeSlices(std::vector<TSliceRows>& slices, TNewShared& fresh) {
    std::size_t chunks = FArena.Chunks.size();
    std::size_t large = FArena.Large.size();
    for (const TSliceRows& slice : slices) {
        chunks += slice.Arena.Chunks.size();
        large += slice.Arena.Large.size();
    }
    if (chunks > kMaxChunks || large >= kLargeBit - 1) throw std::length_error("Grid storage exhausted");
    FArena.Chunks.reserve(chunks);
    FArena.Large.reserve(large);
    // The new texts keep the numbers the slices gave them.
    for (std::uint32_t i = 0; i < fresh.Texts.Size(); ++i) FShared.IndexOf(fresh.Texts.At(i));

    for (TSliceRows& slice : slices) {
        const auto chunkBase = static_cast<TOffset>(FArena.Chunks.size() << kChunkBits);
        const auto largeBase = static_cast<TOffset>(FArena.Large.size());
        for (TOffset* offset = slice.RowAt; offset != slice.RowAt + slice.Count; ++offset) {
            *offset += (*offset & kLargeBit) != 0 ? largeBase : chunkBase;
        }
        for (auto& chunk : slice.Arena.Chunks) FArena.Chunks.push_back(std::move(chunk));
        for (auto& record : slice.Arena.Large) FArena.Large.push_back(std::move(record));
        if (!slice.Arena.Chunks.empty()) FArena.Tail = slice.Arena.Tail;
        FArena.Size += slice.Arena.Size;
    }
}

std::size_t TGridModel::RecordSize(TOffset offset) const {
    const char* start = FArena.At(offset);
    const char* at = start;
    for (int c = 0; c < FColCount; ++c) TakeCell(at);
    return static_cast<std::size_t>(at - start);
}

void TGridModel::Forget(TOffset offset) {
    if (offset != kEmptyRow) FWaste += RecordSize(offset);
}

// Rewritten and cut-off rows leave dead records behind; once they make up
// most of the arena, the live records move to a fresh one.
void TGridModel::CompactIfWasteful() {
    constexpr std::size_t kSmallWaste = 1 << 16;
    if (FWaste <= kSmallWaste || FWaste * 2 <= FArena.Size) return;
    TArena live;
    for (auto& offset : FRowAt) {
        if (offset == kEmptyRow) continue;
        const std::size_t size = RecordSize(offset);
        const char* from = FArena.At(offset);
        std::copy(from, from + size, live.Allocate(size, offset));
    }
    FArena = std::move(live);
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
    const int known = FShownRows;
    PublishRowCount();
    const int stored = FShownRows;
    const int last = std::min(FDirtyLast, std::min(stored, known));
    if (FDirtyFirst >= 1 && FDirtyFirst <= last) {
        emit dataChanged(index(FDirtyFirst - 1, 0), index(last - 1, FColCount - 1), {Qt::DisplayRole});
    }
    if (FHeaderDirty) emit headerDataChanged(Qt::Horizontal, 0, FColCount - 1);
    FDirtyFirst = FDirtyLast = -1;
    FHeaderDirty = false;
}

void TGridModel::PublishRowCount() {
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
}

int TGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FShownRows; }

int TGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FColCount; }

namespace {

QString ToDisplay(std::string_view text, bool isNumber, std::uint32_t number) {
    return isNumber ? QString::number(number) : ToQt(text);
}

}  // namespace

QVariant TGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const TCellValue value = Value(index.column(), index.row() + 1);
    return ToDisplay(value.Text, value.IsNumber, value.Number);
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        const TCellValue value = Value(section, 0);
        return ToDisplay(value.Text, value.IsNumber, value.Number);
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
