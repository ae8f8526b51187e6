// Loading goods files that are not what a register usually holds: data
// after a byte 26, a goods.txt that is no regular file, and lines that run
// to gigabytes. Whatever the file, a load ends in bounded time and memory
// with the message of the rules, and a load that did not read the whole
// file keeps it for the next save.
#include "Goods.h"
#include "TextFile.h"
#include "support/FileBytes.h"
#include "support/GoodsTesting.h"
#include "support/ScratchFolder.h"
#include "support/TextFileTesting.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using file_bytes::ReadBytes;
using file_bytes::WriteBytes;
using goods_testing::Cp;
using goods_testing::MessageOf;
using goods_testing::SavedForm;
using text_file_testing::IsClosed;

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct TCaseName {
    template <typename TCase>
    std::string operator()(const ::testing::TestParamInfo<TCase>& test) const {
        return test.param.Name;
    }
};

class GoodsFileReading : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FScratch.IsValid()); }

    scratch::TFolder FScratch{"zak-reading"};
    const std::string FFolder = FScratch.Path();
    const std::string FPath = FFolder + "/goods.txt";
};

// The message of a load, "" when it succeeds.
std::string LoadMessage(TGoods& goods, TTextFile& file) {
    const std::string message = MessageOf([&] { goods.LoadFromFile(file); });
    return message == "<nothing raised>" ? "" : message;
}

// ---- data after a byte 26 ------------------------------------------------------

const std::size_t kBlock = std::size_t{1} << 20;  // the reader's block size

struct TEndMarkCase {
    const char* Name;
    std::string Bytes;
    std::int32_t Goods;  // loaded
    bool Kept;           // the next save keeps the original as goods.txt.bak
};

void PrintTo(const TEndMarkCase& test, std::ostream* out) { *out << test.Name; }

std::vector<TEndMarkCase> EndMarkCases() {
    const std::string tea = Cp("Чай\r\nИндия\r\n0\r\n");
    const std::string sugar = Cp("Сахар\r\nБразилия\r\n120\r\n");
    const std::string marks(2 * kBlock, '\x1a');
    return {
        {"GoodsAfterTheMark", tea + "\x1a" + sugar, 1, true},
        {"OneByteAfterTheMark", tea + "\x1a" + "\r", 1, true},
        {"MarksOnlyAfterTheMark", tea + "\x1a\x1a\x1a", 1, false},
        {"MarkAtTheEnd", tea + "\x1a", 1, false},
        {"MarksAcrossBlocks", tea + marks, 1, false},
        {"ByteAfterMarksAcrossBlocks", tea + marks + "x", 1, true},
        {"MarkFirst", "\x1a" + sugar, 0, true},
        {"NoMark", tea + sugar, 2, false},
    };
}

class GoodsFileEndMark : public GoodsFileReading, public ::testing::WithParamInterface<TEndMarkCase> {};

TEST_P(GoodsFileEndMark, LoadsUpToTheMarkAndKeepsWhatFollows) {
    const TEndMarkCase& test = GetParam();
    WriteBytes(FPath, test.Bytes);
    TTextFile file;
    file.Assign(FPath);
    TGoods goods;
    EXPECT_EQ(LoadMessage(goods, file), "");
    EXPECT_EQ(goods.Count(), test.Goods);
    EXPECT_TRUE(IsClosed(file));
    EXPECT_EQ(file.EndedBeforeMoreBytes(), test.Kept);

    goods.SaveToFile(file);
    EXPECT_EQ(ReadBytes(FPath), SavedForm(goods));
    EXPECT_EQ(fs::exists(FPath + ".bak"), test.Kept);
    if (test.Kept) {
        EXPECT_TRUE(ReadBytes(FPath + ".bak") == test.Bytes) << "the copy is not the original";
    }

    // One copy is enough: the saved file holds no more than the goods.
    goods.SaveToFile(file);
    EXPECT_FALSE(fs::exists(FPath + ".bak.1"));
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodsFileEndMark, ::testing::ValuesIn(EndMarkCases()), TCaseName());

// ---- a goods.txt that is no regular file -------------------------------------------

// In a child: loads the file and writes on standard error what the load
// said and how many goods it gave, for the parent to match.
void LoadAndReport(TTextFile& file, const std::string& path) {
    file.Assign(path);
    TGoods goods;
    try {
        std::fprintf(stderr, "load: %s\n", LoadMessage(goods, file).c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "unexpected: %s\n", error.what());
    }
    std::fprintf(stderr, "goods: %d\n", goods.Count());
}

// Runs in a child: a load that would wait or read for ever is ended by the
// alarm, which fails the test instead of hanging it. Every test of such a
// file loads it here, never in the test program itself.
void LoadWithin(const std::string& path, unsigned seconds) {
    ::alarm(seconds);
    TTextFile file;
    LoadAndReport(file, path);
    // What the next save keeps, with a regular file in the refused one's place.
    ::unlink(path.c_str());
    WriteBytes(path, "old\r\n");
    TGoods().SaveToFile(file);
    std::fprintf(stderr, "kept for the next save: %s\n", ReadBytes(path + ".bak") == "old\r\n" ? "yes" : "no");
    std::_Exit(0);
}

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }
bool LinkToDevZero(const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }
bool LinkToDevNull(const std::string& path) { return ::symlink("/dev/null", path.c_str()) == 0; }

// The socket stays bound in the folder after its descriptor is closed.
bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

struct TSpecialCase {
    const char* Name;
    bool (*Make)(const std::string& path);
};

void PrintTo(const TSpecialCase& test, std::ostream* out) { *out << test.Name; }

class GoodsFileSpecial : public GoodsFileReading, public ::testing::WithParamInterface<TSpecialCase> {};

TEST_P(GoodsFileSpecial, IsRefusedAtOnce) {
    ASSERT_TRUE(GetParam().Make(FPath)) << std::strerror(errno);
    // A refused file is kept for the next save like any file that exists
    // but could not be read.
    EXPECT_EXIT(LoadWithin(FPath, 5), ::testing::ExitedWithCode(0),
                "^load: File access denied\ngoods: 0\nkept for the next save: yes\n$");
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodsFileSpecial,
                         ::testing::Values(TSpecialCase{"Fifo", &MakeFifo},
                                           TSpecialCase{"LinkToDevZero", &LinkToDevZero},
                                           TSpecialCase{"LinkToDevNull", &LinkToDevNull},
                                           TSpecialCase{"Socket", &MakeSocket}),
                         TCaseName());

// ---- lines that run to gigabytes --------------------------------------------------

constexpr std::int64_t kHuge = (std::int64_t{2} << 30) + 7;  // beyond 2 GiB: no 32-bit size holds it

// A sparse file: head, then NUL bytes (blanks) up to kHuge, then tail.
bool MakeSparse(const std::string& path, const std::string& head, const std::string& tail) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool made = ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
    if (tail.empty()) {
        made = made && ::ftruncate(fd, kHuge) == 0;
    } else {
        made = made && ::pwrite(fd, tail.data(), tail.size(), kHuge) == static_cast<ssize_t>(tail.size());
    }
    return ::close(fd) == 0 && made;
}

// From /proc/self/status, in bytes: VmSize (the address space in use) or
// VmHWM (the peak resident size).
std::uint64_t StatusFigure(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10) << 10;
    }
    return 0;
}

constexpr std::uint64_t kMemoryAllowance = std::uint64_t{256} << 20;  // far below the file's size

// Runs in a child: the load under a limit of the address space (not under
// AddressSanitizer, whose shadow memory alone is far above any such limit),
// and the peak resident size it added.
void LoadUnderAMemoryLimit(const std::string& path) {
    ::alarm(300);
    if (kAddressSanitizer) {
        std::printf("AddressSanitizer: no address-space limit; the peak resident size is checked\n");
    } else {
        const rlim_t limit = StatusFigure("VmSize:") + kMemoryAllowance;
        const struct rlimit lowered = {limit, limit};
        if (::setrlimit(RLIMIT_AS, &lowered) != 0) std::_Exit(3);
    }
    const std::uint64_t peakBefore = StatusFigure("VmHWM:");
    TTextFile file;
    LoadAndReport(file, path);
    const std::uint64_t growth = StatusFigure("VmHWM:") - peakBefore;
    if (growth > kMemoryAllowance / 4)
        std::fprintf(stderr, "peak grew by %llu bytes\n", static_cast<unsigned long long>(growth));
    std::_Exit(0);
}

struct THugeCase {
    const char* Name;
    std::string Head;  // before the blanks
    std::string Tail;  // after them, at the end of the file
    std::string Outcome;
};

void PrintTo(const THugeCase& test, std::ostream* out) { *out << test.Name; }

std::vector<THugeCase> HugeCases() {
    const std::string record = Cp("\r\nИндия\r\n5\r\n");
    return {
        {"BlankLine", "", "", "^load: Строка пустая!\ngoods: 0\n$"},
        {"NameThenBlanks", Cp("Чай"), record, "^load: \ngoods: 1\n$"},
        {"TextAfterTheBlanks", Cp("Чай"), Cp("ь") + record, "^load: Слишком длинная строка!\ngoods: 0\n$"},
        {"BlanksBeforeTheQuantity", Cp("Чай\r\nИндия\r\n"), "7\r\n", "^load: \ngoods: 1\n$"},
    };
}

class GoodsFileHugeLine : public GoodsFileReading, public ::testing::WithParamInterface<THugeCase> {};

TEST_P(GoodsFileHugeLine, LoadsInBoundedMemory) {
    ASSERT_TRUE(MakeSparse(FPath, GetParam().Head, GetParam().Tail)) << std::strerror(errno);
    EXPECT_EXIT(LoadUnderAMemoryLimit(FPath), ::testing::ExitedWithCode(0), GetParam().Outcome);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodsFileHugeLine, ::testing::ValuesIn(HugeCases()), TCaseName());

}  // namespace
