// The goods file's format, read and written whole: three lines a good (name, country, quantity
// in decimal), each ending in CR LF, in position order, with nothing before or after.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "GoodsStorage.h"
#include "Utf8Text.h"

class TLineReader;

// Where a read of a register stopped at a record that failed.
struct TLoadFailure {
    std::int32_t Record = 0;     // 1-based number of the failing record; 0 for none
    std::int64_t FirstLine = 0;  // line of the file where it starts
    std::int64_t LastLine = 0;   // last line its reads reached
};

// What a read of a register found besides the goods.
struct TGoodsRead {
    TLoadFailure Failure;
    // Whether the texts read, up to a failed record, look like UTF-8 rather than code page 1251.
    bool Utf8 = false;
};

// Takes a register's bytes block by block; one that cannot take them raises or notes it.
class TByteSink {
public:
    virtual void Put(std::string_view bytes) = 0;

protected:
    ~TByteSink() = default;
};

// A whole register's file that the collection loads and saves, such as the text file (TextFile.h).
class TRegisterFile {
public:
    // Appends the goods of every record; fills read whether it returns or raises.
    virtual void LoadInto(TGoodsStorage& goods, TGoodsRead& read) = 0;
    virtual void SaveFrom(const TGoodsStorage& goods) = 0;

protected:
    ~TRegisterFile() = default;
};

inline constexpr std::size_t kWriteBlockSize = std::size_t{64} << 10;

// The longest record: two texts, the longest quantity and three line ends.
inline constexpr std::size_t kRecordRoom = 2 * kMaxNameLength + 11 + std::size_t{3} * 2;

// Puts the good's record at at, which has room for kRecordRoom bytes; returns its end.
char* FormatRecord(const TGood& good, char* at);

// Writes all goods' records to the sink in blocks of at least kWriteBlockSize bytes but the last.
void WriteGoods(const TGoodsStorage& goods, TByteSink& sink);

// Reads records one after another, into buffers kept from one record to the next.
class TRecordReader {
public:
    // All three lines are read before anything is validated, so an unreadable quantity is reported
    // first. On any failure the good is reset to a new one and the general error is raised.
    void Read(TLineReader& lines, TGood& good);

    // Whether the texts read so far look like UTF-8; a failed record counts once its texts are read.
    bool TextsLookLikeUtf8() const noexcept { return FUtf8.LooksLikeUtf8(); }

private:
    std::string FName;
    std::string FCountry;
    TUtf8Checker FUtf8;
};

// Appends a good for every record up to the end of the data. A failed record is not kept: the
// goods before it stay, read.Failure says where it stopped, and its error is raised.
void ReadGoods(TLineReader& lines, TGoodsStorage& goods, TGoodsRead& read);
