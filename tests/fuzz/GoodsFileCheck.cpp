/*
 * Builds a second opinion on what a goods file means and holds the real loader and saver to it.
 * TCheck writes the input into the scratch folder, loads it through TGoods and compares message
 * and goods with what ReadAsTheRulesSay makes of the same bytes. The goods then go through a save,
 * load and save cycle in separate files. After a failed load, one more save goes through the
 * original TTextFile, which must come last because it replaces goods.txt. Faults travel back as
 * text, with an empty string for success.
 */
#include "GoodsFileCheck.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Cp1251.h"
#include "Errors.h"
#include "FileSys.h"
#include "Goods.h"
#include "TextFile.h"
#include "support/FileBytes.h"
#include "support/GoodsTesting.h"
#include "support/ScratchFolder.h"

namespace goods_fuzz {
namespace {

namespace fs = std::filesystem;
using file_bytes::ReadBytes;
using file_bytes::WriteBytes;
using goods_testing::SavedForm;

// ---- the file's rules, read independently of the text file --------------------

struct TExpectedGood {
    std::string Name;
    std::string Country;
    std::int32_t Quantity = 0;
};

// Goods and Message can both be filled: the records before the failing one stay in the list, as
// the loader is expected to keep them.
struct TExpectedLoad {
    std::vector<TExpectedGood> Goods;
    std::string Message;  // code page 1251; "" when the load succeeds
};

// Converted once, at the first call. Messages are compared byte for byte, so the text has to be in
// the same code page as the loader's.
const std::string& EmptyText() {
    static const std::string text = cp1251::FromUtf8("Строка пустая!");
    return text;
}
const std::string& TooLong() {
    static const std::string text = cp1251::FromUtf8("Слишком длинная строка!");
    return text;
}
const std::string& Negative() {
    static const std::string text = cp1251::FromUtf8("Количество не может быть отрицательным!");
    return text;
}
const std::string kInvalidNumber = "Invalid numeric input";

// The cast matters where char is signed: byte 192 would otherwise be negative and pass as blank.
// NUL, tab, CR and LF all count as blank here.
bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The name rule: trimmed, 1 to 32 bytes, first byte upper case, the rest
// lower case, over the four ranges of the code page only.
bool ApplyNameRule(const std::string& text, std::string& name, std::string& message) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && Blank(text[first])) ++first;
    while (last > first && Blank(text[last - 1])) --last;
    if (first == last) return message = EmptyText(), false;
    // The length is taken after trimming, so 32 bytes between any number of blanks still pass and
    // 33 do not.
    if (last - first > 32) return message = TooLong(), false;
    name = text.substr(first, last - first);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned b = static_cast<unsigned char>(name[i]);
        // Upper and lower case lie 32 apart in both ranges: 97 becomes 65 and 224 becomes 192. So
        // "tEA" turns into "Tea", while digits and letters outside the four ranges stay as they
        // are.
        if (i == 0 && ((b >= 97 && b <= 122) || b >= 224)) name[i] = static_cast<char>(b - 32);
        if (i > 0 && ((b >= 65 && b <= 90) || (b >= 192 && b <= 223))) name[i] = static_cast<char>(b + 32);
    }
    return true;
}

// Returns -1 for a byte that is no hexadecimal digit; callers must test for that before using the
// value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The taken bytes of a quantity: a sign, then decimal digits, or a marker
// ($, x, X, 0x, 0X) and at most 8 significant hexadecimal digits.
bool ParseQuantity(std::string_view taken, std::int32_t& value) {
    bool negative = false;
    if (!taken.empty() && (taken[0] == '+' || taken[0] == '-')) {
        negative = taken[0] == '-';
        taken.remove_prefix(1);
    }
    std::string_view hex;
    bool isHex = true;
    // The two-byte markers come first, because a leading 0 alone means decimal: "0x10" is 16,
    // "010" is 10.
    if (taken.starts_with("0x") || taken.starts_with("0X"))
        hex = taken.substr(2);
    else if (taken.starts_with('$') || taken.starts_with('x') || taken.starts_with('X'))
        hex = taken.substr(1);
    else
        isHex = false;

    if (isHex) {
        if (hex.empty()) return false;
        std::uint64_t pattern = 0;
        for (const char c : hex) {
            if (HexDigit(c) < 0) return false;
            pattern = (pattern << 4) | static_cast<std::uint64_t>(HexDigit(c));
            // The test is on the value, not the digit count, so leading zeros are free:
            // "$000000001F" is 31, "$100000000" fails. Stopping here also keeps the shift from
            // running out of 64 bits.
            if (pattern > 0xFFFFFFFFu) return false;  // a ninth significant digit
        }
        std::uint32_t bits = static_cast<std::uint32_t>(pattern);
        // Two's complement negation on unsigned bits, which cannot overflow. "-$1" becomes
        // FFFFFFFF and so -1, while "$FFFFFFFF" without a sign is -1 as well and "-$FFFFFFFF" is
        // 1.
        if (negative) bits = ~bits + 1u;
        value = static_cast<std::int32_t>(bits);
        return true;
    }
    if (taken.empty()) return false;
    std::uint64_t magnitude = 0;
    for (const char c : taken) {
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        // One above the largest positive value is let through for now, since "-2147483648" is
        // valid; the check after the loop refuses it without the minus. Checking at every digit
        // keeps magnitude far from overflow.
        if (magnitude > 2147483648u) return false;
    }
    if (!negative && magnitude > 2147483647u) return false;
    // Negated in 64 bits, because 2147483648 does not fit in 32 bits before the sign is applied.
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

// A reader of the data up to the first byte 26.
class TRulesReader {
public:
    // With no byte 26, find gives npos and substr keeps everything. The reader holds a view, so
    // the bytes must outlive it.
    explicit TRulesReader(std::string_view bytes) : FData(bytes.substr(0, bytes.find('\x1a'))) {}

    bool AtEnd() const { return FAt >= FData.size(); }

    // Up to the next LF, which stays unread; every CR is left out.
    std::string Line() {
        std::string line;
        for (std::size_t i = FAt; i < FData.size() && FData[i] != '\n'; ++i) {
            if (FData[i] != '\r') line += FData[i];
        }
        return line;
    }

    // A last line without LF moves the position to the end, which is what ends the record loop.
    void SkipLine() {
        const std::size_t lf = FData.find('\n', FAt);
        FAt = lf == std::string_view::npos ? FData.size() : lf + 1;
    }

    // The number reader; false for an invalid number.
    bool Number(std::int32_t& value) {
        // At the end of the data this zero is the result, so a missing quantity reads as 0 and is
        // valid. The blanks skipped next include LF, so the number may stand some lines further
        // down.
        value = 0;
        while (!AtEnd() && Blank(FData[FAt])) ++FAt;
        if (AtEnd()) return true;
        // At most 32 bytes are taken; what follows on the line is left for SkipLine to drop.
        const std::size_t from = FAt;
        while (!AtEnd() && !Blank(FData[FAt]) && FAt - from < 32) ++FAt;
        if (ParseQuantity(FData.substr(from, FAt - from), value)) return true;
        value = 0;
        return false;
    }

private:
    std::string_view FData;
    std::size_t FAt = 0;
};

TExpectedLoad ReadAsTheRulesSay(std::string_view bytes) {
    TExpectedLoad load;
    TRulesReader reader(bytes);
    // One turn is one record, and a lone LF is enough to start one: its name is empty, so the load
    // ends with the empty-text message rather than with no goods.
    while (!reader.AtEnd()) {
        const std::string nameLine = reader.Line();
        reader.SkipLine();
        const std::string countryLine = reader.Line();
        reader.SkipLine();
        TExpectedGood good;
        const bool numberValid = reader.Number(good.Quantity);
        reader.SkipLine();
        // The order of these four checks decides which message a record with several faults gives:
        // the number's form, the name, the country, then the sign. All three lines are consumed
        // before the first of them.
        if (!numberValid) return load.Message = kInvalidNumber, load;
        if (!ApplyNameRule(nameLine, good.Name, load.Message)) return load;
        if (!ApplyNameRule(countryLine, good.Country, load.Message)) return load;
        if (good.Quantity < 0) return load.Message = Negative(), load;
        load.Goods.push_back(good);
    }
    return load;
}

// ---- the files --------------------------------------------------------------------

// UTF-8 for the terminal, with control bytes written as \xNN so that none
// is lost (a NUL would end the message).
std::string Printable(std::string_view bytes) {
    // Bytes are converted one at a time, which works because a code page 1251 character is a
    // single byte.
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32) {
            text += cp1251::ToUtf8(std::string_view(&c, 1));
            continue;
        }
        static const char hex[] = "0123456789abcdef";
        text += {'\\', 'x', hex[b >> 4], hex[b & 15]};
    }
    return text;
}

std::string Describe(const TGoods& goods) {
    std::ostringstream text;
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        const TGood& good = goods.Get(i);
        text << "  [" << Printable(good.Name()) << "] [" << Printable(good.Country()) << "] " << good.Quantity()
             << "\n";
    }
    return text.str();
}

std::string Describe(const std::vector<TExpectedGood>& goods) {
    std::ostringstream text;
    for (const TExpectedGood& good : goods) {
        text << "  [" << Printable(good.Name) << "] [" << Printable(good.Country) << "] " << good.Quantity << "\n";
    }
    return text.str();
}

bool SameGoods(const TGoods& goods, const std::vector<TExpectedGood>& expected) {
    // Equal counts are settled first, so the index below stays within expected. TGoods counts from
    // 1 and the vector from 0.
    if (goods.Count() != static_cast<std::int32_t>(expected.size())) return false;
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        const TGood& good = goods.Get(i);
        const TExpectedGood& want = expected[static_cast<std::size_t>(i - 1)];
        if (good.Name() != want.Name || good.Country() != want.Country || good.Quantity() != want.Quantity) {
            return false;
        }
    }
    return true;
}

// Copies the goods into the plain form that SameGoods takes, so one comparison serves both the
// rules' list and another collection.
std::vector<TExpectedGood> GoodsOf(const TGoods& goods) {
    std::vector<TExpectedGood> list;
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        const TGood& good = goods.Get(i);
        list.push_back({std::string(good.Name()), std::string(good.Country()), good.Quantity()});
    }
    return list;
}

// The message of a load, "" when it succeeds.
std::string Load(TGoods& goods, TTextFile& file) {
    try {
        goods.LoadFromFile(file);
    } catch (const Exception& error) {
        // An exception without text gets a placeholder, since an empty string would read as a
        // successful load.
        return error.Message().empty() ? "<empty message>" : error.Message();
    }
    return "";
}

std::string Save(const TGoods& goods, TTextFile& file) {
    try {
        goods.SaveToFile(file);
    } catch (const Exception& error) {
        return "the save failed: " + Printable(error.Message());
    }
    return "";
}

class TCheck {
public:
    // Empties the folder first, so a goods.txt.bak or saved file left by the previous input cannot
    // satisfy or upset this one. The folder must therefore serve one check at a time and hold
    // nothing worth keeping.
    TCheck(std::string_view bytes, const std::string& folder)
        : FBytes(bytes),
          FGoodsPath(folder + "/goods.txt"),
          FSavedPath(folder + "/saved.txt"),
          FAgainPath(folder + "/again.txt") {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove(entry.path(), ignored);
    }

    std::string Run() {
        WriteBytes(FGoodsPath, FBytes);
        TTextFile file;
        file.Assign(FGoodsPath);
        TGoods goods;
        const std::string message = Load(goods, file);
        file.Eof();  // a closed file refuses the read with a code of its own
        if (file.IOResult() != kCodeFileNotOpen) return "the file is still open after the load";

        const TExpectedLoad expected = ReadAsTheRulesSay(FBytes);
        if (message != expected.Message) {
            return "the load gave \"" + Printable(message) + "\", the rules \"" + Printable(expected.Message) + "\"";
        }
        if (!SameGoods(goods, expected.Goods)) {
            return "the load gave the goods\n" + Describe(goods) + "the rules give\n" + Describe(expected.Goods);
        }
        if (!message.empty()) {
            // Records count from 1 and the goods before the failure are kept: with two goods
            // loaded, the failing record is number 3.
            if (goods.LastLoadFailure().Record != goods.Count() + 1) return "the failing record's number is wrong";
        }
        // Runs after failed loads too, on the goods that were kept. It uses its own files, so
        // goods.txt and the state of file are still untouched when KeepsTheBytesAside needs them.
        if (std::string fault = RoundTrip(goods); !fault.empty()) return fault;
        if (!message.empty()) return KeepsTheBytesAside(goods, file);
        return "";
    }

private:
    // Saved, loaded back into a new collection and saved again: the same
    // goods and the same bytes, as the format says.
    std::string RoundTrip(const TGoods& goods) {
        TTextFile saved;
        saved.Assign(FSavedPath);
        if (std::string fault = Save(goods, saved); !fault.empty()) return fault;
        const std::string bytes = ReadBytes(FSavedPath);
        // Compared with a separately built form, since a wrong format that loads back correctly
        // would slip past the comparisons below.
        if (bytes != SavedForm(goods)) return "the save wrote other bytes than the format says";

        TGoods again;
        if (const std::string message = Load(again, saved); !message.empty()) {
            return "the saved file does not load: " + Printable(message);
        }
        if (!SameGoods(again, GoodsOf(goods))) {
            return "the saved goods loaded back as\n" + Describe(again) + "instead of\n" + Describe(goods);
        }
        TTextFile second;
        second.Assign(FAgainPath);
        if (std::string fault = Save(again, second); !fault.empty()) return fault;
        if (ReadBytes(FAgainPath) != bytes) return "saving the loaded goods again gave other bytes";
        return "";
    }

    // After a failed load, the next save through the same file writes the
    // goods it has and keeps the file's bytes under goods.txt.bak.
    std::string KeepsTheBytesAside(const TGoods& goods, TTextFile& file) {
        // This has to be the TTextFile of the failed load, not a new one on the same path, as the
        // test is about a save that follows the failure through it.
        if (std::string fault = Save(goods, file); !fault.empty()) return fault;
        if (ReadBytes(FGoodsPath + ".bak") != FBytes) return "goods.txt.bak does not hold the file's bytes";
        if (ReadBytes(FGoodsPath) != SavedForm(goods)) return "the save after the failed load wrote other bytes";
        return "";
    }

    // A view of the caller's bytes, which have to stay alive until Run returns.
    std::string_view FBytes;
    std::string FGoodsPath;
    std::string FSavedPath;
    std::string FAgainPath;
};

}  // namespace

std::string MakeScratchFolder() {
    const std::string shm = "/dev/shm";
    std::string folder =
        scratch::MakeFolder("zak-fuzz", ::access(shm.c_str(), W_OK) == 0 ? shm : file_bytes::TempRoot());
    // Stops the process at once, so callers need not test for an empty folder name.
    if (folder.empty()) {
        std::perror("mkdtemp");
        std::abort();
    }
    return folder;
}

void RemoveScratchFolder(const std::string& folder) { scratch::RemoveFolder(folder); }

std::string CheckGoodsFile(std::string_view bytes, const std::string& folder) { return TCheck(bytes, folder).Run(); }

}  // namespace goods_fuzz
