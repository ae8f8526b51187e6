// The text file of the goods file, through the calls the goods make: the
// reading rules, the number reader, the bytes written, the error codes, the
// safe save and the kept copies.
#include "TextFile.h"
#include "Errors.h"
#include "FileSys.h"
#include "Goods.h"
#include "LineReader.h"
#include "support/AsNobody.h"
#include "support/FileBytes.h"
#include "support/GoodsTesting.h"
#include "support/ScratchFolder.h"
#include "support/SysFaults.h"
#include "support/TextFileTesting.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using file_bytes::ReadBytes;
using file_bytes::WriteBytes;
using text_file_testing::IsClosed;
using text_file_testing::ReadLines;
using text_file_testing::SaveText;
using text_file_testing::WriteText;

namespace {

namespace fs = std::filesystem;
using filesys::TSysOverride;
using namespace sys_faults;

// Names the instances of a table after its cases.
struct TCaseName {
    // The test library calls this once for each case when the suite is instantiated. The returned
    // name becomes part of the test's name, so a case's Name may hold only letters, digits and
    // underscores and must be unique in its table.
    template <typename TCase>
    std::string operator()(const ::testing::TestParamInfo<TCase>& test) const {
        return test.param.Name;
    }
};

// The mask 07777 drops the file type and keeps the permission, set-id and sticky bits. When stat
// fails, the zeroed struct makes this return 0, and the failure is recorded with the path while
// the test goes on.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The system call can only report the mask by replacing it, so the mask is set to 0 for a moment
// and put back. It belongs to the whole process: a file created by another thread in between would
// get wider permissions.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Each test works in a fresh folder of its own, with absolute paths.
class TextFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to paths built from
    // a folder that was not made.
    void SetUp() override { ASSERT_TRUE(FScratch.IsValid()); }

    std::string PathOf(const std::string& name) const { return FFolder + "/" + name; }
    std::string Goods() const { return PathOf("goods.txt"); }
    // Tests compare this with complete lists of names, so a temporary or a copy left behind fails
    // them as surely as a lost file does.
    std::vector<std::string> Listing() const { return scratch::NamesIn(FFolder); }

    // Each call uses a new file object, so no pending code and no request for a copy carries over
    // from an earlier save. Tests about such carried state keep their own TTextFile and call
    // SaveText on it.
    int SaveGoods(const std::string& text) {
        TTextFile file;
        file.Assign(Goods());
        return SaveText(file, text);
    }

    // Must stay declared before FFolder, which is initialised from it: members are constructed in
    // the order of declaration.
    scratch::TFolder FScratch{"zak-textfile"};
    const std::string FFolder = FScratch.Path();
};

// ---- reading rules ------------------------------------------------------------

struct TLinesCase {
    const char* Name;
    // A std::string and not a C string, because some cases hold zero bytes; those are built with
    // an explicit length, such as 5 for a, NUL, b, CR, LF.
    std::string Bytes;
    std::vector<std::string> Lines;  // what a reader of lines gets up to the end
};

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

// Lines that fall across the reader's 1 MiB blocks.
const std::size_t kBlock = std::size_t{1} << 20;

// Block cases place a byte exactly: kBlock - 2 blanks put a at kBlock - 2, CR at kBlock - 1 and LF
// at kBlock, the first byte of the second block. Literals are split after \x1a because a following
// c or a would be read as more of the hex escape. With kept length K, a, K - 1 blanks and b must
// give a, K - 2 blanks and b: b takes the last kept place and one blank falls out.
std::vector<TLinesCase> LinesCases() {
    return {
        {"CrLf", "Сахар\r\nБразилия\r\n120\r\n", {"Сахар", "Бразилия", "120"}},
        {"LfOnly", "a\nb\n", {"a", "b"}},
        {"NoLastLineEnd", "a\r\nb", {"a", "b"}},
        {"LoneCrLeftOut", "a\rb\r\nc", {"ab", "c"}},
        {"CrAtEnd", "a\r", {"a"}},
        {"CrCrLf", "a\r\r\nb", {"a", "b"}},
        {"EmptyFile", "", {}},
        {"BlankLines", "\r\n\n\r\n", {"", "", ""}},
        {"Byte26InsideLine",
         "ab\x1a"
         "cd\r\nef\r\n",
         {"ab"}},
        {"Byte26AtStart",
         "\x1a"
         "abc\r\n",
         {}},
        {"Byte26AfterLastLine", "a\r\nb\r\n\x1a\r\nc\r\n", {"a", "b"}},
        {"Byte26AfterCr", "a\r\x1a\n", {"a"}},
        {"NoByteOrderMark",
         "\xEF\xBB\xBF"
         "a\r\n",
         {"\xEF\xBB\xBF"
          "a"}},
        {"NulKept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {"CrLfAcrossBlocks", Repeat(' ', kBlock - 2) + "a\r\ny", {"a", "y"}},
        {"LfStartsBlock", Repeat(' ', kBlock - 1) + "a\ny", {"a", "y"}},
        {"Byte26InSecondBlock",
         Repeat(' ', kBlock + 4) + "w\x1a"
                                   "z",
         {"w"}},
        // A line is read as the name rule needs it: blanks (bytes 0 to 32)
        // at either end are dropped, the text is cut after kLineTextKept
        // bytes, and blanks inside it stay.
        {"BlanksAtBothEndsDropped", std::string(" \t\0a b\x1f \r\n", 10), {"a b"}},
        {"LoneCrInsideBlanks", "a \r b\r\n", {"a  b"}},
        {"TextOfKeptLength", Repeat('x', kLineTextKept) + "\r\n", {Repeat('x', kLineTextKept)}},
        {"LongerTextCut", Repeat('x', kLineTextKept + 1) + "\r\ny", {Repeat('x', kLineTextKept), "y"}},
        {"LongLineAcrossBlocksCut", Repeat('x', 3 * kBlock + 17) + "\r\ny", {Repeat('x', kLineTextKept), "y"}},
        {"BlanksInsideUpToKeptLength",
         "a" + Repeat(' ', kLineTextKept - 2) + "b\r\n",
         {"a" + Repeat(' ', kLineTextKept - 2) + "b"}},
        {"BlanksInsideBeyondKeptLength",
         "a" + Repeat(' ', kLineTextKept - 1) + "b\r\n",
         {"a" + Repeat(' ', kLineTextKept - 2) + "b"}},
        {"TextAfterBlanksAcrossBlocks",
         "a" + Repeat('\0', 2 * kBlock) + "b\r\nc",
         {"a" + std::string(kLineTextKept - 2, '\0') + "b", "c"}},
        {"BlankInsideAtTheCut", Repeat('x', kLineTextKept - 1) + " yz\r\n", {Repeat('x', kLineTextKept - 1) + "z"}},
        {"TrailingBlanksAcrossBlocks", "a" + Repeat('\0', 2 * kBlock) + "\r\nb", {"a", "b"}},
        {"BlanksOnlyAcrossBlocks", Repeat(' ', 2 * kBlock) + "\r\nb", {"", "b"}},
    };
}

// Found by argument-dependent lookup, so it has to stand in the namespace of TLinesCase. Without
// it the test library would print the raw bytes of the struct.
void PrintTo(const TLinesCase& lines, std::ostream* out) { *out << lines.Name; }

// The parameter comes through WithParamInterface because TextFileTest is already a test class;
// TestWithParam would bring in a second Test base.
class TextFileLines : public TextFileTest, public ::testing::WithParamInterface<TLinesCase> {};

TEST_P(TextFileLines, ReadsTheLinesOfTheRules) {
    WriteBytes(Goods(), GetParam().Bytes);
    TTextFile file;
    file.Assign(Goods());
    file.Reset();
    const std::vector<std::string> lines = ReadLines(file);
    EXPECT_EQ(file.IOResult(), 0);
    // Fatal, so that the loop below cannot index past the shorter of the two lists.
    ASSERT_EQ(lines.size(), GetParam().Lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Compared inside EXPECT_TRUE so that a failure names the line's position and does not
        // print its bytes, which may be long runs of blanks or zeros.
        EXPECT_TRUE(lines[i] == GetParam().Lines[i]) << "line " << i + 1 << " differs";
    }
    file.Close();
    EXPECT_EQ(file.IOResult(), 0);
    EXPECT_TRUE(IsClosed(file));
}

INSTANTIATE_TEST_SUITE_P(Rules, TextFileLines, ::testing::ValuesIn(LinesCases()), TCaseName());

// Reading at the end of the data, whether the file ends or a byte 26 ends
// it, gives empty lines and zeros, and never an error.
TEST_F(TextFileTest, ReadingAtTheEndOfTheDataIsNoError) {
    // In the second text a 5 follows the byte 26. A reader that went past that byte would return 5
    // below where 0 is expected.
    for (const std::string& bytes : {std::string("a\r\n"), std::string("a\r\n\x1a"
                                                                       "5\r\n")}) {
        WriteBytes(Goods(), bytes);
        TTextFile file;
        file.Assign(Goods());
        file.Reset();
        std::string line;
        file.ReadLineLn(line);
        EXPECT_TRUE(file.Eof());
        // The old text shows whether the call empties the string at the end of the data or just
        // leaves it alone; the 99 below does the same for the number.
        line = "stale";
        file.ReadLineLn(line);
        EXPECT_EQ(line, "");
        std::int32_t value = 99;
        file.ReadIntLn(value);
        EXPECT_EQ(value, 0);
        EXPECT_TRUE(file.Eof());
        EXPECT_EQ(file.IOResult(), 0);
        file.Close();
    }
}

// The data has six lines: a, b, two blank ones, the 5 and c. In these checks LastLineReached is
// one less than LineNumber after a line end was passed (5 and 6 after the number), and equal to it
// when the data ended first (6 and 6 after c).
TEST_F(TextFileTest, LineNumberCountsTheLineEndsPassed) {
    WriteBytes(Goods(), "a\r\nb\n\n\r\n  5\r\nc");
    TTextFile file;
    file.Assign(Goods());
    file.Reset();
    std::string line;
    EXPECT_EQ(file.LineNumber(), 1);
    file.ReadLineLn(line);
    EXPECT_EQ(file.LineNumber(), 2);
    file.ReadLineLn(line);
    EXPECT_EQ(file.LineNumber(), 3);
    EXPECT_EQ(file.LastLineReached(), 2);
    std::int32_t value = 0;
    file.ReadIntLn(value);  // skips two blank lines
    EXPECT_EQ(value, 5);
    EXPECT_EQ(file.LineNumber(), 6);
    EXPECT_EQ(file.LastLineReached(), 5);
    file.ReadLineLn(line);  // no line end: the end of the data
    EXPECT_EQ(file.LineNumber(), 6);
    EXPECT_EQ(file.LastLineReached(), 6);
    file.Close();
}

// A reopened file starts from the beginning.
TEST_F(TextFileTest, ResetOfAnOpenFileStartsAgain) {
    WriteBytes(Goods(), "a\r\nb\r\n");
    TTextFile file;
    file.Assign(Goods());
    file.Reset();
    std::string line;
    // Moves past the first line, so that the second Reset has a position and a line number to take
    // back.
    file.ReadLineLn(line);
    file.Reset();
    EXPECT_EQ(file.LineNumber(), 1);
    file.ReadLineLn(line);
    EXPECT_EQ(line, "a");
    EXPECT_EQ(file.IOResult(), 0);
    file.Close();
}

// ---- the number reader --------------------------------------------------------

struct TNumberCase {
    const char* Name;
    std::string Bytes;
    // Compared only when Code is 0; the value left behind by a failed read is not checked, and the
    // 0 in those rows is a filler.
    std::int32_t Value;
    int Code;
    std::string Rest;  // what a line read next gives: after a failure, the number's rest
};

// Decimal numbers must fit the signed 32-bit range, while hex ones may fill all 32 bits: $FFFFFFFF
// is -1, and with a minus it is 1. Leading hex zeros do not count towards the eight digits. At
// most 32 bytes are taken as a number: 33 ones fail and leave one 1 for the next line read, while
// 32 zeros and a 5 give 0, and the 5 is skipped with the rest of its line.
std::vector<TNumberCase> NumberCases() {
    const std::string digits33 = Repeat('1', 33);
    return {
        {"SpaceThenDigits", " 12", 12, 0, ""},
        {"Plus", "+5", 5, 0, ""},
        {"LeadingZeros", "007", 7, 0, ""},
        {"Zero", "0", 0, 0, ""},
        {"MinusZero", "-0", 0, 0, ""},
        {"WordAfter", "12 word\r\nnext", 12, 0, "next"},
        {"TabAfter", "12\tword", 12, 0, ""},
        {"CrLfAfter", "12\r\nnext", 12, 0, "next"},
        {"AcrossBlankLines", "\r\n\r\n \t 42\r\n", 42, 0, ""},
        {"ControlBytesSkipped", std::string("\0\x01\x1f 9", 5), 9, 0, ""},
        {"Dollar", "$1F", 31, 0, ""},
        {"ZeroX", "0x1F", 31, 0, ""},
        {"ZeroCapitalX", "0X1f", 31, 0, ""},
        {"X", "x1F", 31, 0, ""},
        {"CapitalX", "X1f", 31, 0, ""},
        {"PlusDollar", "+$1F", 31, 0, ""},
        {"Letters", "12abc", 0, 106, ""},
        {"Fraction", "1.5", 0, 106, ""},
        {"Comma", "12,5", 0, 106, ""},
        {"AboveMaximum", "2147483648", 0, 106, ""},
        {"Maximum", "2147483647", INT32_MAX, 0, ""},
        {"Negative", "-3", -3, 0, ""},
        {"Minimum", "-2147483648", INT32_MIN, 0, ""},
        {"BelowMinimum", "-2147483649", 0, 106, ""},
        {"AllOnes", "$FFFFFFFF", -1, 0, ""},
        {"HighBit", "$80000000", INT32_MIN, 0, ""},
        {"NegatedHex", "-$10", -16, 0, ""},
        {"NegatedAllOnes", "-$FFFFFFFF", 1, 0, ""},
        {"NineHexDigits", "$100000000", 0, 106, ""},
        {"LeadingHexZerosNotCounted", "$0000000001F", 31, 0, ""},
        {"MarkerAlone", "x", 0, 106, ""},
        {"DollarAlone", "$", 0, 106, ""},
        {"ZeroXAlone", "0x", 0, 106, ""},
        {"SignAlone", "+", 0, 106, ""},
        {"MinusAlone", "-", 0, 106, ""},
        {"TwoSigns", "+-1", 0, 106, ""},
        {"TwoMarkers", "0x0x1", 0, 106, ""},
        {"BadHexDigit", "$1G", 0, 106, ""},
        {"DigitThenMarker", "1x", 0, 106, ""},
        {"Word", "abc", 0, 106, ""},
        {"LongRun", digits33, 0, 106, "1"},
        {"ThirtyTwoZerosTaken", Repeat('0', 32) + "5\r\nnext", 0, 0, "next"},
        {"Byte26EndsNumber",
         "12\x1a"
         "34",
         12, 0, ""},
        {"EmptyFile", "", 0, 0, ""},
        {"BlanksOnly", " \r\n\t\r\n", 0, 0, ""},
        {"Byte26First",
         "\x1a"
         "12",
         0, 0, ""},
    };
}

void PrintTo(const TNumberCase& number, std::ostream* out) { *out << number.Name; }

class TextFileNumbers : public TextFileTest, public ::testing::WithParamInterface<TNumberCase> {};

TEST_P(TextFileNumbers, ReadsTheNumberOfTheRules) {
    WriteBytes(Goods(), GetParam().Bytes);
    TTextFile file;
    file.Assign(Goods());
    file.Reset();
    // No row expects 12345, so a successful read that forgot to store its result would be noticed.
    std::int32_t value = 12345;
    file.ReadIntLn(value);
    // IOResult also clears the code. Were the 106 of a failed number still pending, the ReadLineLn
    // below would do nothing and the check of the rest would mean little.
    EXPECT_EQ(file.IOResult(), GetParam().Code);
    if (GetParam().Code == 0) {
        EXPECT_EQ(value, GetParam().Value);
    }
    std::string rest;
    file.ReadLineLn(rest);
    EXPECT_EQ(rest, GetParam().Rest);
    file.Close();
}

INSTANTIATE_TEST_SUITE_P(Rules, TextFileNumbers, ::testing::ValuesIn(NumberCases()), TCaseName());

// ---- writing ---------------------------------------------------------------------

TEST_F(TextFileTest, WritesTheBytesAsGiven) {
    // The tail is byte 26, a zero byte and 0xFF, with the length 3 given because of the zero. The
    // result is compared through ReadBytes, since the line reader would stop at the byte 26.
    const std::string bytes = "Сахар\r\n\r\n-2147483648\r\n" + std::string("\x1a\0\xff", 3);
    EXPECT_EQ(SaveGoods(bytes), 0);
    EXPECT_EQ(ReadBytes(Goods()), bytes);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

TEST_F(TextFileTest, AnEmptySaveLeavesAnEmptyFile) {
    WriteBytes(Goods(), "old\r\n");
    EXPECT_EQ(SaveGoods(""), 0);
    EXPECT_EQ(ReadBytes(Goods()), "");
}

// Many small records, each handed over on its own, all buffered until Close.
TEST_F(TextFileTest, ManySmallRecordsKeepEveryByte) {
    TTextFile file;
    file.Assign(Goods());
    file.Rewrite();
    std::string expected;
    for (int record = 0; record < 200000; ++record) {
        const std::string text = "Товар\r\n" + std::to_string(record) + "\r\n";
        WriteText(file, text);
        expected += text;
    }
    EXPECT_EQ(file.IOResult(), 0);
    EXPECT_EQ(ReadBytes(Goods()), "");  // nothing replaces the file before Close
    file.Close();
    EXPECT_EQ(file.IOResult(), 0);
    // The text is several megabytes long, so the comparison sits inside EXPECT_TRUE: a failure
    // then reports false and does not print both texts.
    EXPECT_TRUE(ReadBytes(Goods()) == expected);
}

// Kept outside the test because CountedWrite is a plain function and has nowhere else to count. A
// test that uses it must set it to 0 first.
std::size_t TemporaryWrites = 0;

// Counts writes to the save's temporary alone and passes every write on to the real call, so the
// file is still written in full while it is watched.
ssize_t CountedWrite(int fd, const void* data, size_t size) {
    if (IsTheTemporary(fd)) ++TemporaryWrites;
    return System().Write(fd, data, size);
}

// A save of goods too large for one write keeps every record whole where one
// write ends and the next begins: names of every length and quantities of
// every width put those seams at every place in a record.
TEST_F(TextFileTest, ASaveOfManyGoodsReadsBackWholeAcrossItsWrites) {
    TGoods goods;
    for (int i = 0; i < 20000; ++i) {
        std::string name = "Товар ";  // 6 bytes in code page 1251, up to 32 with the letters added
        for (int letter = 0; letter < i % 27; ++letter) name += "ж";
        // The product is computed in int before the remainder is taken. The largest, 19999 *
        // 104729 = 2094475271, just fits; with goods numbered beyond 20505 it would overflow.
        goods.Add(goods_testing::MakeGood(name, i % 2 == 0 ? "Китай" : "Перу", (i * 104729) % 1000000007));
    }
    TemporaryWrites = 0;
    {
        // The guard comes before the file, so the file is destroyed while the counted write is
        // still installed. The load after this block runs on a file object of its own.
        TSysOverride guard;
        guard.Calls().Write = &CountedWrite;
        TTextFile file;
        file.Assign(Goods());
        goods.SaveToFile(file);
    }
    ASSERT_GT(TemporaryWrites, 2u) << "the save took one write: no seam between writes was crossed";
    EXPECT_TRUE(ReadBytes(Goods()) == goods_testing::SavedForm(goods));
    TTextFile file;
    file.Assign(Goods());
    TGoods loaded;
    loaded.LoadFromFile(file);
    // Checked fatally first, because the loop asks the loaded register for every position from 1
    // to the count of the saved one.
    ASSERT_EQ(loaded.Count(), goods.Count());
    for (std::int32_t i = 1; i <= goods.Count(); ++i) ASSERT_EQ(loaded.Get(i), goods.Get(i)) << "good " << i;
}

TEST_F(TextFileTest, WrittenFileReadsBack) {
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(SaveText(file, "Чай\r\n2147483647\r\n"), 0);
    file.Reset();
    std::string name;
    std::int32_t quantity = 0;
    file.ReadLineLn(name);
    file.ReadIntLn(quantity);
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.IOResult(), 0);
    EXPECT_EQ(name, "Чай");
    EXPECT_EQ(quantity, 2147483647);
    file.Close();
}

// ---- error codes -------------------------------------------------------------------

TEST_F(TextFileTest, MissingFileIsCode2) {
    TTextFile file;
    file.Assign(Goods());
    file.Reset();
    try {
        CheckIO(file);
        ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 2);
        EXPECT_EQ(error.Message(), "File not found");
    }
    EXPECT_EQ(file.IOResult(), 0);  // the raise took the code
    EXPECT_NO_THROW(CheckIO(file));
    EXPECT_TRUE(IsClosed(file));
}

TEST_F(TextFileTest, MissingFolderOnSaveIsCode3) {
    TTextFile file;
    file.Assign(PathOf("no-such-folder/goods.txt"));
    EXPECT_EQ(SaveText(file, "a\r\n"), 3);
    EXPECT_TRUE(IsClosed(file));
    EXPECT_TRUE(Listing().empty());
}

TEST_F(TextFileTest, FileInPlaceOfAFolderIsCode3) {
    // A plain file stands where the path needs a folder. Loading and saving both report it like a
    // missing folder, and the plain file must keep its content.
    WriteBytes(PathOf("plain"), "x");
    TTextFile file;
    file.Assign(PathOf("plain/goods.txt"));
    file.Reset();
    EXPECT_EQ(file.IOResult(), 3);
    EXPECT_EQ(SaveText(file, "a\r\n"), 3);
    EXPECT_EQ(ReadBytes(PathOf("plain")), "x");
}

TEST_F(TextFileTest, GoodsFileThatIsAFolderIsCode5) {
    ASSERT_EQ(::mkdir(Goods().c_str(), 0755), 0);
    TTextFile file;
    file.Assign(Goods());
    // The system lets a folder be opened for reading and refuses only the read itself, so code 5
    // here means that Reset finds this out before any line is asked for.
    file.Reset();
    EXPECT_EQ(file.IOResult(), 5);
    EXPECT_TRUE(IsClosed(file));
    EXPECT_EQ(SaveText(file, "a\r\n"), 5);
    EXPECT_TRUE(fs::is_directory(Goods()));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

TEST_F(TextFileTest, TooManyOpenFilesIsCode4) {
    WriteBytes(Goods(), "old\r\n");
    TSysOverride guard;
    // Every open fails, both the one for loading and those a save needs, so neither path can reach
    // the old content.
    guard.Calls().Open = [](const char*, int, mode_t) {
        errno = EMFILE;
        return -1;
    };
    TTextFile file;
    file.Assign(Goods());
    file.Reset();
    EXPECT_EQ(file.IOResult(), 4);
    EXPECT_EQ(SaveText(file, "new\r\n"), 4);
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
}

// Runs in a child process: ends with 0 when both opens give code 4.
void OpenWithoutFreeDescriptors(const std::string& path) {
    // With a limit of 0 no new descriptor can be had, while those already open go on working.
    const struct rlimit none = {0, 0};
    ::setrlimit(RLIMIT_NOFILE, &none);
    TTextFile file;
    file.Assign(path);
    file.Reset();
    // Taken before Rewrite, because a pending code would turn Rewrite into a no-op and the second
    // value would only repeat the first.
    const int readCode = file.IOResult();
    file.Rewrite();
    const int saveCode = file.IOResult();
    // _Exit ends the child at once, without destructors or exit handlers, which belong to the test
    // program it was split from. The exit status is all that the parent sees.
    std::_Exit(readCode == 4 && saveCode == 4 ? 0 : 1);
}

// The real limit, in a child process so that this process keeps its own.
TEST_F(TextFileTest, TooManyOpenFilesFromTheSystemIsCode4) {
    WriteBytes(Goods(), "old\r\n");
    // The empty pattern accepts whatever the child prints; only its exit status decides.
    EXPECT_EXIT(OpenWithoutFreeDescriptors(Goods()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

TEST_F(TextFileTest, ReadFailureIsRecorded) {
    WriteBytes(Goods(), "a\r\n");
    TSysOverride guard;
    guard.Calls().Read = [](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    TTextFile file;
    file.Assign(Goods());
    file.Reset();
    std::string line;
    file.ReadLineLn(line);
    // An errno without a code of its own is reported as 1000 plus its value. EIO is 5 on Linux,
    // which makes 1005.
    EXPECT_EQ(file.IOResult(), 1000 + EIO);
    EXPECT_EQ(EInOutError::MessageFor(1000 + EIO), "I/O error " + std::to_string(1000 + EIO));
    file.Close();
}

// While a code waits to be read, operations do nothing.
TEST_F(TextFileTest, PendingCodeStopsFurtherOperations) {
    TTextFile file;
    file.Assign(Goods());
    file.Reset();  // missing: 2
    file.Rewrite();
    WriteText(file, "new");
    file.Close();
    EXPECT_FALSE(fs::exists(Goods()));
    // The first code stays: neither the skipped Rewrite nor the write to a file that is not open
    // replaces the 2. Reading it here is what lets the next save run.
    EXPECT_EQ(file.IOResult(), 2);
    EXPECT_EQ(SaveText(file, "new"), 0);
    EXPECT_EQ(ReadBytes(Goods()), "new");
}

// The three codes tell the cases apart: 103 for a file that is not open, 104 for reading one
// opened for writing, 105 for writing one opened for reading. Each is taken with IOResult before
// the next step, which would otherwise be skipped.
TEST_F(TextFileTest, WrongModeIsRecorded) {
    TTextFile file;
    file.Assign(Goods());
    std::string line;
    file.ReadLineLn(line);
    EXPECT_EQ(file.IOResult(), 103);
    WriteText(file, "x");
    EXPECT_EQ(file.IOResult(), 103);
    file.Rewrite();
    file.ReadLineLn(line);
    EXPECT_EQ(file.IOResult(), 104);
    // The 104 has been taken and no write failed, so this Close puts the empty new file in place,
    // and the Reset below has something to open. With the code still pending, Close would drop the
    // new content.
    file.Close();
    EXPECT_EQ(file.IOResult(), 0);
    file.Reset();
    WriteText(file, "x");
    EXPECT_EQ(file.IOResult(), 105);
    file.Close();
    file.Close();  // closing a closed file is harmless
    EXPECT_EQ(file.IOResult(), 0);
}

// Root is not stopped by permission bits: these run as uid 65534.
TEST_F(TextFileTest, ReadOnlyFileLoadsButRefusesEverySave) {
    if (asnobody::RerunAsNobody()) return;
    WriteBytes(Goods(), "Сахар\r\nБразилия\r\n120\r\n");
    ASSERT_EQ(::chmod(Goods().c_str(), 0444), 0);
    TTextFile file;
    file.Assign(Goods());
    file.Reset();
    std::string name;
    file.ReadLineLn(name);
    EXPECT_EQ(file.IOResult(), 0);
    EXPECT_EQ(name, "Сахар");
    file.Close();
    for (int save = 0; save < 2; ++save) {
        file.PreserveOnNextRewrite();
        // The folder itself is writable, so a rename over the read-only file would succeed. The
        // refusal has to come from Rewrite, which must respect the file's own permission bits.
        file.Rewrite();
        EXPECT_EQ(file.IOResult(), 5);
        EXPECT_TRUE(IsClosed(file));
        WriteText(file, "new");
        file.Close();
        // The result is dropped on purpose: the call clears what the write and the Close left
        // behind, so that the second round starts with no pending code.
        file.IOResult();
    }
    EXPECT_EQ(ReadBytes(Goods()), "Сахар\r\nБразилия\r\n120\r\n");
    EXPECT_EQ(ModeOf(Goods()), 0444u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    // The request to keep a copy outlives the refused saves.
    ASSERT_EQ(::chmod(Goods().c_str(), 0644), 0);
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "Сахар\r\nБразилия\r\n120\r\n");
}

TEST_F(TextFileTest, UnreadableFileIsCode5) {
    if (asnobody::RerunAsNobody()) return;
    WriteBytes(Goods(), "a\r\n");
    ASSERT_EQ(::chmod(Goods().c_str(), 0200), 0);
    TTextFile file;
    file.Assign(Goods());
    file.Reset();
    EXPECT_EQ(file.IOResult(), 5);
    EXPECT_TRUE(IsClosed(file));
}

// A writable file there is rewritten in place, which needs no cache folder.
TEST_F(TextFileTest, UnwritableFolderWithoutACacheFolderIsRewrittenInPlace) {
    if (asnobody::RerunAsNobody()) return;
    WriteBytes(Goods(), "old\r\n");
    ::setenv("XDG_CACHE_HOME", PathOf("cache").c_str(), 1);
    // The cache folder named above would lie inside this one, so from here on neither it nor a
    // temporary beside the file can be created. The mode is put back before the checks.
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    EXPECT_EQ(SaveGoods("new\r\n"), 0);
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// ---- the safe save: injected failures ------------------------------------------------

struct TFailureCase {
    const char* Name;
    // Puts the failing calls into the table of an active override. The cases are lambdas without
    // captures, so they convert to this plain pointer, and what varies between them goes through
    // Setting.
    void (*Install)(filesys::TSysCalls& calls);
    TInjection Setting;
    // 0 means that the save must succeed in spite of the injected error, and the test then expects
    // the new text in place of the old.
    int Code;
};

// A folder that refuses the temporary (EACCES, EROFS) leads to a rewrite in place and code 0, but
// EMFILE says nothing about the folder and gives 4. Running out of space, quota or file size, and
// a write that makes no progress, all give 112; EPERM gives 5; other errors give 1000 plus errno.
// The rename cases replace both rename calls, so the failure is met whichever one the save uses.
std::vector<TFailureCase> FailureCases() {
    const auto openTemporary = [](filesys::TSysCalls& calls) { calls.Open = &OpenTemporary; };
    const auto write = [](filesys::TSysCalls& calls) { calls.Write = &Write; };
    return {
        // A folder that refuses the temporary: the file is rewritten in place.
        {"CreateDenied", openTemporary, {EACCES}, 0},
        {"CreateTooManyFiles", openTemporary, {EMFILE}, 4},
        {"CreateReadOnlyDisk", openTemporary, {EROFS}, 0},
        {"WriteFails", write, {EIO, 0}, 1000 + EIO},
        {"DiskFull", write, {ENOSPC, 0}, 112},
        {"QuotaExceeded", write, {EDQUOT, 0}, 112},
        {"FileTooLarge", write, {EFBIG, 0}, 112},
        {"ShortWriteThenDiskFull", write, {ENOSPC, 3, 1000}, 112},
        {"WriteMakesNoProgress", write, {0, 0}, 112},
        {"LaterBlockFails", write, {EIO, 2}, 1000 + EIO},
        {"FsyncFails", [](auto& calls) { calls.Fsync = &FsyncOfTheFile; }, {EIO}, 1000 + EIO},
        {"CloseFails", [](auto& calls) { calls.Close = &CloseOfTheTemporary; }, {EIO}, 1000 + EIO},
        {"CloseDiskFull", [](auto& calls) { calls.Close = &CloseOfTheTemporary; }, {EDQUOT}, 112},
        {"RenameFails", [](auto& calls) { calls.Rename = calls.RenameExchange = &Rename; }, {EXDEV}, 1000 + EXDEV},
        {"RenameDenied", [](auto& calls) { calls.Rename = calls.RenameExchange = &Rename; }, {EPERM}, 5},
        {"ChmodFails", [](auto& calls) { calls.Fchmod = &Fchmod; }, {EPERM}, 5},
    };
}

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const TFailureCase& failure, std::ostream* out) { *out << failure.Name; }

class TextFileSaveFailure : public TextFileTest, public ::testing::WithParamInterface<TFailureCase> {};

// Large enough to be written in several blocks before Close.
std::string NewContent() {
    std::string text;
    // With UTF-8 literals each record has 13 bytes besides its digits, which makes 390000 + 138890
    // = 528890 bytes in all.
    for (int record = 0; record < 30000; ++record) text += "Товар " + std::to_string(record) + "\r\n";
    return text;
}

TEST_P(TextFileSaveFailure, LeavesTheFileAsItWasAndNoTemporary) {
    const std::string old = "Сахар\r\nБразилия\r\n120\r\n";
    WriteBytes(Goods(), old);
    TTextFile file;
    file.Assign(Goods());
    const std::string text = NewContent();
    {
        // Set before the calls are installed, since the replaced functions read this shared
        // setting. It outlives the block, but has no effect once the guard has gone.
        Injection = GetParam().Setting;
        TSysOverride guard;
        GetParam().Install(guard.Calls());
        file.Rewrite();
        // Hands the text over in pieces of 100 bytes, the last one shorter. Once a write has
        // failed, the remaining calls do nothing because its code is pending, so the first error
        // is the one that Close leaves to be read.
        for (std::size_t at = 0; at < text.size(); at += 100) {
            WriteText(file, std::string_view(text).substr(at, 100));
        }
        file.Close();
        EXPECT_EQ(file.IOResult(), GetParam().Code);
        // A failed save must still end with the file closed, even when the failing call is the
        // close itself.
        EXPECT_TRUE(IsClosed(file));
    }
    EXPECT_TRUE(ReadBytes(Goods()) == (GetParam().Code == 0 ? text : old));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    // The same file object saves again once the calls work.
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
}

INSTANTIATE_TEST_SUITE_P(Injected, TextFileSaveFailure, ::testing::ValuesIn(FailureCases()), TCaseName());

// A write that the system takes in small pieces still writes every byte.
TEST_F(TextFileTest, ShortWritesAreContinued) {
    Injection = {0, -1, 7};
    TSysOverride guard;
    guard.Calls().Write = &Write;
    const std::string text = NewContent();
    EXPECT_EQ(SaveGoods(text), 0);
    EXPECT_TRUE(ReadBytes(Goods()) == text);
}

// After the rename the new content is in place; a failing sync of the
// folder is still reported, since the rename may not survive a crash.
TEST_F(TextFileTest, FolderSyncFailureIsReportedAfterTheRename) {
    WriteBytes(Goods(), "old\r\n");
    Injection = {EIO};
    TSysOverride guard;
    guard.Calls().Fsync = &FsyncOfTheFolder;
    EXPECT_EQ(SaveGoods("new\r\n"), 1000 + EIO);
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// A write error taken away with IOResult still keeps Close from putting the
// spoilt content in place.
TEST_F(TextFileTest, CloseAfterAFailedWriteAbandons) {
    WriteBytes(Goods(), "old\r\n");
    TTextFile file;
    file.Assign(Goods());
    {
        Injection = {ENOSPC, 0};
        TSysOverride guard;
        guard.Calls().Write = &Write;
        file.Rewrite();
        WriteText(file, NewContent());
        EXPECT_EQ(file.IOResult(), 112);
    }
    WriteText(file, "more");
    file.Close();
    // Taking the code did not clear the failure: Close reports the same 112 again, so a caller
    // that checks only after Close still learns that nothing was saved.
    EXPECT_EQ(file.IOResult(), 112);
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// ---- the safe save: what it keeps ---------------------------------------------------

TEST_F(TextFileTest, ImplicitClosesAbandonTheNewContent) {
    WriteBytes(Goods(), "old\r\n");
    {
        TTextFile file;
        file.Assign(Goods());
        file.Rewrite();
        WriteText(file, "new\r\n");
        // The temporary lies beside the goods file under a fixed name. Its presence shows that the
        // new content exists and is truly dropped by the steps below, not merely never written.
        EXPECT_TRUE(fs::exists(Goods() + ".tmp"));
        file.Reset();  // closes the written file first
        std::string line;
        file.ReadLineLn(line);
        EXPECT_EQ(line, "old");
        file.Close();
        file.Rewrite();
        WriteText(file, "newer\r\n");
        file.Rewrite();  // again: the first new content is dropped
        WriteText(file, "newest\r\n");
        // Dropping unfinished content by Reset or by another Rewrite is not an error and leaves no
        // code.
        EXPECT_EQ(file.IOResult(), 0);
    }  // destroyed while open
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

TEST_F(TextFileTest, CloseAfterARecordedErrorAbandons) {
    WriteBytes(Goods(), "old\r\n");
    TTextFile file;
    file.Assign(Goods());
    file.Rewrite();
    WriteText(file, "new\r\n");
    std::string line;
    file.ReadLineLn(line);  // 104: not open for reading
    // The write itself went well, yet any pending code makes Close give up the new content, here
    // one caused by a read in the wrong mode.
    file.Close();
    EXPECT_EQ(file.IOResult(), 104);
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

TEST_F(TextFileTest, SaveKeepsThePermissionBits) {
    WriteBytes(Goods(), "old\r\n");
    // An unusual mode, different from 0600 and from the common default 0644, so that it can hardly
    // come about unless the save copies it from the old file.
    ASSERT_EQ(::chmod(Goods().c_str(), 0604), 0);
    EXPECT_EQ(SaveGoods("new\r\n"), 0);
    EXPECT_EQ(ModeOf(Goods()), 0604u);
}

TEST_F(TextFileTest, NewFileGetsTheUmaskDefault) {
    EXPECT_EQ(SaveGoods("new\r\n"), 0);
    // With a umask of 022, for example, this is 0644: the mode that an ordinary newly created file
    // would have.
    EXPECT_EQ(ModeOf(Goods()), 0666u & ~CurrentUmask());
}

TEST_F(TextFileTest, SaveAsRootKeepsTheOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: to give a file away";
    WriteBytes(Goods(), "old\r\n");
    ASSERT_EQ(::chown(Goods().c_str(), 65534, 65534), 0);
    // The replacement is created by root, so the old owner and group survive only if the save
    // hands the new file over to them.
    EXPECT_EQ(SaveGoods("new\r\n"), 0);
    struct stat info {};
    ASSERT_EQ(::stat(Goods().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

TEST_F(TextFileTest, SaveThroughALinkReplacesItsTarget) {
    ASSERT_EQ(::mkdir(PathOf("data").c_str(), 0755), 0);
    WriteBytes(PathOf("data/real.txt"), "old\r\n");
    // A relative target counts from the folder of the link, not from the current folder, and the
    // save has to resolve it the same way.
    ASSERT_EQ(::symlink("data/real.txt", Goods().c_str()), 0);
    ASSERT_EQ(::symlink("goods.txt", PathOf("again.txt").c_str()), 0);  // a link to the link
    TTextFile file;
    file.Assign(PathOf("again.txt"));
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    // Renaming over the path as given would put a plain file where the link was. Both links
    // staying links shows that the save followed the chain and replaced the file at its end.
    EXPECT_TRUE(fs::is_symlink(Goods()));
    EXPECT_TRUE(fs::is_symlink(PathOf("again.txt")));
    EXPECT_EQ(fs::read_symlink(Goods()), "data/real.txt");
    EXPECT_EQ(ReadBytes(PathOf("data/real.txt")), "new\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"again.txt", "data", "goods.txt"}));
    EXPECT_EQ(fs::directory_iterator(PathOf("data"))->path().filename(), "real.txt");
}

TEST_F(TextFileTest, SaveThroughADanglingLinkCreatesItsTarget) {
    ASSERT_EQ(::symlink("real.txt", Goods().c_str()), 0);
    EXPECT_EQ(SaveGoods("new\r\n"), 0);
    EXPECT_TRUE(fs::is_symlink(Goods()));
    EXPECT_EQ(ReadBytes(PathOf("real.txt")), "new\r\n");
}

TEST_F(TextFileTest, LinkLoopIsRefused) {
    // The link points to itself, so following it never reaches a file. The save must give up with
    // an error and must not replace the link.
    ASSERT_EQ(::symlink("goods.txt", Goods().c_str()), 0);
    EXPECT_EQ(SaveGoods("new\r\n"), 1000 + ELOOP);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

TEST_F(TextFileTest, LeftoverTemporaryIsReplaced) {
    WriteBytes(Goods(), "old\r\n");
    WriteBytes(Goods() + ".tmp", "leftover of a crash");
    EXPECT_EQ(SaveGoods("new\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// Another program that saves the same file meanwhile puts its own
// temporary under the fixed name: that one is neither renamed into place
// nor removed, and the bound file stays as it was.
TEST_F(TextFileTest, TemporaryReplacedByAnotherWriterIsLeftAlone) {
    WriteBytes(Goods(), "old\r\n");
    TTextFile file;
    file.Assign(Goods());
    file.Rewrite();
    WriteText(file, "mine\r\n");
    // Removing the file first gives the name a new inode. Writing over the old temporary in place
    // would have kept it the file's own, and Close could not have told the difference by identity.
    ASSERT_EQ(::unlink((Goods() + ".tmp").c_str()), 0);
    WriteBytes(Goods() + ".tmp", "theirs, half written");
    file.Close();
    EXPECT_EQ(file.IOResult(), 1000 + EBUSY);
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(ReadBytes(Goods() + ".tmp"), "theirs, half written");
}

TEST_F(TextFileTest, EmptyPathIsRefused) {
    TTextFile file;
    file.Assign("");
    file.Reset();
    EXPECT_EQ(file.IOResult(), 2);
    // The same empty path gives 2 when loading, as a missing file does, and 3 when saving, as a
    // missing folder does.
    EXPECT_EQ(SaveText(file, "new\r\n"), 3);
}

// A link planted where the temporary goes is removed, never followed.
TEST_F(TextFileTest, PlantedLinkAtTheTemporaryIsNotFollowed) {
    WriteBytes(Goods(), "old\r\n");
    WriteBytes(PathOf("victim"), "precious");
    ASSERT_EQ(::symlink("victim", (Goods() + ".tmp").c_str()), 0);
    EXPECT_EQ(SaveGoods("new\r\n"), 0);
    EXPECT_EQ(ReadBytes(PathOf("victim")), "precious");
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "victim"}));
}

// Runs in a child process, which may change its folder: ends with 0 when a
// relative save and load work there.
void SaveAndLoadIn(const std::string& folder) {
    // The current folder belongs to the whole process, which is why this needs a child. Status 2
    // tells a failed change of folder apart from a failed save or load, which gives 1.
    if (::chdir(folder.c_str()) != 0) std::_Exit(2);
    TTextFile file;
    file.Assign("goods.txt");
    file.Rewrite();
    WriteText(file, "Чай\r\n");
    file.Close();
    // Taken before Reset, which would do nothing while a code is pending. The later IOResult then
    // covers the reopening, the read and the second Close.
    const int saveCode = file.IOResult();
    file.Reset();
    std::string line;
    file.ReadLineLn(line);
    file.Close();
    std::_Exit(saveCode == 0 && file.IOResult() == 0 && line == "Чай" ? 0 : 1);
}

// A relative path is taken against the current folder at each open.
TEST_F(TextFileTest, RelativePathIsResolvedAtEachOpen) {
    EXPECT_EXIT(SaveAndLoadIn(FFolder), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(Goods()), "Чай\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// ---- the kept copy before a rewrite ---------------------------------------------------

TEST_F(TextFileTest, PreserveKeepsCopiesUnderFreshNames) {
    WriteBytes(Goods(), "first\r\n");
    ASSERT_EQ(::chmod(Goods().c_str(), 0640), 0);
    TTextFile file;
    file.Assign(Goods());

    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "second\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "first\r\n");

    EXPECT_EQ(SaveText(file, "third\r\n"), 0);  // no copy without asking
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "goods.txt.bak"}));

    // Each request serves one save, and the copy holds the content from just before it. The first
    // free name is used: .bak is taken, so third goes to .bak.1; later a foreign .bak.2 is stepped
    // over and fourth goes to .bak.3.
    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "fourth\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "first\r\n");
    EXPECT_EQ(ReadBytes(Goods() + ".bak.1"), "third\r\n");

    WriteBytes(Goods() + ".bak.2", "someone else's");
    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "fifth\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak.2"), "someone else's");
    EXPECT_EQ(ReadBytes(Goods() + ".bak.3"), "fourth\r\n");
    EXPECT_EQ(ReadBytes(Goods()), "fifth\r\n");
    // The 0640 set on the first file has come through every save since, and from the saved file to
    // its copy.
    EXPECT_EQ(ModeOf(Goods() + ".bak.3") & 0777, 0640u);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "goods.txt.bak", "goods.txt.bak.1", "goods.txt.bak.2",
                                                   "goods.txt.bak.3"}));
}

// The copy exists once Rewrite returns, even when the save goes no further.
TEST_F(TextFileTest, PreserveCopiesBeforeAnythingIsWritten) {
    // The copy must be byte for byte and not made through the reading rules, which would stop at
    // the byte 26 after x. The length of more than three blocks also needs the copying to go on
    // past one buffer.
    const std::string old = std::string("x\x1a", 2) + Repeat('y', 3 * kBlock);
    WriteBytes(Goods(), old);
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    file.Rewrite();
    EXPECT_EQ(file.IOResult(), 0);
    EXPECT_TRUE(ReadBytes(Goods() + ".bak") == old);
    // Never closed, so this text is abandoned when the file object is destroyed; the copy was
    // already complete.
    WriteText(file, "new");
}

TEST_F(TextFileTest, PreserveWithoutAFileKeepsNothing) {
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    // By now a file exists. Had the request outlived the first save, this one would leave a .bak
    // and the listing would show two names.
    EXPECT_EQ(SaveText(file, "newer\r\n"), 0);  // the request was used up
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

TEST_F(TextFileTest, FailingCopyFailsTheRewriteAndKeepsTheRequest) {
    WriteBytes(Goods(), "old\r\n");
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    {
        Injection = {ENOSPC, 0};
        TSysOverride guard;
        // The copy is the first thing written, so it meets the full disk before the new content
        // does. The half-made .bak must be removed as well, which the listing below checks.
        guard.Calls().Write = &Write;
        EXPECT_EQ(SaveText(file, "new\r\n"), 112);
    }
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    // The same object saves again without a new request, and the .bak checked next shows that the
    // failed attempt did not use the old one up.
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "old\r\n");
}

TEST_F(TextFileTest, UnreadableFileCannotBePreserved) {
    if (asnobody::RerunAsNobody()) return;
    WriteBytes(Goods(), "old\r\n");
    // The owner may write but not read. The copy needs to read the old content, so the save must
    // stop with 5 and must not replace a file that it could not keep.
    ASSERT_EQ(::chmod(Goods().c_str(), 0200), 0);
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "new\r\n"), 5);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    // Makes the file readable again, both for the check of its content and for the copy that the
    // second save takes.
    ASSERT_EQ(::chmod(Goods().c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);  // the request stayed
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "old\r\n");
}

}  // namespace
