#include "Goods.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>
#include <type_traits>
#include <utility>
#include <unordered_set>
#include <vector>

#include "Cp1251.h"
#include "Errors.h"
#include "SortByCountry.h"
#include "TextFile.h"

namespace {

const std::string& NegativeSizeMessage() {
    static const std::string message = cp1251::FromUtf8("Отрицательный размер массива!");
    return message;
}

const std::string& IndexOutOfRangeMessage() {
    static const std::string message = cp1251::FromUtf8("Индекс выходит за пределы массива!");
    return message;
}

// The records go into the file's buffer many at a time, each batch ending
// with the record after which the file hands the buffer on, so the file
// makes the very writes it would make for one record at a time, at two
// calls a batch.
void WriteGoods(const TGoodsStorage& goods, TTextFile& file) {
    constexpr std::size_t kBatchRoom = kWriteBlockSize;
    std::size_t next = 0;
    while (next < goods.size()) {
        std::size_t untilHandOn = 0;
        char* const start = file.WriteRoom(kBatchRoom + TGood::kRecordRoom, untilHandOn);
        CheckIO(file);
        const std::size_t limit = std::min(untilHandOn, kBatchRoom);
        char* at = start;
        while (next < goods.size() && static_cast<std::size_t>(at - start) < limit) at = goods[next++].FormatRecord(at);
        file.Written(at);
        CheckIO(file);
    }
}

}  // namespace

bool InArray(std::string_view S, const TStringArray& A) {
    for (const std::string& element : A) {
        if (element == S) return true;
    }
    return false;
}

TGoods::TGoods(std::int32_t n) {
    if (n < 0) throw Exception(NegativeSizeMessage());
    FItems.resize(static_cast<std::size_t>(n));
}

TGoods::~TGoods() = default;

std::size_t TGoods::IndexOf(std::int32_t i) const {
    if (i < 1 || i > Count()) throw Exception(IndexOutOfRangeMessage());
    return static_cast<std::size_t>(i - 1);
}

const TGood& TGoods::Get(std::int32_t i) const { return FItems[IndexOf(i)]; }

TGood& TGoods::Get(std::int32_t i) { return FItems[IndexOf(i)]; }

void TGoods::Put(std::int32_t i, TGood&& good) { FItems[IndexOf(i)] = std::move(good); }

void TGoods::Add(TGood&& good) { FItems.push_back(std::move(good)); }

void TGoods::Delete(std::int32_t i) { FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(IndexOf(i))); }

void TGoods::SortByCountry() { SortGoodsByCountry(FItems); }

TStringArray TGoods::GetCountries() const {
    TStringArray result;
    std::unordered_set<std::string_view> seen;
    for (const TGood& good : FItems) {
        if (seen.insert(good.Country()).second) result.emplace_back(good.Country());
    }
    return result;
}

// Room for the goods of a file of this size, so that a large register is
// not copied to ever larger storage while it loads, with the pages of every
// copy taken afresh. A guess from a record's usual size: storage that a
// shorter register leaves unused costs address space only, and a register
// of shorter records grows the storage as usual.
void TGoods::ReserveFor(std::int64_t fileBytes) {
    constexpr std::int64_t kUsualRecordBytes = 20;
    // At most about four million goods (300 MB of address space): a file
    // larger than such a register may hold a few records with huge lines.
    constexpr std::int64_t kMostReserved = std::int64_t{1} << 22;
    const std::int64_t expected = std::min(fileBytes / kUsualRecordBytes, kMostReserved);
    try {
        FItems.reserve(FItems.size() + static_cast<std::size_t>(expected));
    } catch (const std::bad_alloc&) {
        // Only a guess: without the room the load grows the storage as usual.
    }
}

void TGoods::LoadFromFile(TTextFile& file) {
    FLoadFailure = TLoadFailure{};
    try {
        file.Reset();
        CheckIO(file);
        ReserveFor(file.SizeWhenOpened());
        TRecordReader reader;
        std::int32_t record = 0;
        for (;;) {
            const bool atEnd = file.Eof();
            CheckIO(file);
            if (atEnd) break;
            ++record;
            const std::int64_t firstLine = file.LineNumber();
            // The good is read where it is to stay, rather than copied there.
            TGood& good = FItems.emplace_back();
            try {
                reader.Read(file, good);
            } catch (const Exception&) {
                FItems.pop_back();
                // A read that started at the end of the data reached no
                // line; the record's first line counts all the same.
                FLoadFailure = TLoadFailure{record, firstLine, std::max(firstLine, file.LastLineReached())};
                throw;
            }
        }
        file.Close();
        CheckIO(file);
    } catch (...) {
        // The collection lacks some or all of what the file holds, and the
        // next save would replace it: that save first keeps the file as it
        // is now. A missing file leaves nothing to keep. A file that exists
        // but could not even be opened is kept too, so a save that cannot
        // read it fails rather than overwrite a register nobody has read.
        file.PreserveOnNextRewrite();
        // Let go of the file; the error being raised is the one to report.
        file.IOResult();
        file.Close();
        file.IOResult();
        throw;
    }
}

void TGoods::SaveToFile(TTextFile& file) const {
    file.Rewrite();
    CheckIO(file);
    try {
        WriteGoods(FItems, file);
    } catch (...) {
        // The new content is incomplete: it goes at once, with its
        // descriptor, and the bound file keeps what it held.
        file.Discard();
        throw;
    }
    file.Close();
    CheckIO(file);
}
