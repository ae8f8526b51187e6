// The register as a spreadsheet: a header row of the window's grid captions, then a row a good, in UTF-8.
#pragma once

#include "GoodsFile.h"

// CSV as RFC 4180 has it: commas, CR LF, a field with a comma, quote, CR or LF quoted with its quotes doubled.
void WriteCsv(const TGoodsStorage& goods, TByteSink& sink);

// An OpenDocument spreadsheet with one sheet, "Товары": the header row bold, quantities as numbers, each
// column wide enough for its longest text. Raises std::runtime_error when the zip or XML library fails.
void WriteOds(const TGoodsStorage& goods, TByteSink& sink);
