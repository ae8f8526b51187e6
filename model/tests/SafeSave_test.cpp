// The save side of the text file: the copy kept aside is whole before it
// has a name, a file changed from outside is kept before it is replaced,
// only regular files that their owner may write are replaced, a writable
// file in a folder that refuses new files is rewritten in place with a copy
// in the cache folder, and a file-size limit fails the save cleanly.
#include "Cp1251.h"
#include "Errors.h"
#include "FileSys.h"
#include "Goods.h"
#include "TextFile.h"
#include "UserFolders.h"
#include "support/AsNobody.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/GoodsTesting.h"
#include "support/HotJournal.h"
#include "support/ScratchFolder.h"
#include "support/SysFaults.h"
#include "support/TextFileTesting.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using file_bytes::ReadBytes;
using file_bytes::WriteBytes;
using scratch::NamesIn;
using text_file_testing::IsClosed;
using text_file_testing::SaveText;
using text_file_testing::WriteText;

namespace {

namespace fs = std::filesystem;
using filesys::DefaultSysCalls;
using filesys::TSysOverride;

// The name that the register at path has in the cache folder.
std::string NameInTheCache(const std::string& path) {
    return fs::path(user_folders::CacheFileOf(path, "")).filename().string();
}

// No test of this program writes to the user's cache folder: the whole
// program gets one of its own (a test that looks at the cache folder sets
// one for itself).
class TPrivateCacheHome : public ::testing::Environment {
public:
    void SetUp() override {
        FFolder = scratch::MakeFolder("zak-cache-home");
        ASSERT_FALSE(FFolder.empty());
        ::setenv("XDG_CACHE_HOME", FFolder.c_str(), 1);
    }
    void TearDown() override { scratch::RemoveFolder(FFolder); }

private:
    std::string FFolder;
};
[[maybe_unused]] ::testing::Environment* const kPrivateCacheHome =
    ::testing::AddGlobalTestEnvironment(new TPrivateCacheHome);

// A save that hangs fails the test program instead of the time limit.
class TTimeLimit {
public:
    explicit TTimeLimit(unsigned seconds) { ::alarm(seconds); }
    ~TTimeLimit() { ::alarm(0); }
    TTimeLimit(const TTimeLimit&) = delete;
    TTimeLimit& operator=(const TTimeLimit&) = delete;
};

// Each test works in a fresh folder, with a cache folder of its own.
class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FScratch.IsValid() && FCache.IsValid());
        const char* before = std::getenv("XDG_CACHE_HOME");
        FCacheHomeBefore = before != nullptr ? before : "";
        ::setenv("XDG_CACHE_HOME", FCacheHome.c_str(), 1);
    }
    void TearDown() override { ::setenv("XDG_CACHE_HOME", FCacheHomeBefore.c_str(), 1); }

    std::string PathOf(const std::string& name) const { return FFolder + "/" + name; }
    std::string Goods() const { return PathOf("goods.txt"); }
    std::vector<std::string> Listing() const { return NamesIn(FFolder); }
    std::string CacheFolder() const { return FCacheHome + "/zakromnik"; }
    // What the cache folder holds; nothing when it was never made.
    std::vector<std::string> CacheListing() const { return NamesIn(CacheFolder()); }
    // The name of this test's goods.txt in the cache folder.
    std::string CacheName() const { return NameInTheCache(Goods()); }

    // Reads the file to its end and closes it, as a load does.
    static int Load(TTextFile& file) {
        file.Reset();
        for (std::string line; !file.Eof();) file.ReadLineLn(line);
        file.Close();
        return file.IOResult();
    }

    scratch::TFolder FScratch{"zak-safesave"};
    scratch::TFolder FCache{"zak-safesave-cache"};
    const std::string FFolder = FScratch.Path();
    const std::string FCacheHome = FCache.Path();
    std::string FCacheHomeBefore;
};

std::string Repeat(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// ---- the kept copy is whole before it has a name -------------------------------------

// What the injected link saw when the copy was given its name.
struct TLinkSeen {
    int Calls = 0;
    bool CopyNameFree = false;
    std::string TemporaryBytes;
    int Errno = 0;  // the link fails with it when set
};
TLinkSeen LinkSeen;
std::string LinkedFolder;

int WatchedLink(const char* from, const char* to) {
    ++LinkSeen.Calls;
    LinkSeen.CopyNameFree = !fs::exists(to);
    LinkSeen.TemporaryBytes = ReadBytes(from);
    if (LinkSeen.Errno != 0) {
        errno = LinkSeen.Errno;
        return -1;
    }
    return DefaultSysCalls().Link(from, to);
}

TEST_F(SafeSaveTest, TheCopyIsWholeBeforeItTakesItsName) {
    const std::string old = Repeat("Сахар\r\nБразилия\r\n120\r\n", 100000);
    WriteBytes(Goods(), old);
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    LinkSeen = {};
    {
        TSysOverride guard;
        guard.Calls().Link = &WatchedLink;
        EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    }
    EXPECT_EQ(LinkSeen.Calls, 1);
    EXPECT_TRUE(LinkSeen.CopyNameFree);
    EXPECT_TRUE(LinkSeen.TemporaryBytes == old) << "the copy got its name before it was whole";
    EXPECT_TRUE(ReadBytes(Goods() + ".bak") == old);
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "goods.txt.bak"}));
}

// A copy that cannot take its name fails the save before anything else,
// and leaves neither the temporary nor a copy; the request stays.
TEST_F(SafeSaveTest, ACopyThatCannotTakeItsNameFailsTheSave) {
    WriteBytes(Goods(), "old\r\n");
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    LinkSeen = {};
    LinkSeen.Errno = EIO;
    {
        TSysOverride guard;
        guard.Calls().Link = &WatchedLink;
        EXPECT_EQ(SaveText(file, "new\r\n"), 1000 + EIO);
    }
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "old\r\n");
}

// A file system without links (FAT): the whole copy is renamed to its
// name, by a rename that never replaces a copy already there.
TEST_F(SafeSaveTest, WithoutLinksTheCopyIsRenamedWithoutReplacing) {
    WriteBytes(Goods(), "old\r\n");
    WriteBytes(Goods() + ".bak", "an earlier copy");
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    LinkSeen = {};
    LinkSeen.Errno = EPERM;
    {
        TSysOverride guard;
        guard.Calls().Link = &WatchedLink;
        EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    }
    EXPECT_EQ(LinkSeen.Calls, 2);
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "an earlier copy");
    EXPECT_EQ(ReadBytes(Goods() + ".bak.1"), "old\r\n");
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "goods.txt.bak", "goods.txt.bak.1"}));
}

// ---- a file changed from outside is kept ---------------------------------------------

struct TOutsideCase {
    const char* Name;
    bool FileAtLoad;                           // goods.txt exists when it is loaded
    void (*Change)(const std::string& goods);  // what another program does then
    bool Kept;                                 // a copy of its work is expected
};

void RewriteInPlace(const std::string& goods) { WriteBytes(goods, "outside, longer\r\n"); }
void ReplaceByRename(const std::string& goods) {
    WriteBytes(goods + ".editor", "outsid\r\n");  // as long as what was loaded
    fs::rename(goods + ".editor", goods);
}
// Another content of the same size, its time of change put back as
// `cp -p` or `touch -d` puts it: only st_ctim and the content tell.
void RewriteSameSizeTimeRestored(const std::string& goods) {
    struct stat before {};
    ::stat(goods.c_str(), &before);
    WriteBytes(goods, "LOADED\r\n");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, goods.c_str(), times, 0);
}
// The same content, a later time: a touch, which is no change to keep.
void Touch(const std::string& goods) {
    const struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 100, 0}};
    ::utimensat(AT_FDCWD, goods.c_str(), later, 0);
}
void Create(const std::string& goods) { WriteBytes(goods, "outside\r\n"); }
void Remove(const std::string& goods) { fs::remove(goods); }

std::vector<TOutsideCase> OutsideCases() {
    return {
        {"RewrittenInPlace", true, &RewriteInPlace, true},
        {"ReplacedByAnotherFile", true, &ReplaceByRename, true},
        {"SameSizeTimeRestored", true, &RewriteSameSizeTimeRestored, true},
        {"Touched", true, &Touch, false},
        {"AppearedAfterAMissingLoad", false, &Create, true},
        {"Removed", true, &Remove, false},
    };
}

void PrintTo(const TOutsideCase& outside, std::ostream* out) { *out << outside.Name; }

class SafeSaveOutside : public SafeSaveTest, public ::testing::WithParamInterface<TOutsideCase> {};

// A save keeps the other program's file as a failed load's file is kept;
// saves that follow our own keep nothing more.
TEST_P(SafeSaveOutside, KeepsTheOtherProgramsFile) {
    if (GetParam().FileAtLoad) WriteBytes(Goods(), "loaded\r\n");
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), GetParam().FileAtLoad ? 0 : 2);
    GetParam().Change(Goods());
    const std::string outside = ReadBytes(Goods());

    EXPECT_EQ(SaveText(file, "ours\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods()), "ours\r\n");
    if (GetParam().Kept) {
        EXPECT_EQ(ReadBytes(Goods() + ".bak"), outside);
        EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "goods.txt.bak"}));
    } else {
        EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    }
    const std::vector<std::string> afterFirst = Listing();
    EXPECT_EQ(SaveText(file, "ours again\r\n"), 0);
    Touch(Goods());
    EXPECT_EQ(SaveText(file, "and again\r\n"), 0);
    EXPECT_EQ(Listing(), afterFirst) << "our own saves, or a touch, were kept as outside changes";
}

// A change made after Begin, while the new content is written: the test is
// made again before the file is replaced, whether the file system swaps
// files in one step or the save falls back to a rename.
class SafeSaveLateChange : public SafeSaveTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SafeSaveLateChange, IsKeptBeforeTheFileIsReplaced) {
    WriteBytes(Goods(), "loaded\r\n");
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    TSysOverride guard;
    if (!GetParam()) guard.Calls().RenameExchange = [](const char*, const char*) { return errno = EINVAL, -1; };
    file.Rewrite();
    WriteText(file, "ours\r\n");
    RewriteSameSizeTimeRestored(Goods());
    file.Close();
    EXPECT_EQ(file.IOResult(), 0);
    EXPECT_EQ(ReadBytes(Goods()), "ours\r\n");
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "LOADED\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "goods.txt.bak"}));
}

INSTANTIATE_TEST_SUITE_P(Renames, SafeSaveLateChange, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& test) {
                             return std::string(test.param ? "Exchange" : "Rename");
                         });

// A change in the last moment, between the test and the exchange: the file
// swapped out is not the one known, and is kept as the next copy.
std::string ExchangedGoods;
int ChangeThenExchange(const char* from, const char* to) {
    WriteBytes(ExchangedGoods, "changed at the last moment\r\n");
    return DefaultSysCalls().RenameExchange(from, to);
}

TEST_F(SafeSaveTest, TheFileSwappedOutIsKeptWhenItIsNotTheOneKnown) {
    WriteBytes(Goods(), "loaded\r\n");
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    ExchangedGoods = Goods();
    {
        TSysOverride guard;
        guard.Calls().RenameExchange = &ChangeThenExchange;
        EXPECT_EQ(SaveText(file, "ours\r\n"), 0);
    }
    EXPECT_EQ(ReadBytes(Goods()), "ours\r\n");
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "changed at the last moment\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "goods.txt.bak"}));
}

INSTANTIATE_TEST_SUITE_P(Changes, SafeSaveOutside, ::testing::ValuesIn(OutsideCases()),
                         [](const ::testing::TestParamInfo<TOutsideCase>& test) { return test.param.Name; });

// Load, save, save: nothing changed from outside, nothing kept; then an
// outside change after our saves is kept all the same.
TEST_F(SafeSaveTest, OnlyChangesFromOutsideAreKept) {
    WriteBytes(Goods(), "loaded\r\n");
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    EXPECT_EQ(SaveText(file, "first\r\n"), 0);
    EXPECT_EQ(SaveText(file, "second, longer\r\n"), 0);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});

    WriteBytes(Goods(), "outside\r\n");
    EXPECT_EQ(SaveText(file, "third\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "outside\r\n");
    WriteBytes(Goods(), "outside again\r\n");
    EXPECT_EQ(SaveText(file, "fourth\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak.1"), "outside again\r\n");
    EXPECT_EQ(ReadBytes(Goods()), "fourth\r\n");
}

// A text file that has neither read nor written its file compares nothing;
// binding it to a path forgets what it knew.
TEST_F(SafeSaveTest, WithoutAKnownFileNothingIsCompared) {
    WriteBytes(Goods(), "someone's\r\n");
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(SaveText(file, "ours\r\n"), 0);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});

    WriteBytes(PathOf("other.txt"), "other\r\n");
    file.Assign(PathOf("other.txt"));
    EXPECT_EQ(Load(file), 0);
    file.Assign(Goods());
    EXPECT_EQ(SaveText(file, "ours again\r\n"), 0);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "other.txt"}));

    // Once it has written the file, it knows it.
    WriteBytes(Goods(), "outside\r\n");
    EXPECT_EQ(SaveText(file, "ours\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "outside\r\n");
}

// The outside file is kept once, even when the save after the copy fails.
TEST_F(SafeSaveTest, AFailedSaveAfterTheCopyKeepsNoSecondCopy) {
    WriteBytes(Goods(), "loaded\r\n");
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    WriteBytes(Goods(), "outside\r\n");
    {
        TSysOverride guard;
        guard.Calls().Rename = guard.Calls().RenameExchange = [](const char*, const char*) {
            errno = EIO;
            return -1;
        };
        EXPECT_EQ(SaveText(file, "ours\r\n"), 1000 + EIO);
    }
    EXPECT_EQ(ReadBytes(Goods()), "outside\r\n");
    EXPECT_EQ(SaveText(file, "ours\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak"), "outside\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "goods.txt.bak"}));
}

// ---- only regular files that their owner may write -----------------------------------

struct TKindCase {
    const char* Name;
    void (*Make)(const std::string& folder);  // makes goods.txt (and what it points to)
};

void MakeFifo(const std::string& folder) { ASSERT_EQ(::mkfifo((folder + "/goods.txt").c_str(), 0666), 0); }
void MakeSocket(const std::string& folder) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder + "/goods.txt";
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // the socket file stays
}
void LinkToFifo(const std::string& folder) {
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("pipe", (folder + "/goods.txt").c_str()), 0);
}
void LinkToDevice(const std::string& folder) { ASSERT_EQ(::symlink("/dev/zero", (folder + "/goods.txt").c_str()), 0); }

std::vector<TKindCase> KindCases() {
    return {{"Fifo", &MakeFifo}, {"Socket", &MakeSocket}, {"LinkToFifo", &LinkToFifo}, {"LinkToDevice", &LinkToDevice}};
}

void PrintTo(const TKindCase& kind, std::ostream* out) { *out << kind.Name; }

class SafeSaveKinds : public SafeSaveTest, public ::testing::WithParamInterface<TKindCase> {};

TEST_P(SafeSaveKinds, OnlyARegularFileIsReplaced) {
    GetParam().Make(FFolder);
    const std::vector<std::string> before = Listing();
    TTextFile file;
    file.Assign(Goods());
    const auto start = std::chrono::steady_clock::now();
    {
        const TTimeLimit limit(20);
        file.PreserveOnNextRewrite();
        EXPECT_EQ(SaveText(file, "new\r\n"), 5);
        EXPECT_EQ(SaveText(file, "new\r\n"), 5);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(fs::is_regular_file(Goods()));
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(CacheListing(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Kinds, SafeSaveKinds, ::testing::ValuesIn(KindCases()),
                         [](const ::testing::TestParamInfo<TKindCase>& test) { return test.param.Name; });

// Whoever runs the save, root included: a mode without the owner's write
// permission leaves the file as it is.
TEST_F(SafeSaveTest, AFileItsOwnerMayNotWriteIsLeftAsItIs) {
    for (const mode_t mode : {mode_t{0444}, mode_t{0464}, mode_t{0555}}) {
        WriteBytes(Goods(), "old\r\n");
        ASSERT_EQ(::chmod(Goods().c_str(), mode), 0);
        TTextFile file;
        file.Assign(Goods());
        EXPECT_EQ(Load(file), 0);
        EXPECT_EQ(SaveText(file, "new\r\n"), 5) << std::oct << mode;
        file.PreserveOnNextRewrite();
        EXPECT_EQ(SaveText(file, "new\r\n"), 5) << std::oct << mode;
        EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
        struct stat info {};
        ASSERT_EQ(::stat(Goods().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
        ASSERT_EQ(::chmod(Goods().c_str(), 0644), 0);
    }
}

// ---- links ---------------------------------------------------------------------------

// A goods.txt that another user has made a link (in a folder that others
// may write): neither the load nor a save follows it, and the file that it
// leads to stays as it was.
TEST_F(SafeSaveTest, ALinkOfAnotherUserIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: to give a link away";
    WriteBytes(PathOf("victim"), "precious\r\n");
    ASSERT_EQ(::symlink("victim", Goods().c_str()), 0);
    ASSERT_EQ(::lchown(Goods().c_str(), 65534, 65534), 0);
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 5);
    EXPECT_EQ(SaveText(file, "new\r\n"), 5);
    EXPECT_EQ(ReadBytes(PathOf("victim")), "precious\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "victim"}));
}

// The file is found once, at the load: when goods.txt leads elsewhere at a
// save (even by a link of our own), the save is refused and writes nothing
// anywhere.
TEST_F(SafeSaveTest, ASaveIsRefusedWhenGoodsTxtLeadsElsewhere) {
    WriteBytes(Goods(), "loaded\r\n");
    ASSERT_EQ(::mkdir(PathOf("elsewhere").c_str(), 0755), 0);
    WriteBytes(PathOf("elsewhere/victim"), "precious\r\n");
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    ASSERT_EQ(::unlink(Goods().c_str()), 0);
    ASSERT_EQ(::symlink("elsewhere/victim", Goods().c_str()), 0);
    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "new\r\n"), 5);
    EXPECT_EQ(ReadBytes(PathOf("elsewhere/victim")), "precious\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"elsewhere", "goods.txt"}));
    EXPECT_EQ(NamesIn(PathOf("elsewhere")), std::vector<std::string>{"victim"});
}

// The folder is held from the load: a link in a parent folder changed
// while the window is open leads no save into another folder.
TEST_F(SafeSaveTest, AParentFolderLinkChangedAfterTheLoadRedirectsNoSave) {
    for (const char* folder : {"w", "jan", "feb"}) ASSERT_EQ(::mkdir(PathOf(folder).c_str(), 0755), 0);
    WriteBytes(PathOf("jan/goods.txt"), "January\r\n");
    WriteBytes(PathOf("feb/goods.txt"), "February\r\n");
    ASSERT_EQ(::symlink("jan", PathOf("current").c_str()), 0);
    ASSERT_EQ(::symlink("../current/goods.txt", PathOf("w/goods.txt").c_str()), 0);
    TTextFile file;
    file.Assign(PathOf("w/goods.txt"));
    EXPECT_EQ(Load(file), 0);
    ASSERT_EQ(::unlink(PathOf("current").c_str()), 0);
    ASSERT_EQ(::symlink("feb", PathOf("current").c_str()), 0);
    EXPECT_EQ(SaveText(file, "January, saved\r\n"), 0);
    EXPECT_EQ(ReadBytes(PathOf("jan/goods.txt")), "January, saved\r\n");
    EXPECT_EQ(ReadBytes(PathOf("feb/goods.txt")), "February\r\n");
    EXPECT_EQ(NamesIn(PathOf("feb")), std::vector<std::string>{"goods.txt"});
}

// Twenty copies where the copies go: a save that would keep another is
// refused with the message that says where they are, and writes nothing.
TEST_F(SafeSaveTest, TwentyCopiesRefuseASaveThatWouldKeepAnother) {
    WriteBytes(Goods(), "old\r\n");
    WriteBytes(Goods() + ".bak", "copy\r\n");
    for (int number = 1; number < 20; ++number) WriteBytes(Goods() + ".bak." + std::to_string(number), "copy\r\n");
    const std::vector<std::string> before = Listing();
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "new\r\n"), 113);
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(Listing(), before);
    const std::string message = cp1251::ToUtf8(EInOutError(113).Message());
    EXPECT_NE(message.find("уже 20 копий (goods.txt.bak, goods.txt.bak.1 … goods.txt.bak.19)"), std::string::npos);
    EXPECT_EQ(SaveText(file, "new\r\n"), 113) << "the request to keep a copy stays";
    ASSERT_EQ(::unlink((Goods() + ".bak.7").c_str()), 0);
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods() + ".bak.7"), "old\r\n");
}

// ---- rights and attributes ---------------------------------------------------------

// The ACL of the file, as getfacl writes it.
std::string AclOf(const std::string& path) {
    return child_process::RunShell("getfacl --omit-header --absolute-names '" + path + "' 2>&1").Output;
}

// A 0600 file of the group users (100), with an ACL entry for another user
// and an attribute of its own, saved by a member of the group who is not
// root: the new file keeps the group, the mode, the ACL and the attribute;
// the kept copy the group, the mode and the ACL. The group's own entry
// stays empty: its bits are the ACL's mask, never more.
TEST_F(SafeSaveTest, AMemberOfTheGroupKeepsGroupModeAclAndAttributes) {
    if (::geteuid() != 0 && !asnobody::InGroup(100))
        GTEST_SKIP() << "needs root: to run as a member of the group users (100), which this user is not";
    if (asnobody::RerunAsNobody("100")) return;
    WriteBytes(Goods(), "old\r\n");
    ASSERT_EQ(::chown(Goods().c_str(), static_cast<uid_t>(-1), 100), 0);
    ASSERT_EQ(::chmod(Goods().c_str(), 0600), 0);
    ASSERT_EQ(std::system(("setfacl -m u:4242:r '" + Goods() + "'").c_str()), 0);
    ASSERT_EQ(::setxattr(Goods().c_str(), "user.shop", "north", 5, 0), 0);
    const std::string acl = AclOf(Goods());
    ASSERT_NE(acl.find("user:4242:r--"), std::string::npos) << acl;
    ASSERT_NE(acl.find("group::---"), std::string::npos) << acl;
    struct stat before {};
    ASSERT_EQ(::stat(Goods().c_str(), &before), 0);

    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    for (const std::string& path : {Goods(), Goods() + ".bak"}) {
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_gid, 100u) << path;
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << path;
        EXPECT_EQ(AclOf(path), acl) << path;
    }
    char value[16] = {};
    EXPECT_EQ(::getxattr(Goods().c_str(), "user.shop", value, sizeof value), 5);
    EXPECT_STREQ(value, "north");
}

// A copy that root keeps of a user's file is the user's, as the file is.
TEST_F(SafeSaveTest, ACopyRootKeepsBelongsToTheFilesOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: to give a file away";
    WriteBytes(Goods(), "old\r\n");
    ASSERT_EQ(::chown(Goods().c_str(), 65534, 100), 0);
    ASSERT_EQ(::chmod(Goods().c_str(), 0640), 0);
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    for (const std::string& path : {Goods(), Goods() + ".bak"}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u) << path;
        EXPECT_EQ(info.st_gid, 100u) << path;
        EXPECT_EQ(info.st_mode & 07777, 0640u) << path;
    }
}

// Where the ACL cannot be set on the new file, the file is rewritten in
// place and keeps its rights exactly.
TEST_F(SafeSaveTest, AnAclThatCannotBeKeptHasTheFileRewrittenInPlace) {
    WriteBytes(Goods(), "old\r\n");
    ASSERT_EQ(::chmod(Goods().c_str(), 0600), 0);
    ASSERT_EQ(std::system(("setfacl -m u:4242:rw '" + Goods() + "'").c_str()), 0);
    {
        TSysOverride guard;
        guard.Calls().Fsetxattr = [](int, const char*, const void*, size_t, int) { return errno = ENOTSUP, -1; };
        TTextFile file;
        file.Assign(Goods());
        EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    }
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    EXPECT_NE(AclOf(Goods()).find("user:4242:rw-"), std::string::npos);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// ---- a writable file in a folder that refuses new files ------------------------------

// What the file held when it was cut to the new content.
std::string FileWatched;
std::string FileAtTruncate;

int WatchedFtruncate(int fd, off_t size) {
    FileAtTruncate = ReadBytes(FileWatched);
    return DefaultSysCalls().Ftruncate(fd, size);
}

TEST_F(SafeSaveTest, WritableFileInAReadOnlyFolderIsRewrittenInPlace) {
    if (asnobody::RerunAsNobody()) return;
    const std::string old = Repeat("Старое\r\nИндия\r\n7\r\n", 50000);
    const std::string shorter = "Новое\r\nКитай\r\n1\r\n";
    WriteBytes(Goods(), old);
    ASSERT_EQ(::chmod(Goods().c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(Goods().c_str(), &before), 0);
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);

    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    FileWatched = Goods();
    FileAtTruncate.clear();
    {
        TSysOverride guard;
        guard.Calls().Ftruncate = &WatchedFtruncate;
        EXPECT_EQ(SaveText(file, shorter), 0);
    }
    EXPECT_EQ(ReadBytes(Goods()), shorter);
    // Before the cut: the new content at the front, the old one's rest, the
    // journal's start at the old end, and the sealed new content.
    EXPECT_TRUE(FileAtTruncate.starts_with(shorter));
    EXPECT_EQ(FileAtTruncate.substr(old.size(), 1), "\x1a");
    EXPECT_NE(FileAtTruncate.find(shorter, old.size()), std::string::npos);
    struct stat after {};
    ASSERT_EQ(::stat(Goods().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});

    // A longer content, after a rewrite that a kill left before its seal:
    // that one is cut back first. Our own rewrite is no outside change.
    ASSERT_TRUE(hot_journal::LeaveCutShort(Goods(), old, hot_journal::TStop::BeforeSeal));
    EXPECT_EQ(SaveText(file, old + old), 0);
    EXPECT_TRUE(ReadBytes(Goods()) == old + old);
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// A copy to keep aside, in a folder that refuses it: it is kept in the
// cache folder, and stays there; the save goes on in place.
TEST_F(SafeSaveTest, ACopyAsideInAReadOnlyFolderIsKeptInTheCacheFolder) {
    if (asnobody::RerunAsNobody()) return;
    WriteBytes(Goods(), "loaded\r\n");
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    WriteBytes(Goods(), "outside\r\n");
    EXPECT_EQ(SaveText(file, "ours\r\n"), 0);
    file.PreserveOnNextRewrite();
    EXPECT_EQ(SaveText(file, "ours again\r\n"), 0);

    EXPECT_EQ(ReadBytes(Goods()), "ours again\r\n");
    const std::string kept = CacheName() + ".bak";
    EXPECT_EQ(CacheListing(), (std::vector<std::string>{kept, kept + ".1"}));
    EXPECT_EQ(SaveText(file, "ours once more\r\n"), 0);  // the request was used up
    EXPECT_EQ(CacheListing(), (std::vector<std::string>{kept, kept + ".1"}));
    EXPECT_EQ(ReadBytes(CacheFolder() + "/" + kept), "outside\r\n");
    EXPECT_EQ(ReadBytes(CacheFolder() + "/" + kept + ".1"), "ours\r\n");
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// The names in the cache folder are short whatever the register's path,
// and distinct where the paths differ only by a '/' and a '%'.
TEST_F(SafeSaveTest, CacheNamesAreBoundedAndDistinct) {
    ASSERT_EQ(::mkdir(PathOf("x%y").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(PathOf("x").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(PathOf("x/y").c_str(), 0755), 0);
    const std::string one = NameInTheCache(PathOf("x%y/goods.txt"));
    const std::string other = NameInTheCache(PathOf("x/y/goods.txt"));
    EXPECT_NE(one, other);
    EXPECT_TRUE(one.ends_with("%goods.txt")) << one;
    EXPECT_LE(NameInTheCache("/" + std::string(250, 'a') + "/" + std::string(250, 'b') + "/goods.txt").size(), 100u);
}

// A register about 270 bytes deep in a read-only folder saves.
TEST_F(SafeSaveTest, ADeepRegisterInAReadOnlyFolderSaves) {
    if (asnobody::RerunAsNobody()) return;
    std::string folder = FFolder;
    while (folder.size() < 260) {
        folder += "/" + std::string(40, 'd');
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    const std::string goods = folder + "/goods.txt";
    WriteBytes(goods, "old\r\n");
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    TTextFile file;
    file.Assign(goods);
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    EXPECT_EQ(ReadBytes(goods), "new\r\n");
    EXPECT_EQ(CacheListing(), std::vector<std::string>{});
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

// The cache folder, for a copy that a read-only folder refuses, is made
// when missing, with mode 0700; without XDG_CACHE_HOME it is ~/.cache/zakromnik.
TEST_F(SafeSaveTest, TheCacheFolderIsMadeInTheHomeFolder) {
    if (asnobody::RerunAsNobody()) return;
    const std::string home = FCacheHome + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ::unsetenv("XDG_CACHE_HOME");
    const char* homeBefore = std::getenv("HOME");
    const std::string savedHome = homeBefore != nullptr ? homeBefore : "";
    ::setenv("HOME", home.c_str(), 1);
    WriteBytes(Goods(), "old\r\n");
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    TTextFile file;
    file.Assign(Goods());
    file.PreserveOnNextRewrite();
    const int code = SaveText(file, "new\r\n");
    ::setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    struct stat info {};
    ASSERT_EQ(::stat((home + "/.cache/zakromnik").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(NamesIn(home + "/.cache/zakromnik"), std::vector<std::string>{CacheName() + ".bak"});
}

// Only a file that may be read and written is rewritten in place.
TEST_F(SafeSaveTest, OtherRefusedSavesStayRefused) {
    if (asnobody::RerunAsNobody()) return;
    WriteBytes(Goods(), "old\r\n");
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);

    ASSERT_EQ(::chmod(Goods().c_str(), 0444), 0);
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(SaveText(file, "new\r\n"), 5);  // the file itself is read-only
    ASSERT_EQ(::chmod(Goods().c_str(), 0200), 0);
    EXPECT_EQ(SaveText(file, "new\r\n"), 5);  // its rewrite cannot read it
    ASSERT_EQ(::chmod(Goods().c_str(), 0644), 0);

    TTextFile missing;
    missing.Assign(PathOf("new.txt"));
    EXPECT_EQ(SaveText(missing, "new\r\n"), 5);  // nothing to rewrite
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");

    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// A failure of the rewrite in place before its seal cuts the file back to
// the old content, byte for byte, before it is reported; one after the seal
// leaves the rewrite for the next load, which completes it. A full disk
// refuses the blocks that the file does not have yet.
struct TInPlaceFailure {
    const char* Name;
    void (*Install)(filesys::TSysCalls& calls);
    int Code;
    bool Sealed;
};

int WritesLeft = -1;   // the write of the file that fails whatever it writes
off_t BlocksHeld = 0;  // the old file's size
ssize_t WriteOnAFullDisk(int fd, const void* data, size_t size) {
    if (sys_faults::IsTheFile(fd, "goods.txt") &&
        (WritesLeft-- == 0 || DefaultSysCalls().Lseek(fd, 0, SEEK_CUR) + off_t(size) > BlocksHeld)) {
        errno = ENOSPC;
        return -1;
    }
    return DefaultSysCalls().Write(fd, data, size);
}
bool TruncateFailed = false;
int TruncateFailingOnce(int fd, off_t size) {
    if (TruncateFailed) return DefaultSysCalls().Ftruncate(fd, size);
    TruncateFailed = true;
    return errno = EIO, -1;
}

std::vector<TInPlaceFailure> InPlaceFailures() {
    return {
        {"FirstWrite", [](auto& c) { WritesLeft = 0, c.Write = &WriteOnAFullDisk; }, 112, false},
        {"DiskFullPastTheOldSize", [](auto& c) { WritesLeft = -1, c.Write = &WriteOnAFullDisk; }, 112, false},
        {"Truncate", [](auto& c) { TruncateFailed = false, c.Ftruncate = &TruncateFailingOnce; }, 1000 + EIO, true},
        {"Fsync", [](auto& c) { c.Fsync = [](int) { return errno = EIO, -1; }; }, 1000 + EIO, false},
    };
}

void PrintTo(const TInPlaceFailure& failure, std::ostream* out) { *out << failure.Name; }

class SafeSaveInPlaceFailure : public SafeSaveTest, public ::testing::WithParamInterface<TInPlaceFailure> {};

TEST_P(SafeSaveInPlaceFailure, PutsTheOldContentBack) {
    if (asnobody::RerunAsNobody()) return;
    const std::string old = Repeat("Старое\r\nИндия\r\n7\r\n", 50000);
    WriteBytes(Goods(), old);
    BlocksHeld = static_cast<off_t>(old.size());
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    TTextFile file;
    file.Assign(Goods());
    const std::string text = Repeat("Новое, длиннее\r\nКитай\r\n1\r\n", 60000);
    {
        // The journal's start is written before the failure is installed.
        file.Rewrite();
        ASSERT_EQ(file.IOResult(), 0);
        TSysOverride guard;
        GetParam().Install(guard.Calls());
        for (std::size_t at = 0; at < text.size(); at += 1000) {
            WriteText(file, std::string_view(text).substr(at, 1000));
        }
        file.Close();
        EXPECT_EQ(file.IOResult(), GetParam().Code);
        EXPECT_TRUE(IsClosed(file));
    }
    if (GetParam().Sealed) {
        EXPECT_TRUE(hot_journal::IsSealed(Goods()));
        EXPECT_EQ(Load(file), 0);  // completes the rewrite
        EXPECT_TRUE(ReadBytes(Goods()) == text);
    } else {
        EXPECT_TRUE(ReadBytes(Goods()) == old) << "the old content is not back";
    }
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

INSTANTIATE_TEST_SUITE_P(Injected, SafeSaveInPlaceFailure, ::testing::ValuesIn(InPlaceFailures()),
                         [](const ::testing::TestParamInfo<TInPlaceFailure>& test) { return test.param.Name; });

// An empty new content: a seal whose sync fails still leaves the old
// content.
TEST_F(SafeSaveTest, AnEmptyRewriteInPlaceThatFailsPutsTheOldContentBack) {
    if (asnobody::RerunAsNobody()) return;
    WriteBytes(Goods(), "old\r\n");
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    TTextFile file;
    file.Assign(Goods());
    {
        TSysOverride guard;
        static bool failed = false;
        guard.Calls().Fsync = [](int fd) {
            if (failed || !sys_faults::IsTheFile(fd, "/goods.txt")) return DefaultSysCalls().Fsync(fd);
            failed = true;
            return errno = EIO, -1;
        };
        EXPECT_EQ(SaveText(file, ""), 1000 + EIO);
    }
    EXPECT_EQ(ReadBytes(Goods()), "old\r\n");
    EXPECT_EQ(CacheListing(), std::vector<std::string>{});
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
}

// A rewrite killed before its seal: every reader sees the old content, and
// a load that may write cuts the rest away. One killed after its seal, the
// front torn: a reader that may not write is told the file is being
// rewritten, and a load that may write completes it before it reads.
TEST_F(SafeSaveTest, ARewriteCutShortIsCutBackOrCompletedByTheNextLoad) {
    if (asnobody::RerunAsNobody()) return;
    const std::string old = Repeat("Старое\r\nИндия\r\n7\r\n", 50000);
    const std::string next = Repeat("Новое\r\nКитай\r\n1\r\n", 70000);
    WriteBytes(Goods(), old);
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    ASSERT_TRUE(hot_journal::LeaveCutShort(Goods(), next, hot_journal::TStop::BeforeSeal));
    ASSERT_TRUE(ReadBytes(Goods()).starts_with(old + "\x1a"));
    TTextFile reader;
    reader.Assign(Goods());
    reader.ReadOnly();
    EXPECT_EQ(Load(reader), 0);
    EXPECT_GT(ReadBytes(Goods()).size(), old.size()) << "a reader that only reads cut the file";
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    EXPECT_TRUE(ReadBytes(Goods()) == old);

    ASSERT_TRUE(hot_journal::LeaveCutShort(Goods(), next, hot_journal::TStop::AfterCopy));
    ASSERT_TRUE(ReadBytes(Goods()).starts_with(next));
    TTextFile late;
    late.Assign(Goods());
    late.ReadOnly();
    EXPECT_EQ(Load(late), kCodeBeingRewritten);
    EXPECT_TRUE(hot_journal::IsSealed(Goods()));
    EXPECT_EQ(Load(file), 0);
    EXPECT_TRUE(ReadBytes(Goods()) == next);
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
}

// Another program appends to the file while it is rewritten in place (here
// while the seal is synced): what it wrote is kept in the next copy before
// the copy to the front overwrites anything.
std::string AppendedTo;
TEST_F(SafeSaveTest, WhatAnotherProgramAppendsDuringARewriteIsKept) {
    WriteBytes(Goods(), "old\r\n");
    ASSERT_EQ(::link(Goods().c_str(), PathOf("also.txt").c_str()), 0);  // the file is rewritten in place
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    AppendedTo = Goods();
    {
        TSysOverride guard;
        guard.Calls().Fsync = [](int fd) {
            if (!AppendedTo.empty() && sys_faults::IsTheFile(fd, "/goods.txt")) {
                const int other = ::open(AppendedTo.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                EXPECT_EQ(::write(other, "appended\r\n", 10), 10);
                ::close(other);
                AppendedTo.clear();
            }
            return DefaultSysCalls().Fsync(fd);
        };
        EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    }
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"also.txt", "goods.txt", "goods.txt.bak"}));
    EXPECT_TRUE(ReadBytes(PathOf("goods.txt.bak")).ends_with("appended\r\n"));
}

// A journal that the cache-folder scheme of earlier versions left is never
// read: the file loads and saves as it is.
TEST_F(SafeSaveTest, AnOldJournalInTheCacheFolderIsIgnored) {
    WriteBytes(Goods(), "current\r\n");
    ASSERT_EQ(user_folders::MakeFolders(CacheFolder()), 0);
    const std::string old = user_folders::CacheFileOf(Goods(), ".journal");
    WriteBytes(old, "zakromnik journal 00000000000000000005 0000000000000000\n" + Goods() + "\nstale");
    TTextFile file;
    file.Assign(Goods());
    EXPECT_EQ(Load(file), 0);
    EXPECT_EQ(ReadBytes(Goods()), "current\r\n");
    EXPECT_EQ(SaveText(file, "new\r\n"), 0);
    EXPECT_EQ(ReadBytes(Goods()), "new\r\n");
    EXPECT_TRUE(fs::exists(old));
}

// A rewrite cut short, then the file given another content from outside
// (as `cat new > goods.txt` does): the journal went with the old content,
// and the next load rolls nothing back over the new one.
TEST_F(SafeSaveTest, AFileRewrittenAfterAKillIsNeverRolledBack) {
    if (asnobody::RerunAsNobody()) return;
    const std::string old = Repeat("Старое\r\nИндия\r\n7\r\n", 50000);
    WriteBytes(Goods(), old);
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    for (const auto stop : {hot_journal::TStop::BeforeSeal, hot_journal::TStop::AfterSeal}) {
        WriteBytes(Goods(), old);
        ASSERT_TRUE(hot_journal::LeaveCutShort(Goods(), Repeat("Новое\r\nКитай\r\n1\r\n", 60000), stop));
        WriteBytes(Goods(), "Чай\r\nИндия\r\n3\r\n");
        TTextFile file;
        file.Assign(Goods());
        EXPECT_EQ(Load(file), 0);
        EXPECT_EQ(ReadBytes(Goods()), "Чай\r\nИндия\r\n3\r\n");
    }
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
}

// ---- kills and limits, in child processes --------------------------------------------

std::unique_ptr<TGoods> Register(const char* stem, std::int32_t count) {
    auto goods = std::make_unique<TGoods>();
    for (std::int32_t i = 1; i <= count; ++i) {
        goods->Add(goods_testing::MakeGood(std::string(stem) + " " + std::to_string(i), i % 3 ? "Китай" : "Перу", i));
    }
    return goods;
}

// Saves the goods to the path in a child process and ends it with the
// save's code (0, or the I/O error's code, or 99 for any other failure).
[[noreturn]] void SaveAndExit(const TGoods& goods, const std::string& path) {
    TTextFile file;
    file.Assign(path);
    int code = 0;
    try {
        goods.SaveToFile(file);
    } catch (const EInOutError& error) {
        code = error.ErrorCode();
    } catch (...) {
        code = 99;
    }
    std::_Exit(code);
}

// The saver of a kill test dies by SIGKILL at the write call with this
// number: a kill between any two of the save's writes.
int WritesBeforeTheKill = -1;
int WritesCounted = 0;
ssize_t WriteOrDie(int fd, const void* data, size_t size) {
    if (WritesBeforeTheKill-- == 0) ::raise(SIGKILL);
    return DefaultSysCalls().Write(fd, data, size);
}
ssize_t CountedWrite(int fd, const void* data, size_t size) {
    ++WritesCounted;
    return DefaultSysCalls().Write(fd, data, size);
}

// Killed at random moments of a save that rewrites a large register in
// place (the journal's writes included), then started again: the load that
// follows finds the old or the new content, never a torn file, and no
// rewrite is left.
TEST_F(SafeSaveTest, KillDuringTheRewriteInPlaceThenAStartFindsOldOrNew) {
    if (asnobody::RerunAsNobody()) return;
    const auto newGoods = Register("Изделие", 200000);
    const std::string old = goods_testing::SavedForm(*Register("Товар", 190000));
    const std::string fresh = goods_testing::SavedForm(*newGoods);
    WriteBytes(Goods(), old);
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);

    // One save undisturbed: the write calls that a save makes.
    WritesCounted = 0;
    {
        TSysOverride guard;
        guard.Calls().Write = &CountedWrite;
        TTextFile file;
        file.Assign(Goods());
        ASSERT_EQ(goods_testing::MessageOf([&] { newGoods->SaveToFile(file); }), "<nothing raised>");
    }
    ASSERT_TRUE(ReadBytes(Goods()) == fresh);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> killAt(0, WritesCounted);
    int torn = 0;
    for (int kill = 0; kill < 30; ++kill) {
        WriteBytes(Goods(), old);
        const int writes = killAt(random);
        const int status = child_process::RunForked([&] {
            WritesBeforeTheKill = writes;
            TSysOverride guard;
            guard.Calls().Write = &WriteOrDie;
            SaveAndExit(*newGoods, Goods());
        });
        const bool killed = status == 128 + SIGKILL;
        ASSERT_TRUE(killed || status == 0) << status;
        if (ReadBytes(Goods()) != old && ReadBytes(Goods()) != fresh) ++torn;

        TTextFile start;
        start.Assign(Goods());
        ASSERT_EQ(Load(start), 0);
        const std::string now = ReadBytes(Goods());
        ASSERT_TRUE(now == old || now == fresh) << "killed at write " << writes << ": a torn file after the start";
        if (!killed) {
            EXPECT_TRUE(now == fresh);
        }
        ASSERT_FALSE(hot_journal::IsSealed(Goods())) << "killed at write " << writes;
    }
    std::printf("in-place kills: %d of 30 left the file torn until the start; a save makes %d writes\n", torn,
                WritesCounted);
    EXPECT_GT(torn, 0) << "no kill fell in the rewrite";
}

// With SIGXFSZ ignored, a file-size limit fails the save with EFBIG: the
// old file stays and nothing is left beside it but a whole copy, when one
// was asked for and the limit let it be made.
struct TLimitCase {
    const char* Name;
    bool KeepCopy;
    bool LimitAboveTheOldFile;
};

class SafeSaveLimit : public SafeSaveTest, public ::testing::WithParamInterface<TLimitCase> {};

TEST_P(SafeSaveLimit, FailsTheSaveWithCode112AndKeepsTheFile) {
    const auto goods = Register("Tovar", 20000);
    const std::string old = Repeat("Old\r\nIndia\r\n7\r\n", 10000);
    WriteBytes(Goods(), old);
    const rlim_t limit = GetParam().LimitAboveTheOldFile ? old.size() + 100 : 4096;
    const int status = child_process::RunForked([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit low = {limit, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &low) != 0) std::_Exit(98);
        TTextFile file;
        file.Assign(Goods());
        if (GetParam().KeepCopy) file.PreserveOnNextRewrite();
        int code = 0;
        try {
            goods->SaveToFile(file);
        } catch (const EInOutError& error) {
            code = error.ErrorCode();
        }
        std::_Exit(code);
    });
    ASSERT_LT(status, 128) << "the save was killed: " << status;
    EXPECT_EQ(status, 112);
    EXPECT_TRUE(ReadBytes(Goods()) == old);
    if (GetParam().KeepCopy && GetParam().LimitAboveTheOldFile) {
        EXPECT_TRUE(ReadBytes(Goods() + ".bak") == old);
        EXPECT_EQ(Listing(), (std::vector<std::string>{"goods.txt", "goods.txt.bak"}));
    } else {
        EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, SafeSaveLimit,
                         ::testing::Values(TLimitCase{"BelowTheFile", false, false},
                                           TLimitCase{"AboveTheOldFile", false, true},
                                           TLimitCase{"BelowTheCopy", true, false},
                                           TLimitCase{"AboveTheCopy", true, true}),
                         [](const ::testing::TestParamInfo<TLimitCase>& test) { return test.param.Name; });

}  // namespace
