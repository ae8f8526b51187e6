// The goods file end to end: SaveToFile and LoadFromFile over real files,
// each test in a fresh folder of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Goods.h"
#include "GoodsFile.h"
#include "LineReader.h"
#include "TextFile.h"
#include "support/AsNobody.h"
#include "support/FileBytes.h"
#include "support/GoodsTesting.h"
#include "support/ScratchFolder.h"
#include "support/TextFileTesting.h"

using goods_testing::Cp;
using goods_testing::MakeGood;
using goods_testing::MessageOf;

using file_bytes::ReadBytes;
using file_bytes::WriteBytes;
using text_file_testing::IsClosed;

namespace {

// Builds one record in the file's own form: three lines, each ended by CR LF, with the texts
// turned into code page 1251. The quantity is text and not a number, so a record may carry one
// that a load must refuse, such as "-3".
std::string Record(const char* name, const char* country, const char* quantity) {
    return Cp(name) + "\r\n" + Cp(country) + "\r\n" + quantity + "\r\n";
}

// The goods as one readable UTF-8 line: "Чай/Индия/3 Кофе/Кения/5 ".
std::string Listing(const TGoods& goods) {
    std::string listing;
    // Goods are numbered from 1 up to and including Count, so an empty collection gives an empty
    // listing.
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        const TGood& good = goods.Get(i);
        // The texts are held in code page 1251. Turned back into UTF-8 they can be compared with
        // the plain literals of the tests, and a mismatch prints legibly.
        listing += cp1251::ToUtf8(good.Name()) + "/" + cp1251::ToUtf8(good.Country()) + "/" +
                   std::to_string(good.Quantity()) + " ";
    }
    return listing;
}

// Gives each test its own folder, a text file assigned to goods.txt in it, and an empty
// collection. The file itself is not created here, so a test that loads without writing first
// meets a missing file.
class GoodsFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a folder
    // that could not be made.
    void SetUp() override {
        ASSERT_TRUE(FScratch.IsValid());
        FFile.Assign(FPath);
    }

    bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // Loads bytes into a new collection; the message of the failure or "".
    std::string Load(const std::string& bytes) {
        // Replaces the whole file but leaves FGoods as it is: goods added before the call stay in
        // front of the loaded ones, and after a failure the records read before it are still there
        // to be checked.
        WriteBytes(FPath, bytes);
        const std::string message = MessageOf([&] { FGoods.LoadFromFile(FFile); });
        return message == "<nothing raised>" ? "" : message;
    }

    // The order of these members matters. They are initialised from top to bottom, and FPath is
    // built from FFolder, which is taken from FScratch.
    scratch::TFolder FScratch{"goods-file"};
    const std::string FFolder = FScratch.Path();
    const std::string FPath = FFolder + "/goods.txt";
    // One file object serves both loads and saves of a test. What a failed load leaves for the
    // next save travels in it and not in the collection, so a save through another TTextFile would
    // not test the keeping of the original.
    TTextFile FFile;
    TGoods FGoods;
};

}  // namespace

TEST_F(GoodsFile, TheExampleFileByteForByte) {
    FGoods.Add(MakeGood("Сахар", "Бразилия", 120));
    FGoods.Add(MakeGood("Чай", "Индия", 0));
    FGoods.SaveToFile(FFile);
    const std::string expected = Cp("Сахар\r\nБразилия\r\n120\r\nЧай\r\nИндия\r\n0\r\n");
    // In code page 1251 each letter takes one byte: 5+2, 8+2 and 3+2 give 22 for the first record,
    // 3+2, 5+2 and 1+2 give 15 for the second, 37 together. UTF-8 text left unconverted would be
    // longer.
    EXPECT_EQ(expected.size(), 37u);
    EXPECT_EQ(ReadBytes(FPath), expected);
    EXPECT_TRUE(IsClosed(FFile));
}

TEST_F(GoodsFile, SavedGoodsLoadBackInTheSameOrder) {
    FGoods.Add(MakeGood("Сахар", "Бразилия", 120));
    FGoods.Add(MakeGood("Ёлка", "ёж", 2147483647));
    FGoods.Add(MakeGood("7 озЁр", "Usa", 0));
    FGoods.Add(MakeGood(std::string(32, 'w'),
                        "\xa0"
                        "x",
                        1));
    FGoods.SaveToFile(FFile);

    TGoods loaded;
    loaded.LoadFromFile(FFile);
    // The comparison is with the collection that was saved, not with the literals above. Its texts
    // were normalised when the goods were made, and passing through the setters again on load must
    // not alter them.
    EXPECT_EQ(Listing(loaded), Listing(FGoods));
    EXPECT_EQ(loaded.Count(), 4);
    EXPECT_TRUE(IsClosed(FFile));
    EXPECT_EQ(loaded.LastLoadFailure().Record, 0);
}

TEST_F(GoodsFile, EmptyFileAndEmptyCollection) {
    EXPECT_EQ(Load(""), "");
    EXPECT_EQ(FGoods.Count(), 0);
    FGoods.SaveToFile(FFile);
    EXPECT_TRUE(Exists(FPath));
    EXPECT_EQ(ReadBytes(FPath), "");
}

TEST_F(GoodsFile, MissingFileThenTheFirstSaveCreatesIt) {
    EXPECT_EQ(MessageOf([&] { FGoods.LoadFromFile(FFile); }), "File not found");
    EXPECT_EQ(FGoods.Count(), 0);
    FGoods.Add(MakeGood("Чай", "Индия", 3));
    FGoods.SaveToFile(FFile);
    EXPECT_EQ(ReadBytes(FPath), Record("Чай", "Индия", "3"));
    EXPECT_FALSE(Exists(FPath + ".bak")) << "nothing was read, so nothing needs keeping";
}

TEST_F(GoodsFile, MissingFileRaisesTheInputOutputError) {
    // The class of the exception is part of the expectation: any other class passes the handler by
    // and fails the test. Code 2 goes with the message "File not found".
    try {
        FGoods.LoadFromFile(FFile);
        FAIL() << "nothing raised";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 2);
    }
}

TEST_F(GoodsFile, LoadAppendsToTheGoodsHeld) {
    FGoods.Add(MakeGood("Рис", "Китай", 1));
    EXPECT_EQ(Load(Record("Чай", "Индия", "3")), "");
    EXPECT_EQ(Listing(FGoods), "Рис/Китай/1 Чай/Индия/3 ");
}

struct TLoadCase {
    const char* Title;
    std::string Bytes;    // the file, code page 1251
    const char* Goods;    // the collection afterwards, as Listing shows it
    const char* Message;  // "" when the load succeeds
};

// GoodsFile is already a gtest Test, so only the parameter interface is added. TestWithParam would
// bring in a second Test base.
class GoodsFileLoads : public GoodsFile, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(GoodsFileLoads, GivesTheGoodsAndTheMessage) {
    EXPECT_EQ(Load(GetParam().Bytes), GetParam().Message);
    // Checked for failing loads too: complete records before the failing one stay in the
    // collection, and the failing one adds nothing.
    EXPECT_EQ(Listing(FGoods), GetParam().Goods);
    EXPECT_TRUE(IsClosed(FFile));
}

const std::string kTea = Record("Чай", "Индия", "3");

// Puts one quantity line into an otherwise valid record, so the outcome depends on that line
// alone. The line goes in as given, without conversion by Cp.
TLoadCase Quantity(const char* title, const char* line, const char* goods, const char* message = "") {
    return TLoadCase{title, Cp("Чай\r\nИндия\r\n") + line + "\r\n", goods, message};
}

// The cases fix the order of work: all three fields are read, then name, country and quantity are
// checked in turn. An empty name with "много" therefore fails as a number, while an empty name
// with -1 fails as an empty text. Blank lines before a quantity are skipped, so with a blank
// quantity the next record's "Чай" is taken for the number and refused; at the end of the file the
// quantity is 0. "$FFFFFFFF" is read as -1 and refused by the setter, whereas 2147483648 does not
// fit and is no number at all.
INSTANTIATE_TEST_SUITE_P(
    Files, GoodsFileLoads,
    ::testing::Values(
        TLoadCase{"NoFinalLineEnd", kTea + Cp("Кофе\r\nКения\r\n5"), "Чай/Индия/3 Кофе/Кения/5 ", ""},
        TLoadCase{"LineFeedsOnly", Cp("Чай\nИндия\n3\nКофе\nКения\n5\n"), "Чай/Индия/3 Кофе/Кения/5 ", ""},
        TLoadCase{"LoneCarriageReturnLeftOut", Cp("Ч\rай\r\nИндия\r\n3\r\n"), "Чай/Индия/3 ", ""},
        TLoadCase{"Byte26AfterTheLastRecord", kTea + "\x1a" + kTea, "Чай/Индия/3 ", ""},
        TLoadCase{"Byte26InsideAName", kTea + Cp("Ко") + "\x1a" + Cp("фе\r\nКения\r\n5\r\n"), "Чай/Индия/3 ",
                  "Строка пустая!"},
        TLoadCase{"BlankLineAfterTheLastRecord", kTea + "\r\n", "Чай/Индия/3 ", "Строка пустая!"},
        TLoadCase{"EndsAfterANameLine", kTea + Cp("Кофе\r\n"), "Чай/Индия/3 ", "Строка пустая!"},
        TLoadCase{"EndsAfterACountryLine", kTea + Cp("Кофе\r\nКения\r\n"), "Чай/Индия/3 Кофе/Кения/0 ", ""},
        TLoadCase{"LastQuantityLineBlank", kTea + Cp("Кофе\r\nКения\r\n  \r\n"), "Чай/Индия/3 Кофе/Кения/0 ", ""},
        TLoadCase{"BlankLinesBeforeTheQuantity", Cp("Чай\r\nИндия\r\n\r\n \t\r\n\r\n42\r\n") + kTea,
                  "Чай/Индия/42 Чай/Индия/3 ", ""},
        TLoadCase{"BlankQuantityBeforeAnotherRecord", Cp("Чай\r\nИндия\r\n\r\n") + kTea, "", "Invalid numeric input"},
        TLoadCase{"NumberReadBeforeTheNameIsChecked", Cp("\r\nИндия\r\nмного\r\n"), "", "Invalid numeric input"},
        TLoadCase{"NormalisedOnLoad", Cp("  сАХАР  \r\n бРАЗИЛИЯ\t\r\n120\r\n"), "Сахар/Бразилия/120 ", ""},
        TLoadCase{"NameOf33Letters", std::string(33, 'a') + Cp("\r\nИндия\r\n3\r\n"), "", "Слишком длинная строка!"},
        TLoadCase{"CountryOf33Letters", Cp("Чай\r\n") + std::string(33, 'a') + "\r\n3\r\n", "",
                  "Слишком длинная строка!"},
        TLoadCase{"NameCheckedBeforeCountry", Cp("\r\n\r\n-1\r\n"), "", "Строка пустая!"},
        Quantity("QuantityAfterASpace", " 12", "Чай/Индия/12 "), Quantity("QuantityWithPlus", "+5", "Чай/Индия/5 "),
        Quantity("QuantityWithZeros", "007", "Чай/Индия/7 "), Quantity("QuantityThenAWord", "12 штук", "Чай/Индия/12 "),
        Quantity("QuantityDollarHex", "$1F", "Чай/Индия/31 "), Quantity("QuantityHex", "0x1F", "Чай/Индия/31 "),
        Quantity("QuantityLargest", "2147483647", "Чай/Индия/2147483647 "),
        Quantity("QuantityWithLetters", "12abc", "", "Invalid numeric input"),
        Quantity("QuantityWithAPoint", "1.5", "", "Invalid numeric input"),
        Quantity("QuantityTooLarge", "2147483648", "", "Invalid numeric input"),
        Quantity("QuantityNegative", "-3", "", "Количество не может быть отрицательным!"),
        Quantity("QuantityHexNegative", "$FFFFFFFF", "", "Количество не может быть отрицательным!")),
    [](const ::testing::TestParamInfo<TLoadCase>& caseInfo) { return std::string(caseInfo.param.Title); });

TEST_F(GoodsFile, NormalisedOnLoadAndSavedNormalised) {
    // The input has bare line feeds and blanks around the texts and the number. The save brings
    // back none of this: it writes CR LF and the normalised fields.
    EXPECT_EQ(Load(Cp("  сАХАР  \nбРАЗИЛИЯ\n 120\n")), "");
    FGoods.SaveToFile(FFile);
    EXPECT_EQ(ReadBytes(FPath), Record("Сахар", "Бразилия", "120"));
}

TEST_F(GoodsFile, FailingThirdOfFiveRecordsKeepsTheFirstTwoAndTellsWhere) {
    const std::string bytes = Record("Чай", "Китай", "5") + Record("Кофе", "Бразилия", "3") +
                              Record("Рис", "Индия", "-3") + Record("Соль", "Индия", "1") +
                              Record("Мёд", "Австрия", "2");
    EXPECT_EQ(Load(bytes), "Количество не может быть отрицательным!");
    EXPECT_EQ(Listing(FGoods), "Чай/Китай/5 Кофе/Бразилия/3 ");
    EXPECT_EQ(FGoods.LastLoadFailure().Record, 3);
    EXPECT_EQ(FGoods.LastLoadFailure().FirstLine, 7);
    EXPECT_EQ(FGoods.LastLoadFailure().LastLine, 9);
    EXPECT_TRUE(IsClosed(FFile));

    // One collection loads twice, first the failing file and then a good one, to show that the
    // second load clears the failure noted by the first.
    TGoods again;
    EXPECT_EQ(MessageOf([&] { again.LoadFromFile(FFile); }), "Количество не может быть отрицательным!");
    WriteBytes(FPath, Record("Чай", "Китай", "5"));
    again.LoadFromFile(FFile);
    EXPECT_EQ(again.LastLoadFailure().Record, 0) << "each load starts afresh";
}

struct TWhereCase {
    const char* Title;
    std::string Bytes;
    TLoadFailure Expected;
};

class GoodsFileFailures : public GoodsFile, public ::testing::WithParamInterface<TWhereCase> {};

TEST_P(GoodsFileFailures, TellTheRecordAndItsLines) {
    // Which message was raised is the concern of the table above; here it is enough that the load
    // failed, since otherwise the place checked below would mean nothing.
    EXPECT_NE(Load(GetParam().Bytes), "");
    const TLoadFailure& failure = FGoods.LastLoadFailure();
    EXPECT_EQ(failure.Record, GetParam().Expected.Record);
    EXPECT_EQ(failure.FirstLine, GetParam().Expected.FirstLine);
    EXPECT_EQ(failure.LastLine, GetParam().Expected.LastLine);
}

INSTANTIATE_TEST_SUITE_P(
    Files, GoodsFileFailures,
    ::testing::Values(TWhereCase{"LastLineWithoutLineEnd", Cp("Чай\r\nИндия\r\n-3"), {1, 1, 3}},
                      TWhereCase{"LastLineWithLineEnd", Cp("Чай\r\nИндия\r\n-3\r\n"), {1, 1, 3}},
                      TWhereCase{"EndsAfterANameLine", kTea + Cp("Кофе\r\n"), {2, 4, 4}},
                      TWhereCase{"BlankLineAfterTheLastRecord", kTea + "\r\n", {2, 4, 4}},
                      TWhereCase{"Byte26InsideAName", kTea + Cp("Ко") + "\x1a" + kTea, {2, 4, 4}},
                      TWhereCase{"QuantityAfterBlankLines", Cp("Чай\r\nИндия\r\n\r\n\r\n-3\r\n"), {1, 1, 5}},
                      TWhereCase{"NextNameTakenForTheQuantity", Cp("Чай\r\nИндия\r\n\r\n") + kTea, {1, 1, 4}}),
    [](const ::testing::TestParamInfo<TWhereCase>& caseInfo) { return std::string(caseInfo.param.Title); });

TEST_F(GoodsFile, FailureOutsideAnyRecordNamesNone) {
    EXPECT_EQ(MessageOf([&] { FGoods.LoadFromFile(FFile); }), "File not found");
    // Record 0 is also what a successful load leaves, so it tells only that there is no record to
    // point to; the exception is what shows the failure.
    EXPECT_EQ(FGoods.LastLoadFailure().Record, 0);
}

// The collection lacks the records from the failing one onward; the save
// that follows must not be the only copy of the file that was there.
TEST_F(GoodsFile, SaveAfterAFailedLoadKeepsTheOriginalBytesAside) {
    const std::string original = Record("Чай", "Китай", "5") + Record("Кофе", "Бразилия", "3") +
                                 Cp("Рис\r\nИндия\r\n12abc\r\n") + Record("Соль", "Индия", "1");
    EXPECT_EQ(Load(original), "Invalid numeric input");
    FGoods.Add(MakeGood("Мёд", "Австрия", 2));
    FGoods.SaveToFile(FFile);
    // The copy holds the whole file, including the fourth record, "Соль", which is valid but came
    // after the failure and so never reached the collection.
    EXPECT_EQ(ReadBytes(FPath + ".bak"), original);
    EXPECT_EQ(ReadBytes(FPath),
              Record("Чай", "Китай", "5") + Record("Кофе", "Бразилия", "3") + Record("Мёд", "Австрия", "2"));

    // Only the first save keeps a copy.
    FGoods.SaveToFile(FFile);
    EXPECT_FALSE(Exists(FPath + ".bak.1"));
}

TEST_F(GoodsFile, SaveAfterASuccessfulLoadKeepsNoCopy) {
    EXPECT_EQ(Load(kTea), "");
    FGoods.SaveToFile(FFile);
    EXPECT_FALSE(Exists(FPath + ".bak"));
    EXPECT_EQ(ReadBytes(FPath), kTea);
}

TEST_F(GoodsFile, SaveNeverChangesTheCollection) {
    FGoods.Add(MakeGood("Чай", "Индия", 3));
    FGoods.Add(MakeGood("Рис", "Китай", 1));
    FGoods.SaveToFile(FFile);
    FGoods.SaveToFile(FFile);
    EXPECT_EQ(Listing(FGoods), "Чай/Индия/3 Рис/Китай/1 ");
    // Each record stands in the file once: the second save replaced what the first had written and
    // did not append to it.
    EXPECT_EQ(ReadBytes(FPath), kTea + Record("Рис", "Китай", "1"));
}

TEST_F(GoodsFile, GoodNeverSetIsWrittenAsEmptyLinesThatDoNotReadBack) {
    // A collection made with a size holds a good that has passed through no setter. Its empty
    // texts can be written, but on load the name's setter refuses them.
    TGoods fresh(1);
    fresh.SaveToFile(FFile);
    EXPECT_EQ(ReadBytes(FPath), "\r\n\r\n0\r\n");
    EXPECT_EQ(MessageOf([&] { FGoods.LoadFromFile(FFile); }), "Строка пустая!");
}

TEST_F(GoodsFile, FailingReadEmptiesTheGood) {
    WriteBytes(FPath, Cp("Чай\r\nИндия\r\n-3\r\n"));
    auto good = MakeGood("Рис", "Китай", 7);
    int code = 0;
    TLineReader lines(code);
    lines.Open(::open(FPath.c_str(), O_RDONLY | O_CLOEXEC), 0);
    // Handlers are tried in order, so an input/output error ends in the first one and never gets
    // as far as the comparison of the message.
    try {
        TRecordReader().Read(lines, good);
        FAIL() << "nothing raised";
    } catch (const EInOutError&) {
        FAIL() << "the record's failure must be the general error";
    } catch (const Exception& error) {
        EXPECT_EQ(cp1251::ToUtf8(error.Message()), "Количество не может быть отрицательным!");
    }
    // The name and country in the file are valid and only the quantity is refused, yet nothing of
    // them remains, nor anything of the good's former values "Рис", "Китай" and 7.
    EXPECT_EQ(good.Name(), "");
    EXPECT_EQ(good.Country(), "");
    EXPECT_EQ(good.Quantity(), 0);
}

TEST_F(GoodsFile, ReadOnlyFileLoadsButIsNeverSaved) {
    // Permission bits do not hold back root, under whom the save below could succeed. When the
    // rerun has taken over the test, there is nothing left to do here.
    if (asnobody::RerunAsNobody()) return;
    WriteBytes(FPath, kTea);
    ASSERT_EQ(::chmod(FPath.c_str(), 0444), 0);
    FGoods.LoadFromFile(FFile);
    EXPECT_EQ(Listing(FGoods), "Чай/Индия/3 ");
    FGoods.Add(MakeGood("Рис", "Китай", 1));
    EXPECT_EQ(MessageOf([&] { FGoods.SaveToFile(FFile); }), "File access denied");
    // The second attempt must fail like the first: a refused save may not clear the way for the
    // next one.
    EXPECT_EQ(MessageOf([&] { FGoods.SaveToFile(FFile); }), "File access denied");
    EXPECT_EQ(ReadBytes(FPath), kTea);
    EXPECT_EQ(FGoods.Count(), 2);
}

// A register that could not be read must not be replaced by the goods
// entered afterwards.
TEST_F(GoodsFile, FileThatCannotBeReadIsNeverOverwritten) {
    if (asnobody::RerunAsNobody()) return;
    WriteBytes(FPath, kTea);
    // Mode 0200 lets the owner write but not read, so the bits alone would not forbid writing. The
    // save is still expected to fail, because the goods in the file were never loaded.
    ASSERT_EQ(::chmod(FPath.c_str(), 0200), 0);
    EXPECT_EQ(MessageOf([&] { FGoods.LoadFromFile(FFile); }), "File access denied");
    EXPECT_EQ(FGoods.Count(), 0);
    FGoods.Add(MakeGood("Рис", "Китай", 1));
    EXPECT_EQ(MessageOf([&] { FGoods.SaveToFile(FFile); }), "File access denied");
    // Reading is allowed again only so that the test itself can compare the bytes.
    ASSERT_EQ(::chmod(FPath.c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(FPath), kTea);
    EXPECT_FALSE(Exists(FPath + ".bak"));
}

TEST_F(GoodsFile, SaveIntoAMissingFolderFailsAndChangesNothing) {
    FGoods.Add(MakeGood("Чай", "Индия", 3));
    // Replaces the path assigned in SetUp. A missing folder gives a message other than that of a
    // missing file, and the save does not create the folder.
    FFile.Assign(FFolder + "/absent/goods.txt");
    EXPECT_EQ(MessageOf([&] { FGoods.SaveToFile(FFile); }), "Invalid filename");
    EXPECT_EQ(Listing(FGoods), "Чай/Индия/3 ");
    EXPECT_FALSE(Exists(FFolder + "/absent"));
}
