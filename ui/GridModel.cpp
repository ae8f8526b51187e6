#include "GridModel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "Cp1251Text.h"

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

void TGridModel::TArena::AddChunk() {
    if (Chunks.size() >= kMaxChunks) throw std::length_error("Grid storage exhausted");
    Chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
    Tail = 0;
}

TGridModel::TGridModel(int colCount, QObject* parent)
    : QAbstractTableModel(parent),
      FColCount(std::max(1, colCount)),
      FRowAt(1, kEmptyRow),
      FSharedColumns(static_cast<std::size_t>(FColCount), false) {}

void TGridModel::SetColCount(int count) {
    count = std::max(1, count);
    if (count == FColCount) return;
    beginResetModel();
    FColCount = count;
    std::fill(FRowAt.begin(), FRowAt.end(), kEmptyRow);
    FArena = TArena();
    FWaste = 0;
    FSharedColumns.assign(static_cast<std::size_t>(count), false);
    FShared.clear();
    FSharedKeys.clear();
    FLookup.clear();
    FLastShared = 0;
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
    const TOffset offset = FRowAt[static_cast<std::size_t>(row)];
    if (offset == kEmptyRow) return {};
    const char* at = FArena.At(offset);
    for (int c = 0; c < col; ++c) TakeCell(at);
    const TRawCell cell = TakeCell(at);
    if ((cell.Tag & kNumberTag) != 0) return {{}, true, static_cast<std::uint32_t>(cell.Tag >> 1)};
    if ((cell.Tag & kSharedTag) != 0) return {FShared[static_cast<std::size_t>(cell.Tag >> 2)], false, 0};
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

namespace {

constexpr std::size_t kKeyBytes = 16;

std::uint64_t Word32(const char* at) {
    std::uint32_t word = 0;
    std::memcpy(&word, at, 4);
    return word;
}

// The texts of a shared column are short: their key is read a word at a
// time and hashed in a few instructions, where a general string hash
// walks every byte.
template <typename TKey>
TKey KeyOf(std::string_view text) {
    TKey key;
    const std::size_t size = text.size();
    key.Size = size;
    const char* at = text.data();
    if (size >= 4) {
        // Four words of four bytes, at offsets chosen without a branch (a
        // refill's countries are shorter and longer than eight at random):
        // up to 16 bytes they cover the text; a copy of a variable length
        // would call memcpy and stall the loads after it.
        const std::size_t second = std::min<std::size_t>(4, size - 4);
        const std::size_t third = size >= 8 ? size - 8 : 0;
        key.Head = Word32(at) | (std::uint64_t{Word32(at + second)} << 32);
        key.Tail = Word32(at + third) | (std::uint64_t{Word32(at + size - 4)} << 32);
    } else if (size > 0) {
        // The first, middle and last bytes are the whole of such a text.
        key.Head = static_cast<unsigned char>(at[0]) | (std::uint64_t{static_cast<unsigned char>(at[size / 2])} << 8) |
                   (std::uint64_t{static_cast<unsigned char>(at[size - 1])} << 16);
    }
    return key;
}

template <typename TKey>
std::size_t HashOf(const TKey& key) {
    std::uint64_t h = (key.Head ^ (key.Tail * 0x9E3779B97F4A7C15ULL) ^ key.Size) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
}

}  // namespace

[[gnu::always_inline]] inline bool TGridModel::Matches(std::uint32_t index, const TShortKey& key,
                                                      std::string_view text) const {
    return index != 0 && FSharedKeys[index - 1] == key && (key.Size <= kKeyBytes || FShared[index - 1] == text);
}

// The index of a shared text, added when new; UINT32_MAX when the table
// is full. Open addressing over a power-of-two table kept at most half full.
std::uint32_t TGridModel::SharedIndex(std::string_view text) {
    const auto key = KeyOf<TShortKey>(text);
    if (Matches(FLastShared, key, text)) return FLastShared - 1;
    if (FLookup.empty()) FLookup.assign(1024, TSlot());
    const std::size_t mask = FLookup.size() - 1;
    const auto hash = static_cast<std::uint32_t>(HashOf(key));
    std::size_t slot = hash & mask;
    for (; FLookup[slot].Index != 0; slot = (slot + 1) & mask) {
        const TSlot found = FLookup[slot];
        if (found.Hash == hash && Matches(found.Index, key, text)) {
            FLastShared = found.Index;
            return found.Index - 1;
        }
    }
    if (FShared.size() >= kMaxShared) return UINT32_MAX;
    const auto index = static_cast<std::uint32_t>(FShared.size());
    FSharedKeys.reserve(FShared.size() + 1);  // the push after the text cannot fail
    FShared.emplace_back(text);
    FSharedKeys.push_back(key);
    FLookup[slot] = {hash, index + 1};
    FLastShared = index + 1;
    if (FShared.size() * 2 > FLookup.size()) GrowLookup();
    return index;
}

// The slots keep their texts' hashes (the table never outgrows 32 bits),
// so growing needs neither the texts nor their keys.
void TGridModel::GrowLookup() {
    std::vector<TSlot> bigger(FLookup.size() * 2);
    const std::size_t mask = bigger.size() - 1;
    for (const TSlot& entry : FLookup) {
        if (entry.Index == 0) continue;
        std::size_t s = entry.Hash & mask;
        while (bigger[s].Index != 0) s = (s + 1) & mask;
        bigger[s] = entry;
    }
    FLookup.swap(bigger);
}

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

// Three columns, a number that is not negative: the row is encoded here
// straight into the arena. Other rows take the general way.
void TGridModel::AppendRow(std::string_view first, std::string_view second, std::int32_t third) {
    if (FColCount != 3 || third < 0) {
        const std::string number = std::to_string(third);
        AppendRowCells({first, second, number});
        return;
    }
    const std::size_t row = FRowAt.size() - 1;
    Forget(FRowAt[row]);
    FRowAt[row] = kEmptyRow;
    const TEncoded a = EncodeText(0, first);
    const TEncoded b = EncodeText(1, second);
    const std::uint64_t number = (std::uint64_t{static_cast<std::uint32_t>(third)} << 1) | kNumberTag;
    const std::size_t size =
        VarintSize(a.Tag) + a.Bytes.size() + VarintSize(b.Tag) + b.Bytes.size() + VarintSize(number);
    char* at = FArena.Allocate(size, FRowAt[row]);
    at = PutBytes(PutVarint(at, a.Tag), a.Bytes);
    at = PutBytes(PutVarint(at, b.Tag), b.Bytes);
    PutVarint(at, number);
    FRowAt.push_back(kEmptyRow);
    if (FWaste != 0) CompactIfWasteful();
    MarkDirty(static_cast<int>(row));
    if (FUpdating == 0) Publish();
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
