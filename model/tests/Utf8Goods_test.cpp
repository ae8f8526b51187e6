// A goods file that an editor saved as UTF-8 loads when its names are
// short, as wrong letters that the name rule then changes further: the
// first save keeps the file as it was, so that it can still be converted.
// Code page 1251 files, and files that are UTF-8 in part only, are not
// taken for UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "Goods.h"
#include "TextFile.h"
#include "support/FileBytes.h"
#include "support/GoodsTesting.h"
#include "support/ScratchFolder.h"

using file_bytes::ReadBytes;
using file_bytes::WriteBytes;
using goods_testing::Cp;
using goods_testing::MakeGood;

namespace {

struct TUtf8Case {
    const char* Name;
    std::string Bytes;
    bool Utf8;
};

std::ostream& operator<<(std::ostream& out, const TUtf8Case& c) { return out << c.Name; }

class Utf8GoodsFile : public ::testing::TestWithParam<TUtf8Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(FScratch.IsValid());
        FFile.Assign(FPath);
    }

    scratch::TFolder FScratch{"utf8-goods"};
    const std::string FFolder = FScratch.Path();
    const std::string FPath = FFolder + "/goods.txt";
    TTextFile FFile;
    TGoods FGoods;
};

TEST_P(Utf8GoodsFile, LoadsAndKeepsTheOriginalAtTheFirstSaveOnlyWhenUtf8) {
    WriteBytes(FPath, GetParam().Bytes);
    FGoods.LoadFromFile(FFile);
    EXPECT_EQ(FGoods.LoadedUtf8(), GetParam().Utf8);
    EXPECT_EQ(FGoods.Count(), 2);

    FGoods.Add(MakeGood("Мёд", "Австрия", 2));
    FGoods.SaveToFile(FFile);
    EXPECT_EQ(std::filesystem::exists(FPath + ".bak"), GetParam().Utf8);
    if (GetParam().Utf8) {
        EXPECT_EQ(ReadBytes(FPath + ".bak"), GetParam().Bytes);
    }
    FGoods.SaveToFile(FFile);
    EXPECT_FALSE(std::filesystem::exists(FPath + ".bak.1"));
}

// A load that fails tells from the texts it read, the failing record's
// included: UTF-8 names fail for their length in bytes.
TEST(Utf8GoodsFileFailing, TellsUtf8FromTheTextsTheLoadRead) {
    const scratch::TFolder temporary("utf8-goods");
    ASSERT_TRUE(temporary.IsValid());
    const std::string& folder = temporary.Path();
    TTextFile file;
    file.Assign(folder + "/goods.txt");
    for (const auto& [bytes, utf8] :
         {std::pair<std::string, bool>{"Сгущённое молоко цельное\r\nБеларусь\r\n1\r\n", true},
          {"Рис\r\nКитай\r\n-1\r\n", true},
          {"Рис\r\nКитай\r\nмного\r\n", true},
          {Cp("Сгущённое молоко цельное, 1 кг, ГОСТ\r\nБеларусь\r\n1\r\n"), false},
          {"Tea\r\nUsa\r\n-1\r\nРис\r\nКитай\r\n1\r\n", false}}) {
        WriteBytes(folder + "/goods.txt", bytes);
        TGoods goods;
        EXPECT_ANY_THROW(goods.LoadFromFile(file)) << bytes;
        EXPECT_EQ(goods.LoadedUtf8(), utf8) << bytes;
    }
}

const std::string kAsciiRecord = "Tea\r\nUsa\r\n1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, Utf8GoodsFile,
    ::testing::Values(
        TUtf8Case{"ShortCyrillicNamesInUtf8", "Чай\r\nИндия\r\n3\r\nРис\r\nКитай\r\n7\r\n", true},
        TUtf8Case{"Utf8InOneCountryOnly", kAsciiRecord + "Rice\r\nКитай\n7\n", true},
        TUtf8Case{"CodePage1251", Cp("Чай\r\nИндия\r\n3\r\nРис\r\nКитай\r\n7\r\n"), false},
        TUtf8Case{"AsciiOnly", kAsciiRecord + kAsciiRecord, false},
        TUtf8Case{"Utf8NameCodePage1251Country", "Чай\r\n" + Cp("Индия") + "\r\n3\r\n" + kAsciiRecord, false},
        TUtf8Case{"Utf8ThenCodePage1251Record", "Чай\r\nИндия\r\n3\r\n" + Cp("Рис\r\nКитай\r\n7\r\n"), false},
        // A lead byte at a line's end and a continuation byte after it.
        TUtf8Case{"CharacterCutByTheLineEnd", "Чай\xD0\r\n\xB0Usa\r\n3\r\n" + kAsciiRecord, false},
        TUtf8Case{"OverlongForm", "\xC0\xAF\xD0\xB9\r\nUsa\r\n3\r\n" + kAsciiRecord, false},
        TUtf8Case{"Surrogate", "\xED\xA0\x80\xD0\xB9\r\nUsa\r\n3\r\n" + kAsciiRecord, false},
        TUtf8Case{"AboveTheLastCodePoint", "\xF4\x90\x80\x80\r\nUsa\r\n3\r\n" + kAsciiRecord, false}),
    [](const ::testing::TestParamInfo<TUtf8Case>& param) { return std::string(param.param.Name); });

}  // namespace
