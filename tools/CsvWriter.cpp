#include <array>
#include <string>

#include "Cp1251.h"
#include "Goods.h"
#include "Spreadsheets.h"

namespace {

// The output is handed on in blocks of about this size.
constexpr std::size_t kBlockSize = std::size_t{64} << 10;

void PutField(std::string& out, std::string_view utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) out += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
    out += '"';
}

void PutRecord(std::string& out, const std::array<std::string_view, 3>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        PutField(out, fields[i]);
    }
    out += "\r\n";
}

}  // namespace

bool WriteCsv(const TGoods& goods, const TByteSink& sink) {
    std::string out;
    PutRecord(out, kColumnCaptions);
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        const TGood& good = goods.Get(i);
        PutRecord(out, {cp1251::ToUtf8(good.Name()), cp1251::ToUtf8(good.Country()), std::to_string(good.Quantity())});
        if (out.size() < kBlockSize) continue;
        if (!sink(out)) return false;
        out.clear();
    }
    return sink(out);
}
