/*
 * Builds the CSV text record by record in one string and hands it to the sink in blocks.
 */
#include <array>
#include <string>

#include "Cp1251.h"
#include "Goods.h"
#include "Spreadsheets.h"

namespace {

void PutField(std::string& out, std::string_view utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += utf8;
        return;
    }
    // The field 3" pipe goes out as "3"" pipe".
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

void WriteCsv(const TGoodsStorage& goods, TByteSink& sink) {
    std::string out;
    PutRecord(out, kColumnCaptions);
    for (const TGood& good : goods) {
        // The fields are views of temporary strings that live only until this call ends.
        PutRecord(out, {cp1251::ToUtf8(good.Name()), cp1251::ToUtf8(good.Country()), std::to_string(good.Quantity())});
        if (out.size() < kWriteBlockSize) continue;
        sink.Put(out);
        out.clear();
    }
    // The rest since the last full block; with no goods, the header alone.
    sink.Put(out);
}
