#include "GoodsFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "Errors.h"
#include "LineReader.h"

// A line keeps one byte more than the longest name, so the name rule sees a longer text as too long.
static_assert(kLineTextKept == kMaxNameLength + 1);

namespace {

char* PutLineEnd(char* at) {
    at[0] = '\r';
    at[1] = '\n';
    return at + 2;
}

// A text is copied as all kMaxNameLength bytes the good holds, since a fixed-size copy makes the
// save faster (bench/FIGURES.md); what follows overwrites the bytes past its end.
char* PutText(char* at, std::string_view text) {
    std::memcpy(at, text.data(), kMaxNameLength);
    return PutLineEnd(at + text.size());
}

// The line reader cuts a text longer than a name, possibly inside a character.
void TakeText(TUtf8Checker& checker, std::string_view text) {
    checker.TakeLine(text.substr(0, kMaxNameLength), text.size() > kMaxNameLength);
}

// Room for every record the file can hold (the shortest takes six bytes), reserved once so a large
// register is never copied while it loads; the bulk storage maps it, and only what goods fill is
// used. Where the address space refuses it, the goods grow as any vector's do.
void ReserveFor(TGoodsStorage& goods, std::int64_t fileSize) {
    try {
        goods.reserve(goods.size() + static_cast<std::size_t>(fileSize / 6 + 1));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

char* FormatRecord(const TGood& good, char* at) {
    char* const end = at + kRecordRoom;
    at = PutText(at, good.Name());
    at = PutText(at, good.Country());
    return PutLineEnd(std::to_chars(at, end, good.Quantity()).ptr);
}

void WriteGoods(const TGoodsStorage& goods, TByteSink& sink) {
    std::vector<char> block(kWriteBlockSize + kRecordRoom);
    auto next = goods.begin();
    while (next != goods.end()) {
        char* at = block.data();
        while (next != goods.end() && at < block.data() + kWriteBlockSize) at = FormatRecord(*next++, at);
        sink.Put({block.data(), static_cast<std::size_t>(at - block.data())});
    }
}

void TRecordReader::Read(TLineReader& lines, TGood& good) {
    try {
        std::int32_t quantity = 0;
        lines.ReadLineLn(FName);
        lines.Check();
        lines.ReadLineLn(FCountry);
        lines.Check();
        TakeText(FUtf8, FName);
        TakeText(FUtf8, FCountry);
        lines.ReadInt(quantity);
        lines.Check();
        lines.SkipLine();
        lines.Check();
        good.SetName(FName);
        good.SetCountry(FCountry);
        good.SetQuantity(quantity);
    } catch (const Exception& error) {
        good = TGood{};
        throw Exception(error.Message());
    }
}

void ReadGoods(TLineReader& lines, TGoodsStorage& goods, TGoodsRead& read) {
    read = TGoodsRead{};
    TRecordReader reader;
    ReserveFor(goods, lines.Size());
    for (std::int32_t record = 1;; ++record) {
        const bool atEnd = lines.AtEnd();
        read.Utf8 = reader.TextsLookLikeUtf8();
        lines.Check();
        if (atEnd) return;
        const std::int64_t firstLine = lines.LineNumber();
        // The good is read where it is to stay, rather than copied there.
        TGood& good = goods.emplace_back();
        try {
            reader.Read(lines, good);
        } catch (const Exception&) {
            goods.pop_back();
            read.Utf8 = reader.TextsLookLikeUtf8();
            // A read that started at the end of the data reached no line; its first line counts all the same.
            read.Failure = TLoadFailure{record, firstLine, std::max(firstLine, lines.LastLineReached())};
            throw;
        }
    }
}
