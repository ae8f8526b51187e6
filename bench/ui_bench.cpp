// ui_bench: times the main window on a register of a million goods and
// sets each figure against a baseline measured in the same run, on the same
// file, so that the ratios do not depend on the machine. Runs offscreen;
// bench/run-ui.sh runs it on one core (taskset -c 0).
//
// Usage (from the repository):
//   cmake -S . -B build-ui-bench -DCMAKE_BUILD_TYPE=Release &&
//   cmake --build build-ui-bench --target ui_bench && taskset -c 0 build-ui-bench/bench/ui_bench [GOODS [COUNTRIES]]
// GOODS and COUNTRIES default to 1000000 and 200. The register is made in
// a fresh temporary folder under $TMPDIR (or /tmp), removed at the end.
// The exit status is always 0; each bar prints PASS or FAIL.
//
// Bars:
//   start with the register   <= 1.5 x (LoadFromFile + start with an empty file)
//   window shown beyond an empty start <= 1.2 x zakromnik-check loading and
//     writing the register (beyond its run on an empty file)
//   ShowGoods after a change  <= 1   x SaveToFile
//   delete, sort (click to the refilled grid, with the save; best of three,
//     the register shuffled before each sort) <= 2.5 x SaveToFile of the
//     register as the command leaves it
//   window shown <= 1.05 x zakromnik-check's whole run from ten million
//     goods, 1.2 below (medians of five, alternating)
//   peak memory with the window shown <= 5 x the file's size
//   peak memory once the window has sorted the register <= 2.5 x the
//     file's size + the peak of a window on an empty register
//   peak memory the window adds for the goods (against an empty register)
//     <= 1.15 x what zakromnik-check adds for them (against an empty file)
//   threads started until the window is shown (calls of pthread_create;
//     also those alive then, Threads: of /proc/self/status): no more on the
//     register than on a register of one good

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "Goods.h"
#include "Main.h"
#include "StringGrid.h"
#include "TextFile.h"

// Every thread of the process starts through pthread_create, whoever
// starts it: Qt, the standard library or our code. This definition comes
// first in the lookup, counts each call and hands it on to the C
// library's, so threads that ended before they could be seen are counted
// too.
namespace {
std::atomic<long> gThreadsStarted{0};
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
    using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    ++gThreadsStarted;
    return create(thread, attributes, start, argument);
}

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::duration d) { return std::chrono::duration<double>(d).count(); }

double TimeIt(const std::function<void()>& work) {
    const auto start = TClock::now();
    work();
    return Seconds(TClock::now() - start);
}

// Seconds this process has spent in the kernel so far.
double KernelSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 1e300;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Best(int runs, const std::function<double()>& run) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, run());
    return best;
}

// ---- the register ---------------------------------------------------------

// A normalised name of code page 1251 Cyrillic: a capital, then small letters.
std::string RandomName(std::mt19937_64& random, std::size_t shortest, std::size_t longest) {
    std::uniform_int_distribution<std::size_t> length(shortest, longest);
    std::uniform_int_distribution<int> letter(0, 31);
    const std::size_t size = length(random);
    std::string name(1, static_cast<char>(0xC0 + letter(random)));
    while (name.size() < size) name += static_cast<char>(0xE0 + letter(random));
    return name;
}

std::uintmax_t MakeRegister(const std::string& path, long goods, long countries) {
    std::mt19937_64 random(20240601);
    std::set<std::string> seen;
    std::vector<std::string> names;
    while (static_cast<long>(names.size()) < countries) {
        std::string name = RandomName(random, 4, 14);
        if (seen.insert(name).second) names.push_back(name);
    }
    std::uniform_int_distribution<std::size_t> country(0, names.size() - 1);
    std::uniform_int_distribution<int> quantity(0, 1000000);
    std::string text;
    text.reserve(static_cast<std::size_t>(goods) * 40);
    for (long i = 0; i < goods; ++i) {
        text += RandomName(random, 3, 24);
        text += "\r\n";
        text += names[country(random)];
        text += "\r\n";
        text += std::to_string(quantity(random));
        text += "\r\n";
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return text.size();
}

// ---- the model alone: zakromnik-check ---------------------------------------

struct TRun {
    double Seconds = -1;
    long PeakKb = -1;
};

// Runs zakromnik-check on a register, its output to /dev/null: the time of
// the whole process and its peak memory; Seconds < 0 when it failed.
TRun RunCheck(const std::string& goodsFile) {
    TRun run;
    const auto start = TClock::now();
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        const int sink = open("/dev/null", O_WRONLY);
        if (sink < 0 || dup2(sink, STDOUT_FILENO) < 0) _exit(127);
        execl(ZAK_CHECK_TOOL, ZAK_CHECK_TOOL, goodsFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    const double seconds = Seconds(TClock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    run.Seconds = seconds;
    run.PeakKb = usage.ru_maxrss;
    return run;
}

// ---- the window -------------------------------------------------------------

// From creation (which loads the file) to the window on the screen, painted.
double StartWindow(std::unique_ptr<TWindow>& window) {
    window.reset();
    return TimeIt([&] {
        window = std::make_unique<TWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) std::fputs("window not exposed\n", stderr);
        QCoreApplication::processEvents();
    });
}

// The start-up and its baseline are each timed in a fresh process of their
// own. A process loads the register only once, cold: the goods' pool and
// the heap have yet to take their memory from the system. A later load in
// the same process reuses that memory and is much faster, so a start timed
// after loads in this process would be set against a baseline that neither
// the start nor a user ever meets. Cold against cold is the fair measure.
double StartIn(const std::string& folder) {
    std::filesystem::current_path(folder);
    std::unique_ptr<TWindow> window;
    const double seconds = StartWindow(window);
    window.reset();
    return seconds;
}

double LoadOnly(const std::string& folder) {
    std::filesystem::current_path(folder);
    TTextFile file;
    file.Assign("goods.txt");
    TGoods goods(0);
    return TimeIt([&] { goods.LoadFromFile(file); });
}

// Runs this program again in the given mode on a folder and reads the one
// number it prints; -1 when it fails.
double FigureOfChild(const char* self, const char* mode, const std::string& folder) {
    const std::string command = std::string("'") + self + "' " + mode + " '" + folder + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    double figure = -1;
    if (std::fscanf(pipe, "%lf", &figure) != 1) figure = -1;
    pclose(pipe);
    return figure;
}

double BestOfChildren(int runs, const char* self, const char* mode, const std::string& folder) {
    return Best(runs, [&] {
        const double figure = FigureOfChild(self, mode, folder);
        return figure < 0 ? 1e300 : figure;
    });
}

// The threads of this process, as the kernel counts them; -1 when unknown.
long ThreadsNow() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Threads:")) return std::atol(line.c_str() + 8);
    }
    return -1;
}

// The modes of a child: --peak prints the peak memory in kilobytes of a
// process that shows the window on the register, --peak-sort the same once
// the window has sorted it (the sort saves the register, so the child runs
// on a copy), --threads the threads it
// started up to then; --load the seconds of the process's one load of the
// register; --start the seconds from creating the window to its being
// shown (QApplication made beforehand, as in a start).
int ChildMode(int argc, char** argv) {
    const std::string mode = argv[1];
    if (mode == "--load") {
        std::printf("%.6f\n", LoadOnly(argv[2]));
        return 0;
    }
    QApplication application(argc, argv);
    if (mode == "--start") {
        std::printf("%.6f\n", StartIn(argv[2]));
        return 0;
    }
    std::filesystem::current_path(argv[2]);
    TWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QCoreApplication::processEvents();
    if (mode == "--threads") {
        std::printf("%ld %ld\n", gThreadsStarted.load(), ThreadsNow());
        return 0;
    }
    if (mode == "--peak-sort") {
        QTest::mouseClick(window.BtnGoodSort, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

struct TThreads {
    long Started = -1;
    long Alive = -1;
};

TThreads ThreadsOfChild(const char* self, const std::string& folder) {
    const std::string command = std::string("'") + self + "' --threads '" + folder + "'";
    TThreads threads;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return threads;
    if (std::fscanf(pipe, "%ld %ld", &threads.Started, &threads.Alive) != 2) threads = {};
    pclose(pipe);
    return threads;
}

int Bar(const char* what, double figure, double baseline, double limit) {
    const double ratio = figure / baseline;
    std::printf("%-44s %9.3f s  baseline %9.3f s  ratio %5.2f  (<= %.2f)  %s\n", what, figure, baseline, ratio, limit,
                ratio <= limit ? "PASS" : "FAIL");
    return ratio <= limit ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]).starts_with("--")) return ChildMode(argc, argv);

    const long goods = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long countries = argc > 2 ? std::atol(argv[2]) : 200;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ui_bench.XXXXXX";
    if (mkdtemp(base.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string big = base + "/register";
    const std::string empty = base + "/empty";
    const std::string single = base + "/one";
    for (const std::string& folder : {big, empty, single}) std::filesystem::create_directories(folder);
    const std::uintmax_t bytes = MakeRegister(big + "/goods.txt", goods, countries);
    MakeRegister(empty + "/goods.txt", 0, 1);
    MakeRegister(single + "/goods.txt", 1, 1);
    std::printf("register: %ld goods, %ld countries, %.1f MB\n", goods, countries, static_cast<double>(bytes) / 1e6);

    const auto peakKb = static_cast<long>(FigureOfChild(argv[0], "--peak", big));
    const std::string sorting = base + "/sorting";
    std::filesystem::create_directories(sorting);
    std::filesystem::copy_file(big + "/goods.txt", sorting + "/goods.txt");
    const auto sortPeakKb = static_cast<long>(FigureOfChild(argv[0], "--peak-sort", sorting));
    std::filesystem::remove_all(sorting);
    const auto emptyPeakKb = static_cast<long>(FigureOfChild(argv[0], "--peak", empty));
    const TThreads threadsBig = ThreadsOfChild(argv[0], big);
    const TThreads threadsOne = ThreadsOfChild(argv[0], single);

    QApplication application(argc, argv);
    int failures = 0;

    // The three are taken in turn, round after round, so that a busy
    // moment of the machine falls on all of them alike; the best of each.
    double load = 1e300;
    double emptyStart = 1e300;
    double bigStart = 1e300;
    TRun check{1e300, -1};
    TRun emptyCheck{1e300, -1};
    std::vector<double> starts;
    std::vector<double> checks;
    for (int round = 0; round < 5; ++round) {
        load = std::min(load, BestOfChildren(1, argv[0], "--load", big));
        emptyStart = std::min(emptyStart, BestOfChildren(1, argv[0], "--start", empty));
        starts.push_back(BestOfChildren(1, argv[0], "--start", big));
        bigStart = std::min(bigStart, starts.back());
        for (auto [run, folder] : {std::pair{&check, &big}, std::pair{&emptyCheck, &empty}}) {
            const TRun now = RunCheck(*folder + "/goods.txt");
            if (now.Seconds < 0) continue;
            if (run == &check) checks.push_back(now.Seconds);
            run->Seconds = std::min(run->Seconds, now.Seconds);
            run->PeakKb = std::max(run->PeakKb, now.PeakKb);
        }
    }
    std::printf("LoadFromFile %.3f s, start with an empty file %.3f s (each cold, in a process of its own)\n", load,
                emptyStart);
    failures += Bar("start to the window shown", bigStart, load + emptyStart, 1.5);
    std::printf("zakromnik-check %.3f s, on an empty file %.3f s (whole processes)\n", check.Seconds,
                emptyCheck.Seconds);
    failures +=
        Bar("window shown, beyond an empty start", bigStart - emptyStart, check.Seconds - emptyCheck.Seconds, 1.2);
    // The window against the tool as a user meets them: the window from
    // its creation to its first paint, the tool as a whole process; the
    // medians of the alternating runs. From ten million goods the window
    // costs at most 1.05 of the tool's run; below, where Qt's own start
    // weighs more against a short run, 1.2.
    const double shownBar = goods >= 10000000 ? 1.05 : 1.2;
    failures += Bar("window shown / zakromnik-check (medians)", Median(starts), Median(checks), shownBar);

    std::filesystem::current_path(big);
    std::unique_ptr<TWindow> window;
    StartWindow(window);
    TWindow& w = *window;
    const double save = Best(3, [&] { return TimeIt([&] { w.Goods().SaveToFile(w.GoodsFile()); }); });
    std::printf("SaveToFile %.3f s\n", save);

    const double show = Best(3, [&] {
        if (w.Goods().Count() > 1) w.Goods().Delete(w.Goods().Count());
        return TimeIt([&] {
            w.ShowGoods();
            QCoreApplication::processEvents();
        });
    });
    failures += Bar("ShowGoods after a change", show, save, 1.0);

    // Click to the refilled grid; the first row is made current with a key.
    auto clickCommand = [&](QPushButton* button) {
        QTest::keyClick(w.StringGrid1->viewport(), Qt::Key_Home);
        return TimeIt([&] {
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
        });
    };
    // The baseline of a command is a SaveToFile of the register as the
    // command leaves it: once sorted, the goods lie scattered in memory,
    // and every pass over them, the save included, slows down alike.
    auto saveNow = [&] { return Best(3, [&] { return TimeIt([&] { w.Goods().SaveToFile(w.GoodsFile()); }); }); };
    const double deletion = Best(3, [&] { return clickCommand(w.BtnGoodDelete); });
    failures += Bar("delete: click to the refilled grid", deletion, saveNow(), 2.5);
    // Each sort has work to do: the register is shuffled before it, outside
    // the timing, as delete takes the best of three. The first click is
    // printed too, with its time in the kernel: that is mostly the backing
    // of the goods' new storage, which on a virtual machine that hands
    // freed memory back to its host costs most the first time.
    std::mt19937_64 shuffler(20240602);
    auto shuffled = [&] {
        TGoods& stock = w.Goods();
        for (std::int32_t i = stock.Count(); i > 1; --i) {
            const auto j = static_cast<std::int32_t>(1 + shuffler() % static_cast<std::uint64_t>(i));
            if (j != i) std::swap(stock.Get(i), stock.Get(j));
        }
        w.ShowGoods();
        QCoreApplication::processEvents();
    };
    double firstSort = -1;
    double firstSortKernel = 0;
    const double sort = Best(3, [&] {
        shuffled();
        const double kernelBefore = KernelSeconds();
        const double click = clickCommand(w.BtnGoodSort);
        if (firstSort < 0) {
            firstSort = click;
            firstSortKernel = KernelSeconds() - kernelBefore;
        }
        return click;
    });
    const double sortedSave = saveNow();
    failures += Bar("sort: click to the refilled grid", sort, sortedSave, 2.5);
    std::printf(
        "  (SaveToFile of the sorted register %.3f s = %.2f x the save after loading;\n"
        "   the first click %.3f s, of which %.3f s in the kernel)\n",
        sortedSave, sortedSave / save, firstSort, firstSortKernel);
    if (w.StringGrid1->RowCount() != w.Goods().Count() + 2) {
        std::puts("the grid does not match the register");
        ++failures;
    }

    const double peakMb = static_cast<double>(peakKb) * 1024.0 / 1e6;
    const double limitMb = 5.0 * static_cast<double>(bytes) / 1e6;
    std::printf("%-44s %9.1f MB limit %9.1f MB  ratio %5.2f  (<= 5.0)  %s\n", "peak memory with the window shown",
                peakMb, limitMb, peakMb * 5.0 / limitMb, peakKb > 0 && peakMb <= limitMb ? "PASS" : "FAIL");
    failures += peakKb > 0 && peakMb <= limitMb ? 0 : 1;

    // After a sort the window holds the model's peak and what an empty
    // window takes, nothing more: the bar is 2.5 x the file, the bar of the
    // tool's sort, on top of the empty window's peak.
    const double sortPeakMb = static_cast<double>(sortPeakKb) * 1024.0 / 1e6;
    const double sortLimitMb = 2.5 * static_cast<double>(bytes) / 1e6 + static_cast<double>(emptyPeakKb) * 1024.0 / 1e6;
    const bool sortPeakPasses = sortPeakKb > 0 && emptyPeakKb > 0 && sortPeakMb <= sortLimitMb;
    std::printf("%-44s %9.1f MB limit %9.1f MB  ratio %5.2f  (<= 1.0)  %s\n", "peak after a sort / 2.5 x file + empty",
                sortPeakMb, sortLimitMb, sortPeakMb / sortLimitMb, sortPeakPasses ? "PASS" : "FAIL");
    failures += sortPeakPasses ? 0 : 1;

    // What the goods cost in memory: each process against itself on an
    // empty register, so that Qt's and the program's own share drops out.
    const double windowAddsMb = static_cast<double>(peakKb - emptyPeakKb) * 1024.0 / 1e6;
    const double modelAddsMb = static_cast<double>(check.PeakKb - emptyCheck.PeakKb) * 1024.0 / 1e6;
    const bool memoryKnown = peakKb > 0 && emptyPeakKb > 0 && check.PeakKb > 0 && emptyCheck.PeakKb > 0;
    const double memoryRatio = windowAddsMb / modelAddsMb;
    const bool memoryPasses = memoryKnown && memoryRatio <= 1.15;
    std::printf("%-44s %9.1f MB check %9.1f MB  ratio %5.2f  (<= 1.15) %s\n", "peak memory the window adds for them",
                windowAddsMb, modelAddsMb, memoryRatio, memoryPasses ? "PASS" : "FAIL");
    failures += memoryPasses ? 0 : 1;

    const bool threadsKnown = threadsBig.Started >= 0 && threadsOne.Started >= 0;
    const bool threadsPass = threadsKnown && threadsBig.Started <= threadsOne.Started;
    std::printf("%-44s %9ld      one good %5ld           (<= it)   %s\n", "threads started until the window is shown",
                threadsBig.Started, threadsOne.Started, threadsPass ? "PASS" : "FAIL");
    std::printf("  (alive once it is shown: %ld, on one good %ld)\n", threadsBig.Alive, threadsOne.Alive);
    failures += threadsPass ? 0 : 1;

    window.reset();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(base);
    std::printf("%s: %d bar(s) failed\n", failures == 0 ? "PASS" : "FAIL", failures);
    return 0;
}
