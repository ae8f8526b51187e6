// The register as a spreadsheet opens it: a header row with the captions of
// the window's grid, then one row a good (name, country, quantity), in UTF-8.
// Each writer writes a whole register to a byte sink.
#pragma once

#include <array>
#include <string_view>

#include "GoodsFile.h"

// The captions of the window's grid, in its column order.
inline constexpr std::array<std::string_view, 3> kColumnCaptions = {"Наименование", "Страна-импортёр", "Количество"};

// CSV as RFC 4180 has it: fields separated by commas, records ended by
// CR LF, a field holding a comma, a quote, CR or LF put in quotes with its
// quotes doubled; quantities as plain integers.
void WriteCsv(const TGoodsStorage& goods, TByteSink& sink);

// An OpenDocument spreadsheet (.ods) with one sheet, "Товары": the header
// row bold, quantities as numbers, each column wide enough for its longest
// text. Raises std::runtime_error when the zip or XML library fails.
void WriteOds(const TGoodsStorage& goods, TByteSink& sink);
