// Tests of zakromnik-check, run as a separate process on goods files made
// in a fresh temporary folder of each test.

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Cp1251.h"
#include "Goods.h"
#include "TextFile.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/HotJournal.h"
#include "support/RunnableByAnyone.h"
#include "support/ScratchFolder.h"
#include "support/TestNames.h"

using file_bytes::ReadBytes;
using file_bytes::WriteBytes;

namespace {

// The literals in this source are UTF-8, while the goods file holds one byte per letter in code
// page 1251. "Чай" is 6 bytes here and 3 after the conversion, so expected bytes and lengths must
// come through this call.
std::string Cp(const std::string& utf8) { return cp1251::FromUtf8(utf8); }

// Every entry of a folder with its content: what the tool must leave alone.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // A map keeps the names in order, so two snapshots compare equal whatever order readdir gives
    // the entries in.
    std::map<std::string, std::string> entries;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    // A folder that cannot be opened gives the same empty map as a folder with no entries.
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // Only the two links of the folder itself are skipped. Other names that begin with a dot
        // count, so a hidden file left beside the input changes the snapshot.
        if (name == "." || name == "..") continue;
        entries[name] = ReadBytes(folder + "/" + name);
    }
    return entries;
}

// What one run of the tool left behind. Status stays -1 when the process could not be started,
// which matches none of the statuses that the tests expect (0, 1 or 2).
struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// A record of the goods file as the register writes it.
std::string Record(const std::string& nameUtf8, const std::string& countryUtf8, const std::string& quantity) {
    // The quantity is not converted, as digits are the same bytes in both encodings. One record is
    // always three lines, and the line numbers expected in the failure messages rest on that.
    return Cp(nameUtf8) + "\r\n" + Cp(countryUtf8) + "\r\n" + quantity + "\r\n";
}

// The same record as --utf8 writes it.
std::string Utf8Record(const std::string& nameUtf8, const std::string& countryUtf8, const std::string& quantity) {
    return nameUtf8 + "\r\n" + countryUtf8 + "\r\n" + quantity + "\r\n";
}

// GoogleTest makes a new object of this class for each test, so no test sees the files of another.
// A test puts its input in FFolder, starts the tool through Run or RunOn, and compares the status
// and both streams that come back in TRun.
class CheckTool : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here keeps the test body from running, so the tests may rely on both
        // folders being there.
        ASSERT_TRUE(FRoot.IsValid());
        ASSERT_EQ(::mkdir(FFolder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(FScratch.c_str(), 0755), 0);
    }

    std::string InputPath(const std::string& name = "goods.txt") const { return FFolder + "/" + name; }

    // Runs the tool with the arguments; stdout and stderr go to files in the
    // scratch folder. With asNobody, it runs without root's privileges;
    // shellLimits (such as "ulimit -f 8") are set by a shell that then
    // becomes the tool.
    TRun Run(const std::vector<std::string>& arguments, bool asNobody = false, const std::string& stdoutPath = "",
             const std::string& shellLimits = "") {
        // The command is built from the outside in: setpriv, then the shell, then the tool, then
        // its arguments. Each wrapper replaces itself with the next program, so the order must
        // stay: privileges are dropped first, limits are set next, and the tool inherits both.
        std::vector<std::string> command;
        // A test run by an ordinary user has no root privileges to drop, so setpriv is left out
        // and asNobody changes nothing.
        if (asNobody && ::geteuid() == 0) {
            command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        }
        if (!shellLimits.empty()) {
            // After "sh -c script", the first word becomes $0 and the rest become "$@". The tool's
            // path, pushed next, is thus $0. The quotes keep arguments with spaces or an empty
            // argument whole, and exec puts the tool in the shell's place, so the status waited
            // for is the tool's own.
            command.insert(command.end(), {"/bin/sh", "-c", shellLimits + " && exec \"$0\" \"$@\""});
        }
        command.push_back(asNobody && ::geteuid() == 0 ? runnable::RunnableByAnyone(ZAK_CHECK_PATH) : ZAK_CHECK_PATH);
        command.insert(command.end(), arguments.begin(), arguments.end());
        const std::string outPath = stdoutPath.empty() ? FScratch + "/stdout" : stdoutPath;
        const std::string errPath = FScratch + "/stderr";

        TRun run;
        // The tool's working folder is FFolder. Tests rely on this when they pass relative names
        // such as "goods.txt", "-goods.txt" or "../scratch/out.ods".
        child_process::TChild child(
            child_process::TCommand(command).OutputTo(outPath).ErrorsTo(errPath).InFolder(FFolder));
        if (!child.Started()) {
            // The fatal ASSERT macros need a function that returns void. This one returns a TRun,
            // so it records the failure and returns with Status still -1.
            ADD_FAILURE() << "cannot start " << command.front();
            return run;
        }
        run.Status = child.Wait();
        // A path given by the caller is not read back, and Out stays empty. For /dev/full this
        // matters: reading it gives zero bytes without end.
        if (stdoutPath.empty()) run.Out = ReadBytes(outPath);
        run.Err = ReadBytes(errPath);
        return run;
    }

    // Runs the tool on a file holding the given bytes, and checks that the
    // file and its folder are exactly as they were.
    TRun RunOn(const std::string& bytes, std::vector<std::string> options = {}) {
        WriteBytes(InputPath(), bytes);
        // Taken after the input is written and before the tool starts, so any difference later is
        // the tool's doing. It covers new, removed and changed files alike.
        const auto before = Snapshot(FFolder);
        options.push_back(InputPath());
        TRun run = Run(options);
        EXPECT_EQ(Snapshot(FFolder), before) << "the tool changed its input folder";
        return run;
    }

    // The bytes that the model's SaveToFile writes for the goods.
    std::string SavedBytes(const TGoods& goods) {
        TTextFile file;
        file.Assign(FScratch + "/saved.txt");
        goods.SaveToFile(file);
        return ReadBytes(FScratch + "/saved.txt");
    }

    scratch::TFolder FRoot{"zakromnik-check-test", 0755};  // reachable by an unprivileged user
    // The tool's folder is kept apart from the one where expected bytes are
    // saved, so that nothing else ever appears beside its input.
    const std::string FFolder = FRoot.Path() + "/input";
    // Both paths are built from FRoot.Path(), so FRoot must stay declared above them: members are
    // initialised in the order of their declaration.
    const std::string FScratch = FRoot.Path() + "/scratch";
};

TGood MakeGood(const std::string& name, const std::string& country, std::int32_t quantity) {
    TGood good;
    good.SetName(name);
    good.SetCountry(country);
    good.SetQuantity(quantity);
    return good;
}

// A register with many countries and quantities of every length.
void FillVaried(TGoods& goods, int count) {
    // Picked to try the order by bytes. "Usa" is ASCII and goes before all Cyrillic. "Ё" is byte
    // A8 in code page 1251, below "А" at C0, so "Ёмен" goes before the other Cyrillic names.
    // "Гвинея" is the beginning of "Гвинея-бисау" and stands after it in this list.
    const std::vector<std::string> countries = {Cp("Китай"),        Cp("Индия"),  "Usa",         Cp("Ёмен"),
                                                Cp("Гвинея-бисау"), Cp("Гвинея"), Cp("Бразилия")};
    // From one digit up to ten, the last being the largest 32-bit signed value.
    const std::vector<std::int32_t> quantities = {0, 7, 10, 999, 1000000, 2147483647};
    for (int i = 0; i < count; ++i) {
        const std::string name = Cp("товар ") + std::to_string(i);
        const auto index = static_cast<std::size_t>(i);
        // A step of 5 through 7 countries visits them all, as the two share no factor: goods 0, 1
        // and 2 take countries 0, 5 and 3. A step of 7 through 6 quantities moves on by one each
        // time. Pairs repeat only after 42 goods, and with 300 goods each country comes at least
        // 42 times, so a sort has many ties. The number in the name tells tied goods apart.
        goods.Add(
            MakeGood(name, countries[(index * 5) % countries.size()], quantities[(index * 7) % quantities.size()]));
    }
}

TEST_F(CheckTool, WritesTheBytesThatSaveToFileWrites) {
    TGoods goods;
    FillVaried(goods, 300);
    const std::string saved = SavedBytes(goods);

    const TRun run = RunOn(saved);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, saved);
    EXPECT_EQ(run.Err, "");
}

TEST_F(CheckTool, SortedOutputIsWhatSaveToFileWritesAfterTheSort) {
    TGoods goods;
    FillVaried(goods, 300);
    const std::string unsorted = SavedBytes(goods);
    goods.SortByCountry();
    const std::string sorted = SavedBytes(goods);
    // Guards the test itself: had the goods been in order already, a tool that ignored --sort
    // would pass.
    ASSERT_NE(sorted, unsorted);

    const TRun run = RunOn(unsorted, {"--sort"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, sorted);
}

// The header row of --csv: the captions of the window's grid.
const std::string kCsvHeader = "Наименование,Страна-импортёр,Количество\r\n";

// Files that load whole, with the exact output expected.
struct TLoadCase {
    // Becomes the last part of the test's name, so it must be unique in its suite and made of
    // letters and digits only.
    const char* Title;
    std::string Input;
    std::vector<std::string> Options;
    std::string Output;
};

// GoogleTest finds this overload by the type of its argument and uses it to show the parameter.
// Without it the report would hold a dump of the object's raw bytes.
void PrintTo(const TLoadCase& loadCase, std::ostream* out) { *out << loadCase.Title; }

class CheckToolLoads : public CheckTool, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(CheckToolLoads, WritesTheNormalisedGoods) {
    const TRun run = RunOn(GetParam().Input, GetParam().Options);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, GetParam().Output);
    // Standard error must be empty, so these cases must not include input that draws a message,
    // even one that leaves the status at 0.
    EXPECT_EQ(run.Err, "");
}

// Loading trims outer blanks, makes the first letter capital and the rest small, and takes either
// line end or none on the last line. "007" gives 7, "$1F" is hexadecimal for 31, and "+5 штук"
// gives 5, as the text after the space is dropped. In the sorted case the two goods of "Китай"
// come out as Б, А, against their order in the input. Byte 98 has no letter in code page 1251 and
// is expected as U+0098. In CSV a field with a comma or a quote is quoted and its quotes doubled,
// so a lone quote becomes four.
INSTANTIATE_TEST_SUITE_P(
    Files, CheckToolLoads,
    ::testing::Values(
        TLoadCase{"Empty", "", {}, ""}, TLoadCase{"EmptySorted", "", {"--sort"}, ""},
        TLoadCase{"NormalisedOnLoad",
                  Cp("  сАХАР  \nбРАЗИЛИЯ\n 120\nчай\r\nиндия\r\n007"),
                  {},
                  Record("Сахар", "Бразилия", "120") + Record("Чай", "Индия", "7")},
        TLoadCase{"QuantityForms",
                  Cp("Чай\nИндия\n$1F\nКофе\nКения\n+5 штук\n"),
                  {},
                  Record("Чай", "Индия", "31") + Record("Кофе", "Кения", "5")},
        TLoadCase{"SortedByCountryBytes",
                  Cp("А\nКитай\n1\nБ\nКитай\n2\nВ\nИндия\n3\nГ\nАвстрия\n4\nД\nUsa\n5\n"),
                  {"--sort"},
                  Record("Д", "Usa", "5") + Record("Г", "Австрия", "4") + Record("В", "Индия", "3") +
                      Record("Б", "Китай", "2") + Record("А", "Китай", "1")},
        TLoadCase{"Utf8Output",
                  Cp("  сАХАР  \nбРАЗИЛИЯ\n 120\nЁж\r\nUsa\r\n7"),
                  {"--utf8"},
                  Utf8Record("Сахар", "Бразилия", "120") + Utf8Record("Ёж", "Usa", "7")},
        TLoadCase{"Utf8OutputSorted",
                  Cp("А\nКитай\n1\nБ\nИндия\n2\n"),
                  {"--sort", "--utf8"},
                  Utf8Record("Б", "Индия", "2") + Utf8Record("А", "Китай", "1")},
        TLoadCase{"Utf8OutputOfEveryByteOfTheCodePage",
                  "\x80\x98\xA0\xA8\xB9\xFF\r\nUsa\r\n1\r\n",
                  {"--utf8"},
                  Utf8Record("\u0402\u0098\u00A0\u0401\u2116\u044F", "Usa", "1")},
        TLoadCase{"CsvQuotedWhereNeeded",
                  Cp("Чай, \"лучший\"\r\nИндия\r\n3\r\n\"\r\nUsa\r\n0\r\n"),
                  {"--csv"},
                  kCsvHeader + "\"Чай, \"\"лучший\"\"\",Индия,3\r\n\"\"\"\",Usa,0\r\n"},
        TLoadCase{"CsvSorted",
                  Cp("А\nКитай\n1\nБ\nИндия\n2147483647\n"),
                  {"--csv", "--sort"},
                  kCsvHeader + "Б,Индия,2147483647\r\nА,Китай,1\r\n"},
        TLoadCase{"CsvOfNoGoods", "", {"--csv"}, kCsvHeader},
        TLoadCase{"Byte26EndsTheFile", Cp("Чай\r\nИндия\r\n3\r\n") + "\x1a\x1a", {}, Record("Чай", "Индия", "3")}),
    [](const ::testing::TestParamInfo<TLoadCase>& caseInfo) { return std::string(caseInfo.param.Title); });

// Files in which the third of five records breaks the rules: the output
// holds the first two goods, unsorted even with --sort.
struct TFailureCase {
    const char* Title;
    std::string ThirdRecord;
    std::vector<std::string> Options;
    std::string Message;  // UTF-8, as stderr shows it
    std::string Where;
};

void PrintTo(const TFailureCase& failureCase, std::ostream* out) { *out << failureCase.Title; }

class CheckToolFails : public CheckTool, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(CheckToolFails, WritesTheGoodsBeforeTheFailureAndSaysWhere) {
    // "Китай" stands before "Бразилия", against the byte order of countries, so a sort of these
    // two would show in the output.
    const std::string firstTwo = Record("Чай", "Китай", "5") + Record("Кофе", "Бразилия", "3");
    // Sound records after the broken one. None of them may appear in the output: the load stops at
    // the failure and does not skip over it.
    const std::string lastTwo = Record("Соль", "Индия", "1") + Record("Мёд", "Австрия", "2");

    const TRun run = RunOn(firstTwo + GetParam().ThirdRecord + lastTwo, GetParam().Options);
    // The tool's statuses: 0 for a whole load, 1 for a load that ended part way, 2 for trouble
    // with the arguments, the file or the output.
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, firstTwo);
    EXPECT_EQ(run.Err, GetParam().Message + "\n" + GetParam().Where + "\n");
}

const std::string kRecordThreeOnLines7To9 =
    "Record 3 failed; it starts on line 7 of the file and was read on lines 7 to 9.";

// Names may take up to 32 bytes, so 33 letters x are one too many. Three spaces count as an empty
// country once trimmed. "12abc" is refused although "+5 штук" loads: what follows the digits
// directly is part of the number, what follows a space is not.
INSTANTIATE_TEST_SUITE_P(
    ThirdOfFive, CheckToolFails,
    ::testing::Values(TFailureCase{"NameTooLong",
                                   Cp(std::string(33, 'x') + "\r\nИндия\r\n4\r\n"),
                                   {},
                                   "Слишком длинная строка!",
                                   kRecordThreeOnLines7To9},
                      TFailureCase{"NameTooLongSorted",
                                   Cp(std::string(33, 'x') + "\r\nИндия\r\n4\r\n"),
                                   {"--sort"},
                                   "Слишком длинная строка!",
                                   kRecordThreeOnLines7To9},
                      TFailureCase{
                          "BlankCountry", Cp("Рис\r\n   \r\n4\r\n"), {}, "Строка пустая!", kRecordThreeOnLines7To9},
                      TFailureCase{"NegativeQuantity",
                                   Cp("Рис\r\nИндия\r\n-3\r\n"),
                                   {},
                                   "Количество не может быть отрицательным!",
                                   kRecordThreeOnLines7To9},
                      TFailureCase{"QuantityNotANumber",
                                   Cp("Рис\r\nИндия\r\n12abc\r\n"),
                                   {},
                                   "Invalid numeric input",
                                   kRecordThreeOnLines7To9}),
    [](const ::testing::TestParamInfo<TFailureCase>& caseInfo) { return std::string(caseInfo.param.Title); });

// A file that goes on after a byte 26 loads in part, as in the window: the
// goods before it go out, standard error says what was ignored, status 1.
struct TIgnoredRestCase {
    const char* Title;
    std::string Bytes;
    std::string Output;
    // Kept as text because the test only joins it into the expected message.
    std::string Line;  // where the byte 26 stands
};

void PrintTo(const TIgnoredRestCase& restCase, std::ostream* out) { *out << restCase.Title; }

class CheckToolIgnoresTheRest : public CheckTool, public ::testing::WithParamInterface<TIgnoredRestCase> {};

TEST_P(CheckToolIgnoresTheRest, WritesTheGoodsBeforeTheByte26AndSaysSo) {
    // Every case asks for --sort, yet the expected goods are unsorted: a load that ends early is
    // not sorted.
    const TRun run = RunOn(GetParam().Bytes, {"--sort"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, GetParam().Output);
    // The cases expect either two goods or none, and the count is told from the output being empty
    // or not. A case with another number of goods needs a change here.
    const std::string count = std::to_string(GetParam().Output.size() > 0 ? 2 : 0);
    EXPECT_EQ(run.Err, "The data ends at a byte 26 (Ctrl+Z) on line " + GetParam().Line + ", after " + count +
                           " complete record(s); the rest of the file after it was ignored.\n");
}

const std::string kTwoUnsorted = Record("Чай", "Китай", "5") + Record("Кофе", "Бразилия", "3");

INSTANTIATE_TEST_SUITE_P(
    Files, CheckToolIgnoresTheRest,
    ::testing::Values(TIgnoredRestCase{"GoodsAfterIt", kTwoUnsorted + "\x1a" + Record("Соль", "Индия", "1"),
                                       kTwoUnsorted, "7"},
                      TIgnoredRestCase{"OneByteAfterIt", kTwoUnsorted + "\x1a\r", kTwoUnsorted, "7"},
                      TIgnoredRestCase{"ByteAfterMoreBytes26", kTwoUnsorted + "\x1a\x1a\x1a" + "x", kTwoUnsorted, "7"},
                      TIgnoredRestCase{"FirstByte", "\x1a" + kTwoUnsorted, "", "1"}),
    [](const ::testing::TestParamInfo<TIgnoredRestCase>& caseInfo) { return std::string(caseInfo.param.Title); });

// The failing quantity is on the last line, which has no line end: the
// record's reads reached line 3.
TEST_F(CheckTool, FailureOnALastLineWithoutLineEnd) {
    const TRun run = RunOn(Cp("Чай\r\nИндия\r\n-3"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err,
              "Количество не может быть отрицательным!\n"
              "Record 1 failed; it starts on line 1 of the file and was read on lines 1 to 3.\n");
}

// A save cut short while it rewrote the file in place. Sealed, the tool
// says that the file is being rewritten and exits 1 without a goods line,
// and leaves the file alone; never sealed, the file is its old content.
TEST_F(CheckTool, RewriteCutShortIsToldOrReadAsTheOldContent) {
    const std::string old = Record("Чай", "Индия", "1");
    const std::string next = Record("Рис", "Китай", "7") + old;
    for (const auto stop : {hot_journal::TStop::AfterSeal, hot_journal::TStop::AfterCopy}) {
        // Each round starts from the old content again, as the round before left a save cut short
        // in this file.
        WriteBytes(InputPath(), old);
        ASSERT_TRUE(hot_journal::LeaveCutShort(InputPath(), next, stop));
        // Taken after the cut, so it includes whatever the unfinished save left beside the file.
        const auto files = Snapshot(FFolder);
        const TRun run = Run({InputPath()});
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find("is being rewritten by a save"), std::string::npos) << run.Err;
        EXPECT_EQ(Snapshot(FFolder), files);
        // The seal must outlast the run: the tool only reports the unfinished save and neither
        // completes nor clears it.
        EXPECT_TRUE(hot_journal::IsSealed(InputPath()));
    }
    WriteBytes(InputPath(), old);
    // The new content is one line of 100000 letters, far too long for a name. Output equal to the
    // old record thus shows that nothing was read from the unfinished save.
    ASSERT_TRUE(hot_journal::LeaveCutShort(InputPath(), std::string(100000, 'x'), hot_journal::TStop::BeforeSeal));
    const TRun run = Run({InputPath()});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, old);
    EXPECT_EQ(run.Err, "");
}

TEST_F(CheckTool, MissingFileIsTroubleNotAFailedLoad) {
    const TRun run = Run({InputPath("absent.txt")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("File not found"), std::string::npos) << run.Err;
    EXPECT_TRUE(Snapshot(FFolder).empty()) << "the tool created a file";
}

TEST_F(CheckTool, UnreadableFileIsTrouble) {
    WriteBytes(InputPath(), Record("Чай", "Индия", "3"));
    // Mode 0 refuses even the file's owner, but root reads a file whatever its mode. That is why
    // the run below must drop root's privileges.
    ASSERT_EQ(::chmod(InputPath().c_str(), 0), 0);
    const TRun run = Run({InputPath()}, /*asNobody=*/true);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("File access denied"), std::string::npos) << run.Err;
}

TEST_F(CheckTool, FolderIsTrouble) {
    const TRun run = Run({FFolder});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("folder"), std::string::npos) << run.Err;
}

TEST_F(CheckTool, OutputThatCannotBeWrittenIsTrouble) {
    WriteBytes(InputPath(), Record("Чай", "Индия", "3"));
    // Each write to /dev/full fails with "no space left on device". Only the status and the
    // message can be checked, as Run reads no output back from a given path.
    const TRun run = Run({InputPath()}, false, "/dev/full");
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("standard output"), std::string::npos) << run.Err;
}

// The spreadsheet never takes the goods file's place, under its own name or
// another that leads to it.
TEST_F(CheckTool, SpreadsheetOverTheGoodsFileIsRefused) {
    const std::string bytes = Record("Чай", "Индия", "3");
    WriteBytes(InputPath(), bytes);
    ASSERT_EQ(::symlink("goods.txt", InputPath("link.ods").c_str()), 0);
    // Three ways to reach one file: its own name, a symbolic link, and a path through "..".
    // Comparing the text of the paths would catch the first alone.
    for (const std::string& out : {InputPath(), InputPath("link.ods"), FFolder + "/../input/goods.txt"}) {
        const TRun run = Run({"--ods", InputPath(), out});
        EXPECT_EQ(run.Status, 2) << out;
        EXPECT_NE(run.Err.find("is the goods file itself"), std::string::npos) << run.Err;
        // Checked in each round, because the refusal has to come before the output is opened for
        // writing, which could already empty the goods file.
        EXPECT_EQ(ReadBytes(InputPath()), bytes);
    }
}

TEST_F(CheckTool, SpreadsheetThatCannotBeWrittenIsTrouble) {
    WriteBytes(InputPath(), Record("Чай", "Индия", "3"));
    // Two moments of failure: in a missing folder the file cannot be created, while /dev/full
    // opens well and fails only when data is written.
    for (const std::string& out : {FScratch + "/missing/goods.ods", std::string("/dev/full")}) {
        const TRun run = Run({"--ods", InputPath(), out});
        EXPECT_EQ(run.Status, 2) << out;
        EXPECT_NE(run.Err.find("cannot write to '" + out + "'"), std::string::npos) << run.Err;
    }
}

TEST_F(CheckTool, FileNamedLikeAnOptionAfterDoubleDash) {
    WriteBytes(InputPath("-goods.txt"), Record("Чай", "Индия", "3"));
    // The name must be relative for this test: a full path begins with a slash and would not look
    // like an option.
    const TRun run = Run({"--", "-goods.txt"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, Record("Чай", "Индия", "3"));
}

TEST_F(CheckTool, HelpGoesToStandardOutput) {
    const TRun run = Run({"--help"});
    EXPECT_EQ(run.Status, 0);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the output begins with the usage line.
    EXPECT_EQ(run.Out.rfind("Usage: zakromnik-check [--sort] [--utf8 | --csv] FILE\n", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("--version"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "");
}

TEST_F(CheckTool, VersionGoesToStandardOutput) {
    const TRun run = Run({"--version"});
    EXPECT_EQ(run.Status, 0);
    // ZAK_EXPECTED_VERSION must be a string literal, as it is joined to its neighbours when
    // compiled.
    EXPECT_EQ(run.Out, "zakromnik-check " ZAK_EXPECTED_VERSION "\n");
    EXPECT_EQ(run.Err, "");
}

// A register saved as UTF-8 by an editor: its names of more than sixteen
// Cyrillic letters are too long in bytes. The tool says so, and the command
// it gives, run as given, makes the file one that loads.
TEST_F(CheckTool, FileInUtf8GetsTheCommandThatConvertsIt) {
    // The single quote, double quotes, spaces and "$(x)" each need care in a shell command. Within
    // plain double quotes, for instance, the shell would try to run x.
    const std::string name = "it's a \"goods\" file $(x).txt";
    // The name has 22 letters and 2 spaces: 46 bytes in UTF-8, above the limit of 32, but 24 bytes
    // in code page 1251. It fails before the conversion and loads after it.
    const std::string utf8 = Utf8Record("Сгущённое молоко цельное", "Беларусь", "12");
    WriteBytes(InputPath(name), utf8);

    const TRun run = Run({InputPath(name)});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    const std::string firstTwo =
        "Слишком длинная строка!\n"
        "Record 1 failed; it starts on line 1 of the file and was read on lines 1 to 3.\n";
    // Stops the test on a mismatch, as the hint is cut from the text by the length of these two
    // lines.
    ASSERT_EQ(run.Err.rfind(firstTwo, 0), 0u) << run.Err;
    const std::string hint = run.Err.substr(firstTwo.size());
    EXPECT_NE(hint.find("UTF-8"), std::string::npos) << hint;
    EXPECT_NE(hint.find("code page 1251"), std::string::npos) << hint;
    const std::string::size_type command = hint.find("iconv -f utf-8 -t cp1251 ");
    ASSERT_NE(command, std::string::npos) << hint;
    ASSERT_EQ(hint.back(), '\n');
    // The first line end is also the last character, so the hint is a single line that can be
    // copied whole.
    ASSERT_EQ(hint.find('\n'), hint.size() - 1) << "the hint is one line";

    // Takes the hint from "iconv" up to, but without, the final line end. The command runs in the
    // scratch folder, not in the one where the tool ran, so it must work wherever it is typed.
    const std::string shell = "cd '" + FScratch + "' && " + hint.substr(command, hint.size() - 1 - command);
    ASSERT_EQ(std::system(shell.c_str()), 0) << shell;
    EXPECT_EQ(ReadBytes(InputPath(name)), Record("Сгущённое молоко цельное", "Беларусь", "12"));
    const TRun again = Run({InputPath(name)});
    EXPECT_EQ(again.Status, 0) << again.Err;
}

// A register in UTF-8 whose names are short enough loads, as wrong letters:
// the tool gives the same hint and still exits 0.
TEST_F(CheckTool, LoadingFileInUtf8GetsTheHintAndStatus0) {
    const std::string utf8 = Utf8Record("Чай", "Индия", "3");
    WriteBytes(InputPath(), utf8);
    const TRun run = Run({InputPath()});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Only the sizes can match. The bytes are taken for letters of code page 1251 and their case
    // is changed: "Чай" is D0 A7 D0 B0 D0 B9, and the second and third D0, read as a capital "Р",
    // become F0.
    EXPECT_EQ(run.Out.size(), utf8.size());
    EXPECT_NE(run.Err.find("UTF-8"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("iconv -f utf-8 -t cp1251 "), std::string::npos) << run.Err;
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
}

// Started with standard descriptors closed, the tool opens the file on none
// of them: its output and messages go nowhere, and it checks as usual.
class CheckToolClosedDescriptors : public CheckTool, public ::testing::WithParamInterface<std::string> {};

TEST_P(CheckToolClosedDescriptors, ChecksAsUsual) {
    const std::string good = Record("Чай", "Индия", "3");
    WriteBytes(InputPath(), good);
    WriteBytes(InputPath("utf8.txt"), Utf8Record("Чай", "Индия", "3"));
    // An exec with redirections and no command closes the descriptors of the shell itself. The
    // tool that then takes the shell's place starts without them.
    const TRun run = Run({InputPath()}, false, "", "exec " + GetParam());
    EXPECT_EQ(run.Status, 0) << run.Err;
    // With descriptor 1 closed nothing reaches the output file, so there is nothing to compare.
    if (GetParam().find("1>&-") == std::string::npos) {
        EXPECT_EQ(run.Out, good);
    }
    // This file draws a hint on standard error. An open takes the lowest free descriptor, so a
    // goods file opened as 1 or 2 could receive the tool's own text. The comparisons below show
    // that neither file was written to.
    const TRun utf8 = Run({InputPath("utf8.txt")}, false, "", "exec " + GetParam());
    EXPECT_EQ(utf8.Status, 0) << utf8.Err;
    EXPECT_EQ(ReadBytes(InputPath()), good);
    EXPECT_EQ(ReadBytes(InputPath("utf8.txt")), Utf8Record("Чай", "Индия", "3"));
}

INSTANTIATE_TEST_SUITE_P(Closed, CheckToolClosedDescriptors,
                         ::testing::Values("0<&-", "1>&-", "2>&-", "0<&- 1>&- 2>&-"),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             // Test names cannot hold characters such as "<" or "&", so only the
                             // digits are kept: "0<&- 1>&- 2>&-" becomes "Descriptors012".
                             std::string name;
                             for (const char c : param.param)
                                 if (c >= '0' && c <= '2') name += c;
                             return "Descriptors" + name;
                         });

// Text that is not valid UTF-8, or UTF-8 of plain ASCII only, gets no hint;
// the texts are those the load read, up to and with the failing record.
struct TNoHintCase {
    const char* Title;
    std::string Bytes;
};

class CheckToolNoHint : public CheckTool, public ::testing::WithParamInterface<TNoHintCase> {};

TEST_P(CheckToolNoHint, FailsWithTheTwoLinesOnly) {
    const TRun run = RunOn(GetParam().Bytes);
    EXPECT_EQ(run.Status, 1);
    // The two lines are the reason and the place of the failure. A hint would be a third.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 2) << run.Err;
    EXPECT_EQ(run.Err.find("iconv"), std::string::npos) << run.Err;
}

// Every case fails in its first record, by a name of 40 bytes or a quantity of -1. The malformed
// names also hold D0 B9, a valid "й", so one good letter must not be enough for the hint. C0 AF is
// a two-byte form of "/", ED A0 80 encodes the surrogate U+D800, and F4 90 80 80 stands for
// U+110000. In the last case the valid UTF-8 comes after the failing record, where the load never
// arrives.
INSTANTIATE_TEST_SUITE_P(
    Bytes, CheckToolNoHint,
    ::testing::Values(TNoHintCase{"Ascii", std::string(40, 'x') + "\nUsa\n1\n"},
                      TNoHintCase{"CodePage1251", Cp("Чай\nИндия\n-1\n")},
                      TNoHintCase{"OverlongForm", "\xC0\xAF\xD0\xB9\nUsa\n-1\n"},
                      TNoHintCase{"Surrogate", "\xED\xA0\x80\xD0\xB9\nUsa\n-1\n"},
                      TNoHintCase{"AboveU10FFFF", "\xF4\x90\x80\x80\nUsa\n-1\n"},
                      TNoHintCase{"CutInTheFailingRecord", "\xD0\xB9\xD0\nUsa\n-1\n"},
                      TNoHintCase{"CodePage1251BeforeUtf8", Cp("Чай\nИндия\n-1\n") + "Чай\nИндия\n1\n"}),
    [](const ::testing::TestParamInfo<TNoHintCase>& caseInfo) { return std::string(caseInfo.param.Title); });

// The load opens the file once, whether it loads whole or not: a FIFO or a
// device answers a second open differently, or never.
struct TOpenCase {
    const char* Title;
    std::string Bytes;
    std::vector<std::string> Options;
    int Status;
};

void PrintTo(const TOpenCase& openCase, std::ostream* out) { *out << openCase.Title; }

class CheckToolOpensOnce : public CheckTool, public ::testing::WithParamInterface<TOpenCase> {};

TEST_P(CheckToolOpensOnce, OpensTheFileOnce) {
    WriteBytes(InputPath(), GetParam().Bytes);
    // Without IN_NONBLOCK the reading loop below would wait for ever once the queue is empty. The
    // watch is set after WriteBytes, so the test's own opening of the file is not counted.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(::inotify_add_watch(watcher, InputPath().c_str(), IN_OPEN), 0);

    std::vector<std::string> arguments = GetParam().Options;
    // The goods file goes right after the first option, before that option's own output: "--ods",
    // the input, "../scratch/out.ods". Without options it is the only argument.
    arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1), InputPath());
    // Run returns after the tool has ended, so all its opens are queued by the time they are read.
    // Nothing else may open the input in between.
    const TRun run = Run(arguments);
    EXPECT_EQ(run.Status, GetParam().Status) << run.Err;
    int opens = 0;
    // The buffer is read as inotify_event structures, so it needs their alignment, which a plain
    // char array does not promise.
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = ::read(watcher, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & IN_OPEN) != 0) ++opens;
            // Events vary in length: a fixed head and then len bytes of name. One read can bring
            // several, so each step must add both parts.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watcher);
    EXPECT_EQ(opens, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CheckToolOpensOnce,
    ::testing::Values(TOpenCase{"Whole", Record("Чай", "Индия", "3"), {}, 0},
                      TOpenCase{"Utf8ThatFails", Utf8Record("Сгущённое молоко цельное", "Беларусь", "12"), {}, 1},
                      TOpenCase{"Utf8ThatLoads", Utf8Record("Чай", "Индия", "3"), {}, 0},
                      TOpenCase{"RestAfterByte26", Record("Чай", "Индия", "3") + "\x1a" + "x", {}, 1},
                      TOpenCase{"AsCsv", Record("Чай", "Индия", "3"), {"--csv"}, 0},
                      TOpenCase{"AsOds", Record("Чай", "Индия", "3"), {"--ods", "../scratch/out.ods"}, 0}),
    [](const ::testing::TestParamInfo<TOpenCase>& caseInfo) { return std::string(caseInfo.param.Title); });

// Past a file-size limit the write fails with EFBIG and is reported; the
// signal that the limit raises does not end the tool.
TEST_F(CheckTool, FileSizeLimitOnTheOutputIsAWriteFailure) {
    TGoods goods;
    // Each record takes at least 17 bytes, so 2000 of them pass 34000 bytes. That is beyond 16
    // blocks, whether the shell counts them as 512 or 1024 bytes.
    FillVaried(goods, 2000);
    WriteBytes(InputPath(), SavedBytes(goods));
    const TRun run = Run({InputPath()}, false, FScratch + "/out.txt", "ulimit -f 16");
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("cannot write to standard output"), std::string::npos) << run.Err;
}

// Memory running out in the load is a load that failed part way, told in
// the register's words: the goods read so far go out.
TEST_F(CheckTool, MemoryRunningOutIsToldInTheRegistersWords) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    std::string records;
    // The records are already in the form in which the tool writes them, so the output can be
    // compared with the input byte for byte. Together they take about 22 MB.
    for (int i = 0; i < 1000000; ++i) records += "Goods " + std::to_string(i) + "\r\nUsa\r\n1\r\n";
    WriteBytes(InputPath(), records);
    // The shell counts this limit in units of 1024 bytes, so the whole address space of the tool
    // is about 39 MB.
    const TRun run = Run({InputPath()}, false, "", "ulimit -v 40000");
    EXPECT_EQ(run.Status, 1) << run.Err;
    // Only the beginning is compared, as the point where memory runs out is not fixed.
    EXPECT_EQ(run.Err.rfind("Недостаточно памяти.\nReading stopped after ", 0), 0u) << run.Err;
    // Keeps the text of the C++ exception, such as "std::bad_alloc", out of the message.
    EXPECT_EQ(run.Err.find("alloc"), std::string::npos) << run.Err;
    EXPECT_LT(run.Out.size(), records.size());
    // The output must be an unbroken beginning of the input, whatever its length.
    EXPECT_EQ(run.Out, records.substr(0, run.Out.size()));
#endif
}

class CheckToolUsage : public CheckTool, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(CheckToolUsage, BadUsageIsTrouble) {
    // The file exists and is sound, so a status of 2 comes from the arguments and not from a
    // missing file.
    WriteBytes(InputPath(), Record("Чай", "Индия", "3"));
    const TRun run = Run(GetParam());
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("zakromnik-check: "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("--help"), std::string::npos) << run.Err;
}

// Options must be spelled in full: "--utf" is not taken for --utf8. An empty file name is refused,
// --ods needs both an input and an output, and two output forms cannot be asked for together.
INSTANTIATE_TEST_SUITE_P(Arguments, CheckToolUsage,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--sort"},
                                           std::vector<std::string>{"--bogus", "goods.txt"},
                                           std::vector<std::string>{"-s", "goods.txt"},
                                           std::vector<std::string>{"--utf", "goods.txt"},
                                           std::vector<std::string>{"--version=1"}, std::vector<std::string>{"-v"},
                                           std::vector<std::string>{"goods.txt", "goods.txt"},
                                           std::vector<std::string>{""}, std::vector<std::string>{"--ods", "goods.txt"},
                                           std::vector<std::string>{"--ods", "goods.txt", ""},
                                           std::vector<std::string>{"--csv", "goods.txt", "goods.ods"},
                                           std::vector<std::string>{"--csv", "--ods", "goods.txt", "goods.ods"},
                                           std::vector<std::string>{"--utf8", "--csv", "goods.txt"}),
                         test_names::ArgumentsName);

}  // namespace
