#include "GoodsFile.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "Errors.h"
#include "Goods.h"
#include "TextFile.h"

namespace {

char* PutLineEnd(char* at) {
    at[0] = '\r';
    at[1] = '\n';
    return at + 2;
}

// A text goes as all the kMaxNameLength bytes the good holds it in, a copy
// of a fixed size that pays on the save; what follows overwrites the bytes
// past its end.
char* PutText(char* at, std::string_view text) {
    std::memcpy(at, text.data(), kMaxNameLength);
    return PutLineEnd(at + text.size());
}

// A text longer than any name is kept cut (kLineTextKept): its first
// kMaxNameLength bytes are the file's, and a character may be cut there.
void TakeText(TUtf8Checker& checker, std::string_view text) {
    checker.TakeLine(text.substr(0, kMaxNameLength), text.size() > kMaxNameLength);
}

}  // namespace

char* FormatRecord(const TGood& good, char* at) {
    char* const end = at + kRecordRoom;
    at = PutText(at, good.Name());
    at = PutText(at, good.Country());
    return PutLineEnd(std::to_chars(at, end, good.Quantity()).ptr);
}

char* FormatRecords(const TGoods& goods, std::int32_t& next, char* at, std::size_t room) {
    char* const full = at + room;
    while (next <= goods.Count() && at < full) at = FormatRecord(goods.Get(next++), at);
    return at;
}

void TRecordReader::Read(TTextFile& file, TGood& good) {
    try {
        std::int32_t quantity = 0;
        file.ReadLineLn(FName);
        CheckIO(file);
        file.ReadLineLn(FCountry);
        CheckIO(file);
        TakeText(FUtf8, FName);
        TakeText(FUtf8, FCountry);
        file.ReadIntLn(quantity);
        CheckIO(file);
        good.SetName(FName);
        good.SetCountry(FCountry);
        good.SetQuantity(quantity);
    } catch (const Exception& error) {
        good = TGood{};
        throw Exception(error.Message());
    }
}
