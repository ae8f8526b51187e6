#include "Goods.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "CountryTable.h"
#include "Cp1251.h"
#include "Errors.h"
#include "GoodsFile.h"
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
// makes the very writes it would make for one record at a time.
void WriteGoods(const TGoods& goods, TTextFile& file) {
    std::int32_t next = 1;
    while (next <= goods.Count()) {
        std::size_t untilHandOn = 0;
        char* const room = file.WriteRoom(kWriteBlockSize + kRecordRoom, untilHandOn);
        CheckIO(file);
        file.Written(FormatRecords(goods, next, room, std::min(untilHandOn, kWriteBlockSize)));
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

void TGoods::Put(std::int32_t i, TGood&& good) { FItems[IndexOf(i)] = good; }

void TGoods::Add(TGood&& good) { FItems.push_back(good); }

void TGoods::Delete(std::int32_t i) { FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(IndexOf(i))); }

void TGoods::SortByCountry() { SortGoodsByCountry(FItems); }

TStringArray TGoods::GetCountries() const {
    TStringArray result;
    TCountryTable table;
    for (const TGood& good : FItems) {
        if (table.Number(good) == result.size()) result.emplace_back(good.Country());
    }
    return result;
}

// Room for every record the file can hold, taken once before the load, so
// that a large register is never copied to larger storage while it loads.
// The shortest record, "a", "b" and "0" each with a line end, has six bytes;
// the bulk storage maps the room, and only what the goods fill comes in.
// Where the address space is limited and refuses that room, the goods grow
// into their storage as any vector's do.
void TGoods::ReserveFor(const TTextFile& file) {
    try {
        FItems.reserve(FItems.size() + static_cast<std::size_t>(file.SizeWhenOpened() / 6 + 1));
    } catch (const std::bad_alloc&) {
    }
}

void TGoods::LoadFromFile(TTextFile& file) {
    FLoadFailure = TLoadFailure{};
    FLoadedUtf8 = false;
    TRecordReader reader;
    try {
        file.Reset();
        CheckIO(file);
        ReserveFor(file);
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
        FLoadedUtf8 = reader.TextsLookLikeUtf8();
        if (FLoadedUtf8) file.PreserveOnNextRewrite();
    } catch (...) {
        FLoadedUtf8 = reader.TextsLookLikeUtf8();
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
        WriteGoods(*this, file);
    } catch (...) {
        // The new content is incomplete: it goes at once, with its
        // descriptor, and the bound file keeps what it held.
        file.Discard();
        throw;
    }
    file.Close();
    CheckIO(file);
}
