// The goods file when the system fails a save: every failure that a save
// can meet, made through the text file's table of system calls, and the
// conditions of a real system (read-only and unreadable files, a folder in
// the file's place, a removed current folder, no free descriptors) as an
// unprivileged user. Whatever fails, the user's goods must survive: the file
// keeps its previous content, nothing is left beside it, the collection is
// untouched, and the next save works.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Errors.h"
#include "FileSys.h"
#include "Goods.h"
#include "TextFile.h"
#include "support/AsNobody.h"
#include "support/FileBytes.h"
#include "support/GoodsTesting.h"
#include "support/ScratchFolder.h"
#include "support/SysFaults.h"

using file_bytes::ReadBytes;
using file_bytes::WriteBytes;

namespace {

namespace fs = std::filesystem;
using filesys::TSysCalls;
using filesys::TSysOverride;
using goods_testing::Cp;
using goods_testing::MakeGood;
using goods_testing::MessageOf;
using goods_testing::SavedForm;
using namespace sys_faults;

// Whether the file holds exactly these bytes; tells sizes and the first
// difference rather than printing whole registers.
::testing::AssertionResult Holds(const std::string& path, const std::string& expected) {
    if (!fs::exists(path)) return ::testing::AssertionFailure() << path << " is missing";
    const std::string actual = ReadBytes(path);
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto [differs, unused] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure() << path << " holds " << actual.size() << " bytes instead of "
                                         << expected.size() << ", first different at byte "
                                         << (differs - actual.begin());
}

// The goods as name/country/quantity lines, to compare collections whole.
std::vector<std::string> Snapshot(const TGoods& goods) {
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        const TGood& good = goods.Get(i);
        lines.push_back(std::string(good.Name()) + "/" + std::string(good.Country()) + "/" +
                        std::to_string(good.Quantity()));
    }
    return lines;
}

int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The message of a load or save, "" when it succeeds.
std::string Outcome(const std::string& message) { return message == "<nothing raised>" ? "" : message; }

// Each test works in a fresh folder of its own: goods.txt there holds the
// old register, and the collection holds a new, larger one, large enough to
// be written in many blocks, so that failures fall in the middle of a save.
class GoodsSaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FScratch.IsValid() && FCache.IsValid());
        ::setenv("XDG_CACHE_HOME", FCacheHome.c_str(), 1);
        FOld = Cp("Сахар\r\nБразилия\r\n120\r\nЧай\r\nИндия\r\n0\r\n");
        WriteBytes(FPath, FOld);
        for (std::int32_t i = 1; i <= 20000; ++i) {
            FGoods.Add(MakeGood("Товар " + std::to_string(i), i % 2 ? "Китай" : "Кения", i));
        }
        FBefore = Snapshot(FGoods);
        FFile.Assign(FPath);
        FFile.RemoveLeftTemporary();  // holds the folder, as the window's start does
    }

    // What the cache folder holds: nothing once a save in place is over.
    std::vector<std::string> CacheListing() const { return scratch::NamesIn(FCacheHome + "/zakromnik"); }
    std::vector<std::string> Listing() const { return scratch::NamesIn(FFolder); }

    std::string Save() {
        return Outcome(MessageOf([&] { FGoods.SaveToFile(FFile); }));
    }
    std::string Load(TGoods& goods) {
        return Outcome(MessageOf([&] { goods.LoadFromFile(FFile); }));
    }

    scratch::TFolder FScratch{"zak-faults"};
    // A save in place keeps its copy in a cache folder of the test's own.
    scratch::TFolder FCache{"zak-faults-cache"};
    const std::string FFolder = FScratch.Path();
    const std::string FCacheHome = FCache.Path();
    const std::string FPath = FFolder + "/goods.txt";
    std::string FOld;
    TTextFile FFile;
    TGoods FGoods;
    std::vector<std::string> FBefore;
};

// ---- failures made through the table of system calls -----------------------------

// Fails the one write that Close makes: the others write out at least the
// kWriteBlockSize that Flush waits for.
ssize_t WriteAtClose(int fd, const void* data, size_t size) {
    if (size < kWriteBlockSize) return Failing();
    return System().Write(fd, data, size);
}

// After the failing call, is the old content still in place, or already
// the new one (a failure after the rename)?
enum class TAfter { OldContent, NewContent };

struct TFault {
    const char* Name;
    void (*Install)(TSysCalls& calls);
    TInjection Setting;
    const char* Message;  // "" when the save must succeed regardless
    TAfter After;
};

void PrintTo(const TFault& fault, std::ostream* out) { *out << fault.Name; }

// A folder that refuses the temporary beside goods.txt: the file is
// rewritten in place.
int OpenRefusedBeside(const char* path, int flags, mode_t mode) {
    if (EndsWith(path, "/goods.txt.tmp")) return errno = EACCES, -1;
    return System().Open(path, flags, mode);
}

std::vector<TFault> Faults() {
    const auto temporary = [](TSysCalls& c) { c.Open = &OpenTemporaryBeside; };
    const auto probe = [](TSysCalls& c) { c.Open = &OpenForTheProbe; };
    const auto write = [](TSysCalls& c) { c.Write = &Write; };
    const auto fsync = [](TSysCalls& c) { c.Fsync = &FsyncOfTheFile; };
    const auto close = [](TSysCalls& c) { c.Close = &CloseOfTheTemporary; };
    const auto rename = [](TSysCalls& c) { c.Rename = c.RenameExchange = &Rename; };
    const auto folderFsync = [](TSysCalls& c) { c.Fsync = &FsyncOfTheFolder; };
    const auto folderOpen = [](TSysCalls& c) { c.Open = &OpenTheFolder; };
    const auto old = TAfter::OldContent;
    const auto renamed = TAfter::NewContent;
    const std::string io = "I/O error ";
    return {
        // Opening the new file beside goods.txt. A folder that refuses it
        // has the writable file rewritten in place.
        {"CreateDenied", temporary, {EACCES}, "", renamed},
        {"CreateNotPermitted", temporary, {EPERM}, "", renamed},
        {"CreateTooManyOpenFiles", temporary, {EMFILE}, "Too many open files", old},
        {"CreateTooManyFilesInTheSystem", temporary, {ENFILE}, "Too many open files", old},
        {"CreateDiskFull", temporary, {ENOSPC}, "I/O error 112", old},
        {"CreateReadOnlyDisk", temporary, {EROFS}, "", renamed},
        {"CreateFails", temporary, {EIO}, "I/O error 1005", old},
        // A rewrite in place on a full disk, from the journal's start on:
        // what failed is told, and the file is cut back to its content.
        {"RewriteStartDiskFull",
         [](TSysCalls& c) { c.Open = &OpenRefusedBeside, c.Write = &Write; },
         {ENOSPC, 0},
         "I/O error 112",
         old},
        {"RewriteWriteDiskFull",
         [](TSysCalls& c) { c.Open = &OpenRefusedBeside, c.Write = &Write; },
         {ENOSPC, 1},
         "I/O error 112",
         old},
        // The test of goods.txt itself before anything is written.
        {"ProbeDenied", probe, {EACCES}, "File access denied", old},
        {"ProbeBusy", probe, {ETXTBSY}, "I/O error 1026", old},
        {"ProbeTooManyOpenFiles", probe, {EMFILE}, "Too many open files", old},
        {"ProbeCannotStat", [](TSysCalls& c) { c.Fstat = &Fstat; }, {EIO}, "I/O error 1005", old},
        {"LinkTestFails", [](TSysCalls& c) { c.Lstat = &Lstat; }, {EACCES}, "File access denied", old},
        {"ModeCannotBeKept", [](TSysCalls& c) { c.Fchmod = &Fchmod; }, {EPERM}, "File access denied", old},
        // Writing: the first, a middle and the last block, whole or short.
        {"FirstWriteFails", write, {EIO, 0}, "I/O error 1005", old},
        {"MiddleWriteFails", write, {EIO, 3}, "I/O error 1005", old},
        {"MiddleWriteDiskFull", write, {ENOSPC, 3}, "I/O error 112", old},
        {"MiddleWriteQuotaExceeded", write, {EDQUOT, 3}, "I/O error 112", old},
        {"MiddleWriteTooLarge", write, {EFBIG, 3}, "I/O error 112", old},
        {"LastWriteAtCloseFails", [](TSysCalls& c) { c.Write = &WriteAtClose; }, {ENOSPC}, "I/O error 112", old},
        {"ShortWritesThenDiskFull", write, {ENOSPC, 40, 1000}, "I/O error 112", old},
        {"WriteTakesNothing", write, {0, 2}, "I/O error 112", old},
        {"ShortWritesOnly", write, {0, -1, 777}, "", renamed},
        {"WriteInterrupted", [](TSysCalls& c) { c.Write = &InterruptedWrite; }, {0, 2}, "", renamed},
        // Making the new content durable and putting it in place.
        {"FsyncFails", fsync, {EIO}, "I/O error 1005", old},
        {"FsyncDiskFull", fsync, {ENOSPC}, "I/O error 112", old},
        {"CloseFails", close, {EIO, 0}, "I/O error 1005", old},
        {"CloseDiskFull", close, {ENOSPC, 0}, "I/O error 112", old},
        {"RenameDenied", rename, {EACCES}, "File access denied", old},
        {"RenameReadOnlyDisk", rename, {EROFS}, "File access denied", old},
        {"RenameDiskFull", rename, {ENOSPC}, "I/O error 112", old},
        {"RenameAcrossDevices", rename, {EXDEV}, "I/O error 1018", old},
        {"RenameBusy", rename, {EBUSY}, "I/O error 1016", old},
        // After the rename: the new content is in place, and a failure to
        // make the folder durable is still reported.
        {"FolderFsyncFails", folderFsync, {EIO}, "I/O error 1005", renamed},
        {"FolderCannotBeOpened", folderOpen, {EMFILE}, "Too many open files", renamed},
        // The owner cannot be kept: the save goes on (only root tries).
        {"OwnerCannotBeKept", [](TSysCalls& c) { c.Fchown = &Fchown; }, {EPERM}, "", renamed},
    };
}

class InjectedSaveFault : public GoodsSaveFaults, public ::testing::WithParamInterface<TFault> {};

TEST_P(InjectedSaveFault, KeepsTheFileTheGoodsAndNothingBeside) {
    const TFault& fault = GetParam();
    const int descriptors = OpenDescriptors();
    std::string message;
    {
        Injection = fault.Setting;
        TSysOverride guard;
        fault.Install(guard.Calls());
        message = Save();
    }
    EXPECT_EQ(message, fault.Message);
    EXPECT_TRUE(Holds(FPath, fault.After == TAfter::OldContent ? FOld : SavedForm(FGoods)));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    EXPECT_EQ(CacheListing(), std::vector<std::string>{});
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the save left a descriptor open";
    EXPECT_TRUE(Snapshot(FGoods) == FBefore) << "the save changed the collection";

    // Once the system works again, the same file saves.
    EXPECT_EQ(Save(), "");
    EXPECT_TRUE(Holds(FPath, SavedForm(FGoods)));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

INSTANTIATE_TEST_SUITE_P(Seam, InjectedSaveFault, ::testing::ValuesIn(Faults()),
                         [](const ::testing::TestParamInfo<TFault>& test) { return std::string(test.param.Name); });

// A failing save after a load that stopped at a bad record: the copy that
// the save was to keep aside is not left half made, and the file stays.
TEST_F(GoodsSaveFaults, FailedSaveAfterAFailedLoadKeepsTheFileAndNoCopy) {
    const std::string broken = Cp("Чай\r\nИндия\r\nмного\r\n");
    WriteBytes(FPath, broken);
    TGoods loaded;
    EXPECT_EQ(Load(loaded), "Invalid numeric input");
    {
        Injection = {ENOSPC, 0};
        TSysOverride guard;
        guard.Calls().Write = &Write;  // the copy is written first
        EXPECT_EQ(Save(), "I/O error 112");
    }
    EXPECT_TRUE(Holds(FPath, broken));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    EXPECT_EQ(Save(), "");
    EXPECT_TRUE(Holds(FPath + ".bak", broken));
    EXPECT_TRUE(Holds(FPath, SavedForm(FGoods)));
}

// ---- the conditions of a real system, as an unprivileged user -----------------------

class GoodsFileAsNobody : public GoodsSaveFaults {};

TEST_F(GoodsFileAsNobody, ReadOnlyFileRefusesTheSaveAndStays) {
    if (asnobody::RerunAsNobody()) return;
    ASSERT_EQ(::chmod(FPath.c_str(), 0444), 0);
    EXPECT_EQ(Save(), "File access denied");
    EXPECT_EQ(Save(), "File access denied");
    EXPECT_TRUE(Holds(FPath, FOld));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    EXPECT_TRUE(Snapshot(FGoods) == FBefore);
}

// Also with a copy to keep aside after a failed load.
TEST_F(GoodsFileAsNobody, ReadOnlyFileAfterAFailedLoadStaysAndNoCopyIsLeft) {
    if (asnobody::RerunAsNobody()) return;
    const std::string broken = Cp("Чай\r\n\r\n3\r\n");
    WriteBytes(FPath, broken);
    ASSERT_EQ(::chmod(FPath.c_str(), 0444), 0);
    TGoods loaded;
    EXPECT_EQ(Load(loaded), "Строка пустая!");
    EXPECT_EQ(Save(), "File access denied");
    EXPECT_TRUE(Holds(FPath, broken));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// The file is writable, the folder is not: the file is rewritten in place.
TEST_F(GoodsFileAsNobody, ReadOnlyFolderSavesTheWritableFileInPlace) {
    if (asnobody::RerunAsNobody()) return;
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    EXPECT_EQ(Save(), "");
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
    EXPECT_TRUE(Holds(FPath, SavedForm(FGoods)));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
    EXPECT_EQ(CacheListing(), std::vector<std::string>{});
}

// Without a cache folder for the copy the save is refused, and the file stays.
TEST_F(GoodsFileAsNobody, ReadOnlyFolderWithoutACacheFolderSavesInPlace) {
    if (asnobody::RerunAsNobody()) return;
    ASSERT_EQ(::chmod(FCacheHome.c_str(), 0500), 0);
    ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    EXPECT_EQ(Save(), "");
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(FCacheHome.c_str(), 0700), 0);
    EXPECT_TRUE(Holds(FPath, SavedForm(FGoods)));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// An unreadable file is never replaced by a register that nobody has read.
TEST_F(GoodsFileAsNobody, UnreadableFileFailsTheLoadAndIsNotOverwritten) {
    if (asnobody::RerunAsNobody()) return;
    ASSERT_EQ(::chmod(FPath.c_str(), 0200), 0);
    EXPECT_EQ(Load(FGoods), "File access denied");
    EXPECT_TRUE(Snapshot(FGoods) == FBefore);
    EXPECT_EQ(Save(), "File access denied");
    ASSERT_EQ(::chmod(FPath.c_str(), 0600), 0);
    EXPECT_TRUE(Holds(FPath, FOld));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

TEST_F(GoodsFileAsNobody, FolderInTheFilesPlaceFailsLoadAndSave) {
    if (asnobody::RerunAsNobody()) return;
    ASSERT_EQ(::unlink(FPath.c_str()), 0);
    ASSERT_EQ(::mkdir(FPath.c_str(), 0755), 0);
    TGoods loaded;
    EXPECT_EQ(Load(loaded), "File access denied");
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_EQ(Save(), "File access denied");
    EXPECT_TRUE(fs::is_directory(FPath));
    EXPECT_TRUE(fs::is_empty(FPath));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// Runs in a child: the current folder is removed under the process, and
// the goods file is the relative "goods.txt" as the window binds it.
void LoadAndSaveInARemovedFolder(const std::string& folder) {
    const std::string gone = folder + "/gone";
    if (::mkdir(gone.c_str(), 0755) != 0 || ::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) {
        std::_Exit(3);
    }
    TTextFile file;
    file.Assign("goods.txt");
    TGoods goods;
    goods.Add(MakeGood("Чай", "Индия", 3));
    std::fprintf(stderr, "load: %s\n", Outcome(MessageOf([&] { goods.LoadFromFile(file); })).c_str());
    std::fprintf(stderr, "save: %s\n", Outcome(MessageOf([&] { goods.SaveToFile(file); })).c_str());
    std::fprintf(stderr, "goods: %d\n", goods.Count());
    std::_Exit(0);
}

TEST_F(GoodsFileAsNobody, RemovedCurrentFolderGivesTheMessages) {
    if (asnobody::RerunAsNobody()) return;
    EXPECT_EXIT(LoadAndSaveInARemovedFolder(FFolder), ::testing::ExitedWithCode(0),
                "load: File not found\nsave: Invalid filename\ngoods: 1\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// Lowers the limit of descriptors so that exactly `free` more can be opened.
// New descriptors take the lowest free numbers below the limit.
void LeaveFreeDescriptors(int free) {
    int limit = 0;
    for (int left = free; left > 0; ++limit) {
        if (::fcntl(limit, F_GETFD) == -1) --left;
    }
    const struct rlimit lowered = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) std::_Exit(3);
}

// Runs in a child: a load of the folder's goods.txt (which fails at a bad
// record when `broken`), then a save, with `free` descriptors to spare.
void LoadAndSaveWithFreeDescriptors(const std::string& path, int free) {
    TTextFile file;
    file.Assign(path);
    TGoods goods;
    goods.Add(MakeGood("Рис", "Китай", 1));
    // The undefined-behaviour checker tests the type of an object through a
    // pipe the first time that it meets the type: it meets the errors here,
    // while descriptors are still free.
    MessageOf([] { throw EInOutError(4); });
    MessageOf([] { throw Exception("warm-up"); });
    LeaveFreeDescriptors(free);
    std::fprintf(stderr, "load: %s\n", Outcome(MessageOf([&] { goods.LoadFromFile(file); })).c_str());
    std::fprintf(stderr, "save: %s\n", Outcome(MessageOf([&] { goods.SaveToFile(file); })).c_str());
    std::_Exit(0);
}

TEST_F(GoodsFileAsNobody, NoFreeDescriptorGivesTooManyOpenFiles) {
    if (asnobody::RerunAsNobody()) return;
    EXPECT_EXIT(LoadAndSaveWithFreeDescriptors(FPath, 0), ::testing::ExitedWithCode(0),
                "load: Too many open files\nsave: Too many open files\n");
    EXPECT_TRUE(Holds(FPath, FOld));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// One descriptor is all that a load and a save need.
TEST_F(GoodsFileAsNobody, TwoFreeDescriptorsLoadAndSave) {
    if (asnobody::RerunAsNobody()) return;
    EXPECT_EXIT(LoadAndSaveWithFreeDescriptors(FPath, 2), ::testing::ExitedWithCode(0), "load: \nsave: \n");
    EXPECT_TRUE(Holds(FPath, Cp("Рис\r\nКитай\r\n1\r\n") + FOld));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

// Keeping a copy aside needs two at once besides the folder: the save is
// refused, and neither the file nor a half copy is left behind.
TEST_F(GoodsFileAsNobody, TwoFreeDescriptorsCannotKeepTheCopyAside) {
    if (asnobody::RerunAsNobody()) return;
    const std::string broken = FOld + Cp("Кофе\r\n");
    WriteBytes(FPath, broken);
    EXPECT_EXIT(LoadAndSaveWithFreeDescriptors(FPath, 2), ::testing::ExitedWithCode(0),
                "load: Строка пустая!\nsave: Too many open files\n");
    EXPECT_TRUE(Holds(FPath, broken));
    EXPECT_EQ(Listing(), std::vector<std::string>{"goods.txt"});
}

}  // namespace
