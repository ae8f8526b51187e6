// The records of the goods file: three lines a good, its name, its country
// and its quantity in decimal, each line ending in CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Good.h"
#include "Utf8Text.h"

class TGoods;
class TTextFile;

// The longest record: two texts, the longest quantity and three line ends.
inline constexpr std::size_t kRecordRoom = 2 * kMaxNameLength + 11 + std::size_t{3} * 2;

// Puts the good's record at at, which has room for kRecordRoom bytes, and
// returns its end.
char* FormatRecord(const TGood& good, char* at);

// Puts the records of the goods from position next on at at, while fewer
// than room bytes are filled, so that at needs room + kRecordRoom bytes;
// moves next past them and returns their end.
char* FormatRecords(const TGoods& goods, std::int32_t& next, char* at, std::size_t room);

// Reads the records of a goods file one after another, into buffers kept
// from one record to the next.
class TRecordReader {
public:
    // All three lines are read before anything is validated, so a record
    // whose quantity cannot be read reports that first. Whatever fails, the
    // good goes back to the state of a new one and the caller gets the
    // general error.
    void Read(TTextFile& file, TGood& good);

    // Whether the names and countries read so far, as in the file, are
    // UTF-8; a record that fails counts once its texts are read.
    bool TextsLookLikeUtf8() const noexcept { return FUtf8.LooksLikeUtf8(); }

private:
    std::string FName;
    std::string FCountry;
    TUtf8Checker FUtf8;
};
