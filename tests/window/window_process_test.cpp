// The real zakromnik as separate processes: what it answers without a
// display, how a second window on one folder ends, and where a start from
// the desktop menu keeps goods.txt. The windows run on an X server of the
// tests' own (Xvfb, no window manager), where xdotool finds their message
// boxes by caption and answers them with Return as a user does; inotify
// tells which files they open.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/HotJournal.h"
#include "support/RunnableByAnyone.h"
#include "support/ScratchFolder.h"
#include "support/TestNames.h"

using file_bytes::ReadBytes;
using file_bytes::WriteBytes;

namespace {

using namespace std::chrono_literals;

const std::string kGoods = "Tea\r\nIndia\r\n1\r\nRice\r\nChina\r\n7\r\n";

// Waits until the condition holds, checking every 20 ms; false on time out.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Whether another process holds the register lock of the folder, asked the
// way the window takes it.
bool LockedElsewhere(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// The inode of the file the path names now; 0 when there is none.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The environment of the test with some variables set and some removed.
class TEnvironment {
public:
    TEnvironment() {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos) FVariables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    TEnvironment& Set(const std::string& name, const std::string& value) {
        FVariables[name] = value;
        return *this;
    }
    TEnvironment& Unset(const std::string& name) {
        FVariables.erase(name);
        return *this;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (const auto& [name, value] : FVariables) entries.push_back(name + "=" + value);
        return entries;
    }

private:
    std::map<std::string, std::string> FVariables;
};

// One run of a program, its standard output and error in files of the
// stem's name; killed at the end of the test if still running.
class TProcess {
public:
    TProcess(std::vector<std::string> command, const std::string& folder, const TEnvironment& environment,
             const std::string& outputStem)
        : FOutPath(outputStem + ".out"),
          FErrPath(outputStem + ".err"),
          FChild(child_process::TCommand(std::move(command))
                     .InputFrom("/dev/null")
                     .OutputTo(FOutPath)
                     .ErrorsTo(FErrPath)
                     .InFolder(folder)
                     .WithEnvironment(environment.Entries())) {
        if (!FChild.Started()) ADD_FAILURE() << "cannot start the program of " << outputStem;
    }

    bool Running() { return FChild.Running(); }
    // The exit status, or nothing when the process is still running after
    // the time limit.
    std::optional<int> Wait(std::chrono::milliseconds limit = 30s) { return FChild.Wait(limit); }
    void Kill(int signal) { FChild.Kill(signal); }
    pid_t Pid() const { return FChild.Pid(); }
    std::string Out() const { return ReadBytes(FOutPath); }
    std::string Err() const { return ReadBytes(FErrPath); }

private:
    std::string FOutPath;
    std::string FErrPath;
    child_process::TChild FChild;
};

// Counts the opens of one file, and the closes that followed a read.
class TOpenWatch {
public:
    explicit TOpenWatch(const std::string& path) {
        FFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (FFd < 0 || ::inotify_add_watch(FFd, path.c_str(), IN_OPEN | IN_CLOSE | IN_MODIFY) < 0)
            ADD_FAILURE() << "cannot watch " << path;
    }
    ~TOpenWatch() {
        if (FFd >= 0) ::close(FFd);
    }
    TOpenWatch(const TOpenWatch&) = delete;
    TOpenWatch& operator=(const TOpenWatch&) = delete;

    int Opens() { return Drain(), FOpens; }
    int ClosedAfterReading() { return Drain(), FClosedNoWrite; }
    int Changes() { return Drain(), FChanges; }

private:
    void Drain() {
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(FFd, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if ((event->mask & IN_OPEN) != 0) ++FOpens;
                if ((event->mask & IN_CLOSE_NOWRITE) != 0) ++FClosedNoWrite;
                if ((event->mask & (IN_MODIFY | IN_CLOSE_WRITE)) != 0) ++FChanges;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int FFd = -1;
    int FOpens = 0;
    int FClosedNoWrite = 0;
    int FChanges = 0;
};

// The names in a folder.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    return names;
}

// Whether the process holds a flock on the file or folder: one of its
// descriptors is open on it and /proc lists a lock on that descriptor.
// Asked without taking the lock, which would make a window that tries it at
// that moment find its register taken.
bool HoldsLock(TProcess& process, const std::string& path) {
    struct stat wanted {};
    if (::stat(path.c_str(), &wanted) != 0) return false;
    const std::string proc = "/proc/" + std::to_string(process.Pid());
    for (const std::string& fd : Entries(proc + "/fd")) {
        struct stat open {};
        if (::stat((proc + "/fd/" + fd).c_str(), &open) != 0 || open.st_dev != wanted.st_dev ||
            open.st_ino != wanted.st_ino)
            continue;
        std::ifstream info(proc + "/fdinfo/" + fd);
        const std::string text{std::istreambuf_iterator<char>(info), std::istreambuf_iterator<char>()};
        if (text.find(" FLOCK ") != std::string::npos) return true;
    }
    return false;
}

// The tests' X server, started on first use and ended with the program. It
// takes the first display number from :100 up, away from the low numbers
// of the user's own sessions, that no server has locked (/tmp/.XN-lock);
// on a number that another server holds all the same (started with
// -displayfd, which locks none) Xvfb fails at once, leaving that server as
// it was, and the next number is tried.
struct TXServer {
    TXServer() {
        for (int number = 100; number < 200 && !Server; ++number) {
            const std::string name = std::to_string(number);
            if (::access(("/tmp/.X" + name + "-lock").c_str(), F_OK) == 0) continue;
            auto server = std::make_unique<TProcess>(
                std::vector<std::string>{"/usr/bin/Xvfb", ":" + name, "-displayfd", "1", "-nolisten", "tcp"},
                Logs.Path(), TEnvironment(), Logs.Path() + "/xvfb");
            WaitFor([&] { return Ready(*server) || !server->Running(); });
            if (Ready(*server)) {
                Server = std::move(server);
                Number = name;
            }
        }
    }
    // Ended with SIGTERM, on which Xvfb removes its socket file.
    ~TXServer() {
        if (Server) Server->Kill(SIGTERM);
    }
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    std::string Display() const { return ":" + Number; }

private:
    static bool Ready(const TProcess& server) { return server.Out().find('\n') != std::string::npos; }

    scratch::TFolder Logs{"zakromnik-window-xvfb"};
    std::unique_ptr<TProcess> Server;
    std::string Number;
};

std::string TestDisplay() {
    static const TXServer server;
    return server.Display();
}

// A window on the tests' X server. In a UTF-8 locale whatever the caller's (a root shell often has none):
// in the C locale Qt writes the captions' old X property (WM_NAME), by which xdotool finds the windows, as
// bytes that are no Cyrillic.
TEnvironment WindowEnvironment() {
    return TEnvironment()
        .Set("QT_QPA_PLATFORM", "xcb")
        .Set("DISPLAY", TestDisplay())
        .Unset("WAYLAND_DISPLAY")
        .Set("LC_ALL", "C.UTF-8");
}

// xdotool on the tests' X server; what it printed.
std::string XDoTool(const std::vector<std::string>& arguments, const std::string& logStem) {
    std::vector<std::string> command = {"/usr/bin/xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    TProcess tool(command, "/", TEnvironment().Set("DISPLAY", TestDisplay()), logStem);
    tool.Wait();
    return tool.Out();
}

// The shown message box of the process, found by its caption; empty when
// it shows none.
std::string ErrorBoxOf(TProcess& process, const std::string& logStem) {
    return XDoTool({"search", "--all", "--onlyvisible", "--pid", std::to_string(process.Pid()), "--name", "^Ошибка$"},
                   logStem);
}

// Waits for the process's message box and answers it: the box is given
// the keyboard focus and Return pressed, as a user does. False when no box
// came.
bool AnswerErrorBox(TProcess& process, const std::string& logStem) {
    std::string box;
    if (!WaitFor([&] { return !(box = ErrorBoxOf(process, logStem)).empty(); })) return false;
    const std::string id = box.substr(0, box.find('\n'));
    XDoTool({"windowfocus", "--sync", id, "key", "Return"}, logStem);
    return WaitFor([&] { return ErrorBoxOf(process, logStem).empty(); }, 10s);
}

// Sorts the goods in the process's window as a user does: a click into the
// grid, End to its empty last row (where editing and deleting are off), Tab
// past the country list and "Добавить" to "Сортировать", and Space.
bool SortGoods(TProcess& process, const std::string& logStem) {
    std::string window;
    if (!WaitFor([&] {
            return !(window = XDoTool(
                         {"search", "--onlyvisible", "--pid", std::to_string(process.Pid()), "--name", "^Закромник$"},
                         logStem))
                        .empty();
        }))
        return false;
    const std::string id = window.substr(0, window.find('\n'));
    XDoTool({"windowfocus", "--sync", id, "mousemove", "--window", id, "100", "76", "click", "1", "key", "--delay",
             "60", "End", "Tab", "Tab", "Tab", "space"},
            logStem);
    return true;
}

class WindowProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FScratch.IsValid());
        ASSERT_EQ(::mkdir(FFolder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(FLogs.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(FLogs.c_str(), 0777), 0);
    }

    std::unique_ptr<TProcess> Start(const std::vector<std::string>& arguments, const std::string& folder,
                                    const TEnvironment& environment, bool asNobody = false) {
        std::vector<std::string> command;
        if (asNobody) command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        command.push_back(asNobody ? runnable::RunnableByAnyone(ZAK_WINDOW_PATH) : ZAK_WINDOW_PATH);
        command.insert(command.end(), arguments.begin(), arguments.end());
        return std::make_unique<TProcess>(command, folder, environment, NextLog());
    }

    bool AnswerBox(TProcess& process) { return AnswerErrorBox(process, NextLog()); }
    bool Sort(TProcess& process) { return SortGoods(process, NextLog()); }
    bool ShowsBox(TProcess& process) { return !ErrorBoxOf(process, NextLog()).empty(); }
    std::string NextLog() { return FLogs + "/" + std::to_string(++FRuns); }

    scratch::TFolder FScratch{"zakromnik-window-test", 0755};  // reachable by an unprivileged user
    const std::string FRoot = FScratch.Path();
    const std::string FFolder = FRoot + "/register";
    const std::string FLogs = FRoot + "/logs";
    int FRuns = 0;
};

// ---- options -----------------------------------------------------------------

TEnvironment WithoutDisplay() {
    return TEnvironment().Unset("DISPLAY").Unset("WAYLAND_DISPLAY").Unset("QT_QPA_PLATFORM");
}

TEST_F(WindowProcess, HelpNeedsNoDisplay) {
    const auto run = Start({"--help"}, FFolder, WithoutDisplay());
    EXPECT_EQ(run->Wait(), 0) << run->Err();
    EXPECT_EQ(run->Out().rfind("Usage: zakromnik [--data-home]\n", 0), 0u) << run->Out();
    EXPECT_NE(run->Out().find("--version"), std::string::npos);
    EXPECT_EQ(run->Err(), "");
    EXPECT_TRUE(Entries(FFolder).empty());
}

TEST_F(WindowProcess, VersionNeedsNoDisplay) {
    const auto run = Start({"--version"}, FFolder, WithoutDisplay());
    EXPECT_EQ(run->Wait(), 0) << run->Err();
    EXPECT_EQ(run->Out(), "zakromnik " ZAK_EXPECTED_VERSION "\n");
    EXPECT_EQ(run->Err(), "");
}

class WindowBadUsage : public WindowProcess, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(WindowBadUsage, PrintsTheUsageOnStandardErrorAndExits2) {
    WriteBytes(FFolder + "/goods.txt", kGoods);
    const auto run = Start(GetParam(), FFolder, WithoutDisplay());
    EXPECT_EQ(run->Wait(), 2) << run->Err();
    EXPECT_EQ(run->Out(), "");
    EXPECT_EQ(run->Err().rfind("zakromnik: ", 0), 0u) << run->Err();
    EXPECT_NE(run->Err().find("Usage: zakromnik [--data-home]\n"), std::string::npos) << run->Err();
    EXPECT_EQ(Entries(FFolder), std::set<std::string>{"goods.txt"});
}

INSTANTIATE_TEST_SUITE_P(Arguments, WindowBadUsage,
                         ::testing::Values(std::vector<std::string>{"--bogus"}, std::vector<std::string>{"-v"},
                                           std::vector<std::string>{"goods.txt"},
                                           std::vector<std::string>{"--data-home", "--data"},
                                           std::vector<std::string>{"--data-home=/tmp"},
                                           std::vector<std::string>{"-platformx", "offscreen"},
                                           std::vector<std::string>{"--data-home", "-platform"}),
                         test_names::ArgumentsName);

// Qt's own options reach Qt, which takes them out: without a display, the
// window starts on the platform they choose.
class WindowQtOptions : public WindowProcess, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(WindowQtOptions, StartTheWindow) {
    WriteBytes(FFolder + "/goods.txt", kGoods);
    const auto window = Start(GetParam(), FFolder, WithoutDisplay());
    EXPECT_TRUE(WaitFor([&] { return LockedElsewhere(FFolder); })) << window->Err();
    EXPECT_TRUE(window->Running()) << window->Err();
    EXPECT_EQ(window->Out(), "");
}

INSTANTIATE_TEST_SUITE_P(Arguments, WindowQtOptions,
                         ::testing::Values(std::vector<std::string>{"-platform", "offscreen"},
                                           std::vector<std::string>{"--platform", "offscreen", "-style", "fusion"},
                                           std::vector<std::string>{"-reverse", "-style=fusion", "-platform",
                                                                    "offscreen", "-qwindowgeometry", "400x300"}),
                         test_names::ArgumentsName);

// Without a screen for any platform that Qt would try, the window says so
// in one line, with the command that starts it under xvfb-run, and exits
// with 1 before Qt would abort; Qt's options and QT_QPA_PLATFORM keep
// their meaning. XDG_RUNTIME_DIR is an empty folder, without the usual
// socket of a Wayland compositor.
struct TScreenCase {
    const char* Name;
    std::vector<std::string> Arguments;
    std::map<std::string, std::string> Variables;
    bool Starts;
};

class WindowWithoutScreen : public WindowProcess, public ::testing::WithParamInterface<TScreenCase> {};

TEST_P(WindowWithoutScreen, SaysSoInOneLineOrStarts) {
    WriteBytes(FFolder + "/goods.txt", kGoods);
    const std::string runtime = FRoot + "/runtime";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    TEnvironment environment = WithoutDisplay().Set("XDG_RUNTIME_DIR", runtime);
    for (const auto& [name, value] : GetParam().Variables)
        environment.Set(name, value == "DISPLAY" ? TestDisplay() : value);
    std::vector<std::string> arguments = GetParam().Arguments;
    for (std::string& argument : arguments)
        if (argument == "DISPLAY") argument = TestDisplay();
    const auto window = Start(arguments, FFolder, environment);
    if (GetParam().Starts) {
        EXPECT_TRUE(WaitFor([&] { return LockedElsewhere(FFolder); })) << window->Err();
        EXPECT_TRUE(window->Running()) << window->Err();
    } else {
        EXPECT_EQ(window->Wait(), 1) << window->Err();
        const std::string err = window->Err();
        EXPECT_EQ(err.rfind("zakromnik: ", 0), 0u) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
        EXPECT_NE(err.find("графический сеанс"), std::string::npos) << err;
        EXPECT_NE(err.find("graphical session"), std::string::npos) << err;
        EXPECT_NE(err.find(std::string("xvfb-run -a ") + ZAK_WINDOW_PATH), std::string::npos) << err;
    }
    EXPECT_EQ(window->Out(), "");
    EXPECT_EQ(ReadBytes(FFolder + "/goods.txt"), kGoods);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, WindowWithoutScreen,
    ::testing::Values(TScreenCase{"NoDisplayAtAll", {}, {}, false},
                      TScreenCase{"X11WithoutDisplay", {}, {{"QT_QPA_PLATFORM", "xcb"}}, false},
                      TScreenCase{"WaylandWithoutCompositor", {"-platform", "wayland"}, {}, false},
                      TScreenCase{"BothWithoutEither", {}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
                      TScreenCase{"OffscreenByVariable", {}, {{"QT_QPA_PLATFORM", "offscreen:size=800x600"}}, true},
                      TScreenCase{"ListEndingOffscreen", {}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, true},
                      TScreenCase{"OptionOverVariable", {"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "xcb"}}, true},
                      TScreenCase{"X11DisplayOption", {"-display", "DISPLAY"}, {{"LC_ALL", "C.UTF-8"}}, true},
                      TScreenCase{"X11DisplayVariable", {}, {{"DISPLAY", "DISPLAY"}}, true}),
    [](const ::testing::TestParamInfo<TScreenCase>& test) { return std::string(test.param.Name); });

// ---- one window per folder -----------------------------------------------------

// The second window on a folder shows its box and ends, having opened no
// file of the register; the first goes on holding it. As an unprivileged
// user in a folder that user may not write, it is the same.
class SecondWindow : public WindowProcess, public ::testing::WithParamInterface<bool> {};

TEST_P(SecondWindow, EndsWithTheBoxAndTouchesNothing) {
    const bool asNobody = GetParam();
    WriteBytes(FFolder + "/goods.txt", kGoods);
    if (asNobody) {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root: to run the windows as another user";
        ASSERT_EQ(::chmod(FFolder.c_str(), 0555), 0);
    }
    TOpenWatch watch(FFolder + "/goods.txt");

    const auto first = Start({}, FFolder, WindowEnvironment(), asNobody);
    ASSERT_TRUE(WaitFor([&] { return LockedElsewhere(FFolder); })) << first->Err();
    ASSERT_TRUE(WaitFor([&] { return watch.ClosedAfterReading() == 1; })) << "the first window did not load";
    // The lock's open and the load's; the system may merge two opens in a row into one event.
    const int opens = watch.Opens();
    ASSERT_GE(opens, 1);
    const std::set<std::string> before = Entries(FFolder);

    const auto second = Start({}, FFolder, WindowEnvironment(), asNobody);
    EXPECT_TRUE(AnswerBox(*second)) << second->Err();
    EXPECT_EQ(second->Wait(), 1) << second->Err();
    EXPECT_EQ(watch.Opens(), opens) << "the second window opened goods.txt";
    EXPECT_EQ(watch.Changes(), 0);
    EXPECT_EQ(ReadBytes(FFolder + "/goods.txt"), kGoods);
    EXPECT_EQ(Entries(FFolder), before);
    EXPECT_TRUE(first->Running()) << first->Err();
    EXPECT_FALSE(ShowsBox(*first));
}

INSTANTIATE_TEST_SUITE_P(Users, SecondWindow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "UnprivilegedInAReadOnlyFolder" : "Owner");
                         });

TEST_F(WindowProcess, AKilledWindowLeavesNoLock) {
    WriteBytes(FFolder + "/goods.txt", kGoods);
    const auto first = Start({}, FFolder, WindowEnvironment());
    ASSERT_TRUE(WaitFor([&] { return LockedElsewhere(FFolder); })) << first->Err();
    first->Kill(SIGKILL);
    EXPECT_FALSE(LockedElsewhere(FFolder));

    const auto next = Start({}, FFolder, WindowEnvironment());
    EXPECT_TRUE(WaitFor([&] { return LockedElsewhere(FFolder); })) << next->Err();
    EXPECT_TRUE(next->Running()) << next->Err();
    EXPECT_FALSE(ShowsBox(*next));
    EXPECT_EQ(Entries(FFolder), std::set<std::string>{"goods.txt"});
}

// zakromnik-check only reads, and takes no lock: it reads a register that
// a window holds.
TEST_F(WindowProcess, CheckToolReadsARegisterAWindowHolds) {
    WriteBytes(FFolder + "/goods.txt", kGoods);
    const auto window = Start({}, FFolder, WindowEnvironment());
    ASSERT_TRUE(WaitFor([&] { return LockedElsewhere(FFolder); })) << window->Err();
    TProcess check({ZAK_CHECK_PATH, "goods.txt"}, FFolder, TEnvironment(), FLogs + "/check");
    EXPECT_EQ(check.Wait(), 0) << check.Err();
    EXPECT_EQ(check.Out(), kGoods);
    EXPECT_TRUE(window->Running()) << window->Err();
}

// Two folders are two registers: a window in each.
TEST_F(WindowProcess, WindowsInTwoFoldersBothRun) {
    const std::string other = FRoot + "/other";
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    WriteBytes(FFolder + "/goods.txt", kGoods);
    WriteBytes(other + "/goods.txt", kGoods);
    const auto first = Start({}, FFolder, WindowEnvironment());
    const auto second = Start({}, other, WindowEnvironment());
    EXPECT_TRUE(WaitFor([&] { return LockedElsewhere(FFolder) && LockedElsewhere(other); }));
    EXPECT_TRUE(first->Running()) << first->Err();
    EXPECT_TRUE(second->Running()) << second->Err();
}

// Two folders whose goods.txt are one file, by a symbolic link or by a hard
// link, are one register: the second window ends with the box. The first
// holds the real folder and the file.
class TwoFoldersOneFile : public WindowProcess, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoFoldersOneFile, GetOneWindow) {
    const bool symbolic = GetParam();
    const std::string other = FRoot + "/other";
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    const std::string goods = FFolder + "/goods.txt";
    WriteBytes(goods, kGoods);
    const std::string linked = other + "/goods.txt";
    ASSERT_EQ(symbolic ? ::symlink(goods.c_str(), linked.c_str()) : ::link(goods.c_str(), linked.c_str()), 0);

    const auto first = Start({}, other, WindowEnvironment());
    ASSERT_TRUE(WaitFor([&] { return HoldsLock(*first, goods); })) << first->Err();
    EXPECT_TRUE(HoldsLock(*first, symbolic ? FFolder : other));
    const auto second = Start({}, FFolder, WindowEnvironment());
    EXPECT_TRUE(AnswerBox(*second)) << second->Err();
    EXPECT_EQ(second->Wait(), 1) << second->Err();
    EXPECT_TRUE(first->Running()) << first->Err();
    EXPECT_EQ(ReadBytes(goods), kGoods);
}

INSTANTIATE_TEST_SUITE_P(Links, TwoFoldersOneFile, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Symbolic" : "Hard");
                         });

// A folder the user may pass but not list (another's, drwx--x--x) holding
// the user's own goods.txt cannot be opened for its lock; the file's lock
// keeps the second window out.
TEST_F(WindowProcess, FolderThatCannotBeListedGetsOneWindow) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: to run the windows as another user";
    const std::string goods = FFolder + "/goods.txt";
    WriteBytes(goods, kGoods);
    ASSERT_EQ(::chown(goods.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(goods.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(FFolder.c_str(), 0711), 0);

    const auto first = Start({}, FFolder, WindowEnvironment(), true);
    ASSERT_TRUE(WaitFor([&] { return HoldsLock(*first, goods); })) << first->Err();
    EXPECT_FALSE(HoldsLock(*first, FFolder));
    const auto second = Start({}, FFolder, WindowEnvironment(), true);
    EXPECT_TRUE(AnswerBox(*second)) << second->Err();
    EXPECT_EQ(second->Wait(), 1) << second->Err();
    EXPECT_TRUE(first->Running()) << first->Err();
    EXPECT_FALSE(ShowsBox(*first));
    EXPECT_EQ(ReadBytes(goods), kGoods);
}

// A save that put a new file in place of goods.txt moves the file's lock to
// it: a hard link made to the new file afterwards gives no second window.
TEST_F(WindowProcess, LockFollowsTheFileASaveMade) {
    const std::string goods = FFolder + "/goods.txt";
    WriteBytes(goods, kGoods);
    const auto first = Start({}, FFolder, WindowEnvironment());
    ASSERT_TRUE(WaitFor([&] { return HoldsLock(*first, goods); })) << first->Err();
    const ino_t loaded = InodeOf(goods);
    ASSERT_TRUE(Sort(*first)) << first->Err();
    ASSERT_TRUE(WaitFor([&] { return InodeOf(goods) != loaded; })) << "the sort's save made no new file";
    EXPECT_TRUE(WaitFor([&] { return HoldsLock(*first, goods); })) << first->Err();

    const std::string other = FRoot + "/other";
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    ASSERT_EQ(::link(goods.c_str(), (other + "/goods.txt").c_str()), 0);
    const auto second = Start({}, other, WindowEnvironment());
    EXPECT_TRUE(AnswerBox(*second)) << second->Err();
    EXPECT_EQ(second->Wait(), 1) << second->Err();
    EXPECT_TRUE(first->Running()) << first->Err();
    EXPECT_EQ(ReadBytes(goods), "Rice\r\nChina\r\n7\r\nTea\r\nIndia\r\n1\r\n");
}

// A window started on a register whose rewrite in place was sealed and cut
// short, its front torn, completes the rewrite before it reads it, and
// starts on the new content without a box; a goods.txt.tmp that a killed
// save left goes too.
TEST_F(WindowProcess, StartCompletesARegisterWhoseSaveWasCutShort) {
    const std::string goods = FFolder + "/goods.txt";
    const std::string next = "Rice\r\nChina\r\n7\r\n" + kGoods;
    WriteBytes(goods, kGoods);
    WriteBytes(goods + ".tmp", "left by a killed save");
    ASSERT_TRUE(hot_journal::LeaveCutShort(goods, next, hot_journal::TStop::AfterCopy));
    ASSERT_TRUE(hot_journal::IsSealed(goods));
    TOpenWatch watch(goods);
    const auto window = Start({}, FFolder, WindowEnvironment());
    EXPECT_TRUE(WaitFor([&] { return watch.ClosedAfterReading() >= 1; })) << window->Err();
    EXPECT_EQ(ReadBytes(goods), next);
    EXPECT_FALSE(std::filesystem::exists(goods + ".tmp"));
    EXPECT_TRUE(window->Running()) << window->Err();
    EXPECT_FALSE(ShowsBox(*window));
}

// ---- the desktop entry ---------------------------------------------------------

// The entry's command as a launcher runs it: the Exec line split into words,
// its first the program (here the one just built), field codes dropped.
std::vector<std::string> DesktopCommand() {
    std::ifstream entry(ZAK_DESKTOP_ENTRY);
    std::string line;
    while (std::getline(entry, line) && line.rfind("Exec=", 0) != 0) {
    }
    std::vector<std::string> words;
    std::istringstream split(line.substr(std::string("Exec=").size()));
    for (std::string word; split >> word;)
        if (word.size() != 2 || word[0] != '%') words.push_back(word);
    return words;
}

// From "/" or from the home folder, with XDG_DATA_HOME unset: the first
// start makes ~/.local/share/zakromnik and works there; a goods.txt there
// is the one read, and nothing lands in the launcher's folder.
class DesktopEntry : public WindowProcess, public ::testing::WithParamInterface<bool> {};

TEST_P(DesktopEntry, KeepsTheRegisterInTheUsersDataFolder) {
    const std::vector<std::string> command = DesktopCommand();
    ASSERT_FALSE(command.empty());
    EXPECT_EQ(command.front(), "zakromnik");
    const std::vector<std::string> arguments(command.begin() + 1, command.end());

    const std::string home = FRoot + "/home";
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    const bool fromHome = GetParam();
    const std::string launcherFolder = fromHome ? home : "/";
    const TEnvironment environment = WindowEnvironment().Set("HOME", home).Unset("XDG_DATA_HOME");
    const std::string data = home + "/.local/share/zakromnik";

    // First start: the folder is made, and the missing goods.txt is
    // reported in a box, which the user answers.
    {
        const auto window = Start(arguments, launcherFolder, environment);
        ASSERT_TRUE(WaitFor([&] { return LockedElsewhere(data); })) << window->Err();
        EXPECT_TRUE(AnswerBox(*window)) << window->Err();
        struct stat info {};
        ASSERT_EQ(::stat(data.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(window->Running()) << window->Err();
    }

    // Next start: the register there is read, a goods.txt in the launcher's
    // folder is not.
    WriteBytes(data + "/goods.txt", kGoods);
    TOpenWatch kept(data + "/goods.txt");
    std::optional<TOpenWatch> stray;
    if (fromHome) {
        WriteBytes(home + "/goods.txt", "stray\r\n");
        stray.emplace(home + "/goods.txt");
    }
    const auto window = Start(arguments, launcherFolder, environment);
    ASSERT_TRUE(WaitFor([&] { return kept.ClosedAfterReading() == 1; })) << window->Err();
    EXPECT_TRUE(LockedElsewhere(data));
    EXPECT_TRUE(window->Running()) << window->Err();
    EXPECT_FALSE(ShowsBox(*window));
    if (stray) {
        EXPECT_EQ(stray->Opens(), 0);
    }
    EXPECT_EQ(Entries(data), std::set<std::string>{"goods.txt"});
}

INSTANTIATE_TEST_SUITE_P(LauncherFolders, DesktopEntry, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Home" : "Root");
                         });

// A data folder that cannot be made is told in a box, and the window ends.
TEST_F(WindowProcess, DataFolderThatCannotBeMadeIsTold) {
    const std::string blocked = FRoot + "/blocked";
    WriteBytes(blocked, "a file where the folder would go");
    const auto window = Start({"--data-home"}, FFolder, WindowEnvironment().Set("XDG_DATA_HOME", blocked));
    EXPECT_TRUE(AnswerBox(*window)) << window->Err();
    EXPECT_EQ(window->Wait(), 1) << window->Err();
    EXPECT_NE(window->Err().find("zakromnik: "), std::string::npos) << window->Err();
    EXPECT_TRUE(Entries(FFolder).empty());
}

}  // namespace
