// A register that several users share, each step run as one of them with
// setpriv: which saves replace goods.txt and which rewrite it in place, what
// the file is like after each, and saves killed part way through a rewrite
// in place, followed by the check tool and a start as the file's owner. The
// users and the group are ids that no one else on the machine uses.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Cp1251.h"
#include "Goods.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/GoodsTesting.h"
#include "support/HotJournal.h"
#include "support/RunnableByAnyone.h"
#include "support/ScratchFolder.h"

namespace {

using file_bytes::ReadBytes;
using file_bytes::WriteBytes;

constexpr uid_t kAlice = 42101;  // her group is 42101 too
constexpr uid_t kBob = 42102;
constexpr gid_t kShop = 42200;  // Alice and Bob are both in it
constexpr uid_t kMallory = 42103;

struct TUser {
    uid_t Uid;
    gid_t Gid;
};
constexpr TUser kAliceUser{kAlice, kAlice};
constexpr TUser kBobUser{kBob, kBob};
constexpr TUser kRoot{0, 0};

// The step program run as the user: a load, and with save a good added
// and the register saved. Its output is thrown away.
child_process::TCommand StepCommand(const TUser& user, const std::string& path, bool save) {
    const std::string groups = user.Uid == 0 ? "--clear-groups" : "--groups=" + std::to_string(kShop);
    std::vector<std::string> command = {"setpriv",
                                        "--reuid=" + std::to_string(user.Uid),
                                        "--regid=" + std::to_string(user.Gid),
                                        groups,
                                        "--",
                                        runnable::RunnableByAnyone(ZAK_SHARING_STEP_PATH),
                                        path};
    if (save) command.push_back("--save");
    return child_process::TCommand(command).OutputTo("/dev/null").ErrorsTo("/dev/null");
}

bool RunStep(const TUser& user, const std::string& path, bool save) {
    return child_process::Run(StepCommand(user, path, save)) == 0;
}

std::string AclOf(const std::string& path) { return child_process::RunShell("getfacl -cp '" + path + "' 2>&1").Output; }

class Sharing : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: users are made and taken on as root";
        ASSERT_TRUE(FRoot.IsValid());
        ASSERT_EQ(::mkdir(FFolder.c_str(), 0755), 0);
    }
    std::string Goods() const { return FFolder + "/goods.txt"; }

    scratch::TFolder FRoot{"zak-sharing", 0755};
    const std::string FFolder = FRoot.Path() + "/shop";
};

// ---- which saves replace the file ----------------------------------------------------

struct TShareCase {
    const char* Name;
    mode_t FolderMode;
    uid_t FolderOwner;
    gid_t FolderGroup;
    mode_t FileMode;
    gid_t FileGroup;
    const char* FileAcl;    // setfacl -m on the file, or empty
    const char* FolderAcl;  // setfacl -m on the folder, or empty
    bool HardLink;
    TUser Saver;
    bool InPlace;
};

void PrintTo(const TShareCase& test, std::ostream* out) { *out << test.Name; }

class SharingCase : public Sharing, public ::testing::WithParamInterface<TShareCase> {};

// Alice's file, saved by the case's saver: replaced where the new file can
// be exactly the old one, else rewritten in place; either way its owner,
// group, mode and ACL are what they were, and it holds the new good.
TEST_P(SharingCase, SavesAndKeepsTheFileAsItsOwnerMadeIt) {
    const TShareCase& test = GetParam();
    WriteBytes(Goods(), cp1251::FromUtf8("Чай\r\nИндия\r\n1\r\n"));
    ASSERT_EQ(::chown(Goods().c_str(), kAlice, test.FileGroup), 0);
    ASSERT_EQ(::chmod(Goods().c_str(), test.FileMode), 0);
    if (test.FileAcl[0] != '\0') {
        ASSERT_EQ(std::system(("setfacl -m " + std::string(test.FileAcl) + " " + Goods()).c_str()), 0);
    }
    if (test.HardLink) {
        ASSERT_EQ(::link(Goods().c_str(), (FFolder + "/also.txt").c_str()), 0);
    }
    ASSERT_EQ(::chown(FFolder.c_str(), test.FolderOwner, test.FolderGroup), 0);
    ASSERT_EQ(::chmod(FFolder.c_str(), test.FolderMode), 0);
    if (test.FolderAcl[0] != '\0') {
        ASSERT_EQ(std::system(("setfacl -m " + std::string(test.FolderAcl) + " " + FFolder).c_str()), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(Goods().c_str(), &before), 0);
    const std::string acl = AclOf(Goods());

    ASSERT_TRUE(RunStep(test.Saver, Goods(), true));
    struct stat after {};
    ASSERT_EQ(::stat(Goods().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, test.InPlace) << "in place: inode kept";
    EXPECT_EQ(after.st_uid, kAlice);
    EXPECT_EQ(after.st_gid, test.FileGroup);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(AclOf(Goods()), acl);
    EXPECT_TRUE(ReadBytes(Goods()).ends_with(cp1251::FromUtf8("Кофе\r\nПеру\r\n5\r\n")));
    if (test.HardLink) {
        EXPECT_EQ(ReadBytes(FFolder + "/also.txt"), ReadBytes(Goods()));
    }
    ASSERT_EQ(::chmod(FFolder.c_str(), 0755), 0);
    EXPECT_EQ(scratch::NamesIn(FFolder), test.HardLink ? (std::vector<std::string>{"also.txt", "goods.txt"})
                                                       : std::vector<std::string>{"goods.txt"});
}

const std::string kBobAcl = "u:" + std::to_string(kBob) + ":rw";
const std::string kMalloryDefault = "d:u:" + std::to_string(kMallory) + ":rw";

INSTANTIATE_TEST_SUITE_P(
    Users, SharingCase,
    ::testing::Values(
        TShareCase{"Owner", 0755, kAlice, kAlice, 0640, kAlice, "", "", false, kAliceUser, false},
        TShareCase{"RootForTheOwner", 0755, kAlice, kAlice, 0640, kShop, "", "", false, kRoot, false},
        TShareCase{"CoWorkerWithGroupRights", 02770, kAlice, kShop, 0660, kShop, "", "", false, kBobUser, true},
        TShareCase{"CoWorkerWithAnAclEntry", 0777, kAlice, kAlice, 0600, kAlice, kBobAcl.c_str(), "", false, kBobUser,
                   true},
        TShareCase{"CoWorkerInAStickyFolder", 03770, 0, kShop, 0660, kShop, "", "", false, kBobUser, true},
        TShareCase{"OwnerInAStickyFolder", 03770, 0, kShop, 0660, kShop, "", "", false, kAliceUser, false},
        TShareCase{"OwnerUnderAFoldersDefaultAcl", 0755, kAlice, kAlice, 0644, kAlice, "", kMalloryDefault.c_str(),
                   false, kAliceUser, false},
        TShareCase{"OwnerOfAHardLink", 0755, kAlice, kAlice, 0644, kAlice, "", "", true, kAliceUser, true},
        TShareCase{"OwnerInAReadOnlyFolder", 0555, kAlice, kAlice, 0644, kAlice, "", "", false, kAliceUser, true}),
    [](const ::testing::TestParamInfo<TShareCase>& test) { return test.param.Name; });

// ---- a co-worker's rewrite in place killed at random moments --------------------------

std::string RegisterBytes(int count, bool withCoffee) {
    TGoods goods;
    for (int i = 1; i <= count; ++i) goods.Add(goods_testing::MakeGood("Товар " + std::to_string(i), "Китай", i));
    if (withCoffee) goods.Add(goods_testing::MakeGood("Кофе", "Перу", 5));
    return goods_testing::SavedForm(goods);
}

// Bob's save of Alice's group file is killed; Alice's check tool then prints
// the old or the new goods whole, or says that the file is being rewritten
// and prints none; her start then finds the old or the new content.
TEST_F(Sharing, ACoWorkersKilledRewriteIsNeverSeenTorn) {
    const std::string old = RegisterBytes(200000, false);
    const std::string fresh = RegisterBytes(200000, true);
    ASSERT_EQ(::chown(FFolder.c_str(), kAlice, kShop), 0);
    ASSERT_EQ(::chmod(FFolder.c_str(), 02770), 0);
    const auto reset = [&] {
        WriteBytes(Goods(), old);
        ASSERT_EQ(::chown(Goods().c_str(), kAlice, kShop), 0);
        ASSERT_EQ(::chmod(Goods().c_str(), 0660), 0);
    };
    reset();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunStep(kBobUser, Goods(), true));
    const auto whole = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(ReadBytes(Goods()) == fresh);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
    const std::string out = FRoot.Path() + "/out";
    const std::string err = FRoot.Path() + "/err";
    int told = 0;
    for (int kill = 0; kill < 12; ++kill) {
        reset();
        child_process::TChild saver(StepCommand(kBobUser, Goods(), true));
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        saver.Kill(SIGKILL);
        const int status = child_process::Run(
            child_process::TCommand({"setpriv", "--reuid=" + std::to_string(kAlice),
                                     "--regid=" + std::to_string(kAlice), "--groups=" + std::to_string(kShop), "--",
                                     runnable::RunnableByAnyone(ZAK_CHECK_PATH), Goods()})
                .OutputTo(out)
                .ErrorsTo(err));
        const std::string printed = ReadBytes(out);
        if (status == 1) {
            ++told;
            EXPECT_EQ(printed, "") << "kill " << kill;
            EXPECT_NE(ReadBytes(err).find("is being rewritten"), std::string::npos) << ReadBytes(err);
        } else {
            EXPECT_EQ(status, 0) << ReadBytes(err);
            EXPECT_TRUE(printed == old || printed == fresh) << "kill " << kill << ": the check tool printed torn goods";
        }
        ASSERT_TRUE(RunStep(kAliceUser, Goods(), false)) << "kill " << kill;
        const std::string now = ReadBytes(Goods());
        ASSERT_TRUE(now == old || now == fresh) << "kill " << kill << ": torn after the start";
    }
    std::printf("co-worker kills: the check tool said 'being rewritten' after %d of 12\n", told);
}

// A sealed rewrite that a kill cut short, its front torn: a start by a user
// who may only read the file loads nothing and leaves it as it is; the
// owner's start completes it.
TEST_F(Sharing, ASealedRewriteIsCompletedOnlyByAUserWhoMayWrite) {
    const std::string old = RegisterBytes(20000, false);
    const std::string fresh = RegisterBytes(30000, true);
    WriteBytes(Goods(), old);
    ASSERT_TRUE(hot_journal::LeaveCutShort(Goods(), fresh, hot_journal::TStop::AfterCopy));
    ASSERT_EQ(::chown(Goods().c_str(), kAlice, kAlice), 0);
    ASSERT_EQ(::chmod(Goods().c_str(), 0644), 0);
    const std::string torn = ReadBytes(Goods());
    EXPECT_FALSE(RunStep(kBobUser, Goods(), false)) << "a reader that may not write loaded a torn file";
    EXPECT_TRUE(ReadBytes(Goods()) == torn);
    EXPECT_TRUE(RunStep(kAliceUser, Goods(), false));
    EXPECT_TRUE(ReadBytes(Goods()) == fresh);
}

}  // namespace
