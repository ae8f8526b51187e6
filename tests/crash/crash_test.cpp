// Kills a saver of a large register at random moments and checks after every
// kill that the goods file is whole: byte for byte the old or the new
// content, never a mix or a truncation, with at most one temporary file
// beside it, which a later save takes away.
//
// The saver program (crash_saver.cpp) builds its two registers once and
// forks a saving process for every kill. The kills run in a few lanes at
// once, each with a saver program and a folder of its own.
//
// With --backup every save first keeps a copy of the file aside, and the
// kills fall while that copy is made: every goods.txt.bak* found after a
// kill must be whole, byte for byte A or B (it is then removed).
//
// With --in-place every save rewrites the file in place under the journal
// inside it (the saver's folder refuses the temporary). After each kill the
// register is started again, as the window's load starts it: then it must
// be A or B, and no rewrite is left in it.
//
//   crash_test SAVER [KILLS] [--backup | --in-place]   ZAK_CRASH_SEED=n repeats a run's delays.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "CrashRegister.h"
#include "Errors.h"
#include "TextFile.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/HotJournal.h"
#include "support/ScratchFolder.h"

using file_bytes::ReadBytes;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// The whole run must stay well inside the test's time limit.
constexpr auto kTimeBudget = std::chrono::seconds(45);
constexpr int kWaitMilliseconds = 30000;
constexpr int kCalibrationSaves = 3;
constexpr int kLanes = 4;

std::uint64_t SeedOfThisRun() {
    if (const char* given = std::getenv("ZAK_CRASH_SEED")) return std::strtoull(given, nullptr, 10);
    return std::random_device{}();
}

// The saver program as a child process, through whose pipes savers are
// started, and killed, one at a time.
class TSaverProgram {
public:
    TSaverProgram(const std::string& program, const std::string& goodsPath, const char* option) {
        int commands[2];
        int reports[2];
        // Close-on-exec: the programs of the other lanes must not hold these ends.
        if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(reports, O_CLOEXEC) != 0) Die("pipe");
        std::vector<std::string> arguments = {program, goodsPath};
        if (option != nullptr) arguments.emplace_back(option);
        FProgram.emplace(child_process::TCommand(arguments).InputFrom(commands[0]).OutputTo(reports[1]));
        if (!FProgram->Started()) Die("posix_spawn");
        ::close(commands[0]);
        ::close(reports[1]);
        FCommands = commands[1];
        FReports = reports[0];
    }
    ~TSaverProgram() {
        ::close(FCommands);  // end of input ends the program
        FProgram->Wait();
        ::close(FReports);
    }
    TSaverProgram(const TSaverProgram&) = delete;
    TSaverProgram& operator=(const TSaverProgram&) = delete;

    // Starts a saver that saves `first` ('A' or 'B') first; returns its
    // process id once it is about to begin that save, or 0.
    pid_t StartSaver(char first) {
        if (::write(FCommands, &first, 1) != 1 || NextReport() != 'r') return 0;
        int pid = 0;
        for (char& byte : std::span(reinterpret_cast<char*>(&pid), sizeof pid)) {
            if (!Read(byte)) return 0;
        }
        return static_cast<pid_t>(pid);
    }

    // Waits for the next report; 0 when the program ended or took too long.
    char NextReport() {
        char report = 0;
        return Read(report) ? report : 0;
    }

    // SIGKILL, and wait until the program has seen the saver end. Returns
    // the saves that it completed after the last report read, or -1.
    int Kill(pid_t saver) {
        ::kill(saver, SIGKILL);
        int saves = 0;
        for (char report; (report = NextReport()) != 'k';) {
            if (report == 0) return -1;
            if (report == 's') ++saves;
        }
        return saves;
    }

private:
    bool Read(char& byte) {
        struct pollfd ready = {FReports, POLLIN, 0};
        return ::poll(&ready, 1, kWaitMilliseconds) > 0 && ::read(FReports, &byte, 1) == 1;
    }

    [[noreturn]] static void Die(const char* what) {
        std::perror(what);
        std::exit(2);
    }

    std::optional<child_process::TChild> FProgram;
    int FCommands = -1;
    int FReports = -1;
};

class TCrashRun {
public:
    TCrashRun(std::string saver, int kills, std::uint64_t seed, int lane, bool backup, bool inPlace)
        : FSaver(std::move(saver)),
          FKillsWanted(kills),
          FRandom(seed),
          FLane(lane),
          FBackup(backup),
          FInPlace(inPlace) {
        if (!FScratch.IsValid()) {
            std::perror("mkdtemp");
            std::exit(2);
        }
    }
    // The saver program ends before its folder goes.
    ~TCrashRun() { FProgram.reset(); }
    TCrashRun(const TCrashRun&) = delete;
    TCrashRun& operator=(const TCrashRun&) = delete;

    // Returns true when every check held; prints the lane's figures.
    bool Run() {
        const auto start = TClock::now();
        if (PrepareContents() && Calibrate()) {
            KillAtRandom(start);
            FinalCleanSave();
        }
        PrintFigures(TClock::now() - start);
        return FFaults.empty();
    }

    int Kills() const { return FKills; }

private:
    // Each saver is killed after a random delay from the start of its first
    // save, spread over its first two saves (or, with --backup, over twice
    // the time of keeping the copy, which each save does first). Its first
    // save writes the content that the file does not hold, so that every
    // save is a change.
    void KillAtRandom(TClock::time_point start) {
        std::uniform_int_distribution<std::int64_t> delay(0, 2 * KillWindowMicroseconds());
        while (FKills < FKillsWanted && FFaults.empty() && TClock::now() - start < kTimeBudget) {
            const pid_t saver = FProgram->StartSaver(FHeld == 'A' ? 'B' : 'A');
            if (saver == 0) return Fault("the saver did not start");
            std::this_thread::sleep_for(std::chrono::microseconds(delay(FRandom)));
            AfterKill(FProgram->Kill(saver));
        }
        if (FKills < FKillsWanted && FFaults.empty()) Fault("only " + std::to_string(FKills) + " kills in the time");
    }

    // The bytes of A and B as the model saves them, and A as the file that
    // the first saver finds.
    bool PrepareContents() {
        const auto a = crash_register::Make('A');
        const auto b = crash_register::Make('B');
        if (!SaveIn(*b, FGoodsPath)) return false;
        FContentB = ReadBytes(FGoodsPath);
        if (!SaveIn(*a, FGoodsPath)) return false;
        FContentA = ReadBytes(FGoodsPath);
        if (FContentA == FContentB || FContentA.empty()) return Fail("A and B must differ");
        return true;
    }

    bool SaveIn(const TGoods& goods, const std::string& path) {
        TTextFile file;
        file.Assign(path);
        try {
            goods.SaveToFile(file);
        } catch (const Exception& error) {
            return Fail("a clean save failed: " + error.Message());
        }
        return true;
    }

    std::int64_t KillWindowMicroseconds() const { return FBackup ? FCopyMicroseconds : FSaveMicroseconds; }

    // The time that keeping the copy takes: a save that keeps it and stops.
    bool TimeTheCopy() {
        const auto from = TClock::now();
        for (int copy = 0; copy < kCalibrationSaves; ++copy) {
            TTextFile file;
            file.Assign(FGoodsPath);
            file.PreserveOnNextRewrite();
            file.Rewrite();
            if (file.IOResult() != 0) return Fail("the copy could not be kept");
            file.Discard();
        }
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - from);
        FCopyMicroseconds = std::max<std::int64_t>(1, took.count() / kCalibrationSaves);
        for (const auto& entry : fs::directory_iterator(FFolder)) {
            if (entry.path().filename() != "goods.txt") fs::remove(entry.path());
        }
        return true;
    }

    // A save's duration, from a saver that runs a few saves undisturbed.
    // Its kill is the first of the run.
    bool Calibrate() {
        if (FBackup && !TimeTheCopy()) return false;
        FProgram = std::make_unique<TSaverProgram>(FSaver, FGoodsPath,
                                                   FBackup    ? "--keep-copy"
                                                   : FInPlace ? "--in-place"
                                                              : nullptr);
        const pid_t saver = FProgram->StartSaver('B');
        if (saver == 0) return Fail("the saver did not start");
        const auto from = TClock::now();
        for (int save = 0; save < kCalibrationSaves; ++save) {
            if (FProgram->NextReport() != 's') return Fail("the saver did not complete its saves");
        }
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - from);
        FSaveMicroseconds = std::max<std::int64_t>(1, took.count() / kCalibrationSaves);
        AfterKill(FProgram->Kill(saver));
        return true;
    }

    void AfterKill(int savesAfterLastReport) {
        ++FKills;
        if (savesAfterLastReport < 0) return Fault("kill " + std::to_string(FKills) + ": the saver did not end");
        FSavesSeen += savesAfterLastReport;
        if (FInPlace) StartAgain();
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(FFolder)) {
            const std::string name = entry.path().filename();
            if (name.starts_with("goods.txt.bak")) {
                CheckCopy(name);
            } else if (name != "goods.txt") {
                others.push_back(name);
            }
        }
        if (!others.empty()) ++FLeftTemporary;
        if (others.size() > 1) Fault("kill " + std::to_string(FKills) + ": " + Joined(others) + " beside goods.txt");

        if (!fs::exists(FGoodsPath)) return Fault("kill " + std::to_string(FKills) + ": goods.txt is gone");
        const std::string bytes = ReadBytes(FGoodsPath);
        if (bytes == FContentA)
            ++FFoundA, FHeld = 'A';
        else if (bytes == FContentB)
            ++FFoundB, FHeld = 'B';
        else
            Fault("kill " + std::to_string(FKills) + ": goods.txt is neither A nor B: " + Diagnosis(bytes));
    }

    // The load of the window's start, which completes a rewrite that the
    // kill cut short after its seal, or cuts back one cut short before.
    void StartAgain() {
        const std::string bytes = ReadBytes(FGoodsPath);
        if (bytes != FContentA && bytes != FContentB) ++FTornUntilStart;
        TTextFile file;
        file.Assign(FGoodsPath);
        file.Reset();
        for (std::string line; !file.Eof();) file.ReadLineLn(line);
        file.Close();
        if (const int code = file.IOResult())
            Fault("kill " + std::to_string(FKills) + ": the start failed, code " + std::to_string(code));
        if (hot_journal::IsSealed(FGoodsPath))
            Fault("kill " + std::to_string(FKills) + ": a rewrite is left after the start");
    }

    // A kept copy is whole: A or B byte for byte. It goes, so that the next
    // kill finds only what the next saver made.
    void CheckCopy(const std::string& name) {
        const std::string path = FFolder + "/" + name;
        const std::string bytes = ReadBytes(path);
        ++FCopiesFound;
        if (bytes != FContentA && bytes != FContentB) {
            Fault("kill " + std::to_string(FKills) + ": " + name + " is not whole: " + Diagnosis(bytes));
        }
        fs::remove(path);
    }

    // After all the kills, one save that runs to its end leaves only the
    // goods file, whatever the kills left beside it.
    void FinalCleanSave() {
        const auto a = crash_register::Make('A');
        if (!SaveIn(*a, FGoodsPath)) return;
        if (ReadBytes(FGoodsPath) != FContentA) Fault("the final save did not write A");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FFolder)) names.push_back(entry.path().filename());
        if (names != std::vector<std::string>{"goods.txt"}) Fault("after the final save: " + Joined(names));
    }

    std::string Diagnosis(const std::string& bytes) const {
        return std::to_string(bytes.size()) + " bytes (A " + std::to_string(FContentA.size()) + ", B " +
               std::to_string(FContentB.size()) + "), the same as A for " + std::to_string(Common(bytes, FContentA)) +
               " bytes, as B for " + std::to_string(Common(bytes, FContentB));
    }

    static std::size_t Common(const std::string& x, const std::string& y) {
        return static_cast<std::size_t>(
            std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), y.size())), y.begin())
                .first -
            x.begin());
    }

    static std::string Joined(const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text.empty() ? "nothing" : text;
    }

    void PrintFigures(TClock::duration took) const {
        static std::mutex printing;
        const std::lock_guard<std::mutex> lock(printing);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
        std::printf(
            "crash lane %d: %d kills of savers of %d goods in %lld ms; a save takes %lld us, the kills fall "
            "0..%lld us after the first save's start\n",
            FLane, FKills, crash_register::kGoodsCount, static_cast<long long>(ms),
            static_cast<long long>(FSaveMicroseconds), static_cast<long long>(2 * FSaveMicroseconds));
        std::printf(
            "crash lane %d: goods.txt held A after %d kills and B after %d; %d kills left a temporary beside "
            "it; the killed savers had completed %d saves\n",
            FLane, FFoundA, FFoundB, FLeftTemporary, FSavesSeen);
        if (FBackup) {
            std::printf(
                "crash lane %d: keeping the copy takes %lld us, the kills fall 0..%lld us after the save's "
                "start; %d copies found after the kills, each checked whole\n",
                FLane, static_cast<long long>(FCopyMicroseconds), static_cast<long long>(2 * FCopyMicroseconds),
                FCopiesFound);
        }
        if (FInPlace) {
            std::printf("crash lane %d: %d kills left the file torn until the start put it back\n", FLane,
                        FTornUntilStart);
        }
        for (const std::string& fault : FFaults) std::printf("crash lane %d: FAULT: %s\n", FLane, fault.c_str());
        std::fflush(stdout);
    }

    bool Fail(const std::string& fault) {
        Fault(fault);
        return false;
    }
    void Fault(const std::string& fault) { FFaults.push_back(fault); }

    std::string FSaver;
    std::unique_ptr<TSaverProgram> FProgram;
    int FKillsWanted;
    std::mt19937_64 FRandom;
    int FLane;
    scratch::TFolder FScratch{"zak-crash"};
    const std::string FFolder = FScratch.Path();
    const std::string FGoodsPath = FFolder + "/goods.txt";
    std::string FContentA;
    std::string FContentB;
    bool FBackup;
    bool FInPlace;
    int FTornUntilStart = 0;
    std::int64_t FSaveMicroseconds = 0;
    std::int64_t FCopyMicroseconds = 0;
    int FCopiesFound = 0;
    int FKills = 0;
    char FHeld = 'A';  // what goods.txt held after the last kill
    int FFoundA = 0;
    int FFoundB = 0;
    int FLeftTemporary = 0;
    int FSavesSeen = 0;
    std::vector<std::string> FFaults;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: crash_test SAVER [KILLS] [--backup]\n");
        return 2;
    }
    const int kills = argc > 2 ? std::atoi(argv[2]) : 120;
    const bool backup = argc > 3 && std::string(argv[3]) == "--backup";
    const bool inPlace = argc > 3 && std::string(argv[3]) == "--in-place";
    const std::uint64_t seed = SeedOfThisRun();
    std::printf("crash: seed %llu (ZAK_CRASH_SEED=%llu repeats the delays)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    const auto start = TClock::now();
    std::vector<std::unique_ptr<TCrashRun>> lanes;
    for (int lane = 0; lane < kLanes; ++lane) {
        lanes.push_back(std::make_unique<TCrashRun>(argv[1], (kills + kLanes - 1) / kLanes,
                                                    seed + static_cast<std::uint64_t>(lane), lane, backup, inPlace));
    }
    std::vector<char> passed(kLanes, 0);
    std::vector<std::thread> threads;
    for (int lane = 0; lane < kLanes; ++lane) {
        threads.emplace_back(
            [&, lane] { passed[static_cast<std::size_t>(lane)] = lanes[static_cast<std::size_t>(lane)]->Run(); });
    }
    for (std::thread& thread : threads) thread.join();

    int total = 0;
    for (const auto& lane : lanes) total += lane->Kills();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
    const bool allPassed = std::all_of(passed.begin(), passed.end(), [](char lanePassed) { return lanePassed != 0; });
    std::printf("crash: %d kills in %lld ms, %s\n", total, static_cast<long long>(ms),
                allPassed ? "all files whole" : "FAILED");
    return allPassed ? 0 : 1;
}
