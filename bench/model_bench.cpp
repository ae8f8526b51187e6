// model_bench: times the goods model on a register of a million goods and
// sets each figure against a baseline measured in the same run, on the same
// data, so that the ratios do not depend on the machine.
//
// Usage: model_bench [GOODS [COUNTRIES]]   (default 1000000 and 200)
// The register is made in a fresh temporary folder under $TMPDIR (or /tmp),
// removed at the end. The exit status is always 0; each bar prints PASS or
// FAIL. The figures of the check tool run the tool built beside the
// benchmark, or the one that $ZAK_CHECK_TOOL names; the thread count runs
// it under strace. bench/run-model.sh runs all of it on one core.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Goods.h"
#include "TextFile.h"

namespace {

using TClock = std::chrono::steady_clock;
using TGoodList = std::vector<TGood>;

volatile std::size_t Sink = 0;  // keeps the baselines' results alive

// ---- the register ---------------------------------------------------------

// A normalised name of code page 1251 Cyrillic: a capital, then small
// letters with now and then a space inside.
std::string RandomName(std::mt19937_64& random, std::size_t shortest, std::size_t longest) {
    std::uniform_int_distribution<std::size_t> length(shortest, longest);
    std::uniform_int_distribution<int> letter(0, 31);
    std::uniform_int_distribution<int> spaceChance(0, 7);
    const std::size_t size = length(random);
    std::string name(1, static_cast<char>(0xC0 + letter(random)));
    while (name.size() < size) {
        const bool inside = name.size() + 1 < size && name.back() != ' ';
        name += inside && spaceChance(random) == 0 ? ' ' : static_cast<char>(0xE0 + letter(random));
    }
    return name;
}

std::vector<std::string> RandomCountries(std::mt19937_64& random, std::size_t count) {
    std::set<std::string> seen;
    std::vector<std::string> countries;
    while (countries.size() < count) {
        std::string country = RandomName(random, 4, 14);
        if (seen.insert(country).second) countries.push_back(std::move(country));
    }
    return countries;
}

// Writes the register in the goods file's format, record by record, so
// that the program holds none of it in memory while measuring memory.
std::uintmax_t WriteRegister(const std::string& path, std::size_t goods, std::size_t countryCount) {
    std::mt19937_64 random(20240601);
    const std::vector<std::string> countries = RandomCountries(random, countryCount);
    std::uniform_int_distribution<std::size_t> pickCountry(0, countryCount - 1);
    std::uniform_int_distribution<std::int32_t> quantity(0, 1000000);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string record;
    for (std::size_t i = 0; i < goods; ++i) {
        record = RandomName(random, 4, 22);
        record += "\r\n";
        record += countries[pickCountry(random)];
        record += "\r\n";
        record += std::to_string(quantity(random));
        record += "\r\n";
        out << record;
    }
    out.close();
    struct stat info {};
    ::stat(path.c_str(), &info);
    return static_cast<std::uintmax_t>(info.st_size);
}

// ---- measuring ------------------------------------------------------------

// The best of several runs of work, in seconds; prepare runs untimed
// before each one.
double BestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        prepare();
        const auto start = TClock::now();
        work();
        const std::chrono::duration<double> took = TClock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

double BestOf(int runs, const std::function<void()>& work) {
    return BestOf(
        runs, [] {}, work);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintHeader() {
    std::printf("%-40s %12s %12s %8s %6s  %s\n", "operation", "model", "baseline", "ratio", "bar", "verdict");
}

void PrintBar(const char* operation, double model, double baseline, double bar, const char* unit = "ms",
              double scale = 1000.0) {
    const double ratio = baseline > 0 ? model / baseline : 0;
    std::printf("%-40s %9.2f %-2s %9.2f %-2s %8.2f %5.1fx  %s\n", operation, model * scale, unit, baseline * scale,
                unit, ratio, bar, ratio <= bar ? "PASS" : "FAIL");
}

void PrintCheck(const char* what, bool holds) { std::printf("%-40s %s\n", what, holds ? "yes: PASS" : "no: FAIL"); }

// ---- the model and the baselines -------------------------------------------

std::unique_ptr<TGoods> Load(const std::string& path) {
    auto goods = std::make_unique<TGoods>();
    TTextFile file;
    file.Assign(path);
    goods->LoadFromFile(file);
    return goods;
}

void Save(const TGoods& goods, const std::string& path) {
    TTextFile file;
    file.Assign(path);
    goods.SaveToFile(file);
}

// Reads the file in large blocks and counts its lines.
std::size_t CountLines(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> block(1 << 20);
    std::size_t lines = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, block.data(), block.size())) > 0) {
        lines += static_cast<std::size_t>(std::count(block.data(), block.data() + got, '\n'));
    }
    ::close(fd);
    return lines;
}

// Copies the file's bytes to a new file and makes them durable.
void CopyAndSync(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(1 << 20);
    ssize_t got = 0;
    while ((got = ::read(in, block.data(), block.size())) > 0) {
        if (::write(out, block.data(), static_cast<std::size_t>(got)) != got) break;
    }
    ::fsync(out);
    ::close(out);
    ::close(in);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Country order of the register: bytes compared as unsigned values, the
// shorter of two strings that agree being the smaller.
bool CountryLess(const TGood& a, const TGood& b) {
    const std::string_view x = a.Country();
    const std::string_view y = b.Country();
    const int byBytes = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    return byBytes != 0 ? byBytes < 0 : x.size() < y.size();
}

// Fresh goods with the values of the source, in the order of the positions.
TGoodList CopiesInOrder(const TGoods& source, const std::vector<std::int32_t>& positions) {
    TGoodList list;
    list.reserve(positions.size());
    for (const std::int32_t position : positions) list.push_back(source.Get(position));
    return list;
}

std::unique_ptr<TGoods> CollectionOf(TGoodList list) {
    auto goods = std::make_unique<TGoods>();
    for (auto& good : list) goods->Add(std::move(good));
    return goods;
}

// Positions 1 to count as loaded: the register is generated in random order.
std::vector<std::int32_t> LoadedOrder(std::int32_t count) {
    std::vector<std::int32_t> positions;
    for (std::int32_t p = 1; p <= count; ++p) positions.push_back(p);
    return positions;
}

// Positions of the goods by country, largest first.
std::vector<std::int32_t> ReverseSortedOrder(const TGoods& goods, std::int32_t count) {
    std::vector<std::int32_t> positions = LoadedOrder(count);
    std::stable_sort(positions.begin(), positions.end(),
                     [&goods](std::int32_t a, std::int32_t b) { return CountryLess(goods.Get(b), goods.Get(a)); });
    return positions;
}

// The register's exchange sort, literally: every pass to its end, over the
// goods' indices in the list.
std::vector<std::size_t> ExchangeSorted(const TGoodList& goods) {
    std::vector<std::size_t> order(goods.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            if (CountryLess(goods[order[j]], goods[order[i]])) std::swap(order[i], order[j]);
        }
    }
    return order;
}

// Whether SortByCountry leaves the same goods at the same positions as the
// literal exchange sort does. Goods equal in all three fields cannot be
// told apart, so equal values are the same good.
bool SortsLikeExchangeSort(const TGoods& source, const std::vector<std::int32_t>& order) {
    const TGoodList list = CopiesInOrder(source, order);
    const std::vector<std::size_t> expected = ExchangeSorted(list);
    auto goods = CollectionOf(list);
    goods->SortByCountry();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!(goods->Get(static_cast<std::int32_t>(i) + 1) == list[expected[i]])) return false;
    }
    return true;
}

bool IsSortedByCountry(const TGoods& goods) {
    for (std::int32_t p = 2; p <= goods.Count(); ++p) {
        if (CountryLess(goods.Get(p), goods.Get(p - 1))) return false;
    }
    return true;
}

// ---- memory ---------------------------------------------------------------

// The peak resident size of this process so far (VmHWM), in bytes.
std::uint64_t PeakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
}

// What loading the file adds to the peak resident size. The load runs in
// a forked child, so that the peak is that of a process which has done
// nothing else yet; the parent has not built anything large at this point,
// so the child's starting peak is small and the difference is the load's
// own: the goods, their strings, the storage and any buffers, all at their
// highest at once.
std::uint64_t PeakGrowthOfLoad(const std::string& path) {
    int channel[2];
    if (::pipe(channel) != 0) return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::uint64_t before = PeakResident();
        auto goods = Load(path);
        const std::uint64_t growth = PeakResident() - before;
        Sink = static_cast<std::size_t>(goods->Count());
        const ssize_t written = ::write(channel[1], &growth, sizeof growth);
        ::_exit(written == sizeof growth ? 0 : 1);
    }
    ::close(channel[1]);
    std::uint64_t growth = 0;
    if (::read(channel[0], &growth, sizeof growth) != sizeof growth) growth = 0;
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return growth;
}

// ---- the check tool, run as a user runs it -----------------------------------

std::string CheckTool() {
    const char* chosen = std::getenv("ZAK_CHECK_TOOL");
    return chosen && *chosen ? chosen : ZAK_CHECK_TOOL;
}

struct TToolRun {
    double Seconds = 0;
    std::uint64_t PeakResident = 0;  // bytes
    bool Succeeded = false;
};

// Runs the command with standard output and standard error sent to
// /dev/null and waits for it. The peak comes from the child's own rusage:
// taken here, before the benchmark has built anything large, the fork that
// precedes the exec adds only this small process's pages to it.
TToolRun Run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = TClock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    TToolRun run;
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return run;
    const std::chrono::duration<double> took = TClock::now() - start;
    run.Seconds = took.count();
    run.PeakResident = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    run.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The tool on the register, with and without --sort, in turn, five rounds:
// the best time of each, and the peak memory of the load alone.
void MeasureCheckTool(const std::string& path, std::uintmax_t fileSize, std::size_t goodsCount) {
    const std::string tool = CheckTool();
    std::vector<double> plain;
    std::vector<double> sorted;
    std::uint64_t peak = 0;
    std::uint64_t sortPeak = 0;
    bool succeeded = true;
    for (int round = 0; round < 5; ++round) {
        const TToolRun load = Run({tool, path});
        const TToolRun sort = Run({tool, "--sort", path});
        succeeded = succeeded && load.Succeeded && sort.Succeeded;
        plain.push_back(load.Seconds);
        sorted.push_back(sort.Seconds);
        peak = std::max(peak, load.PeakResident);
        sortPeak = std::max(sortPeak, sort.PeakResident);
    }
    PrintCheck("zakromnik-check ran on the register", succeeded);
    PrintBar("peak memory of check FILE / file size", static_cast<double>(peak), static_cast<double>(fileSize), 2.5,
             "MB", 1e-6);
    PrintBar("peak of check --sort FILE / file size", static_cast<double>(sortPeak), static_cast<double>(fileSize), 2.5,
             "MB", 1e-6);
    // Medians of the alternating runs: a busy moment of the machine falls
    // on one run of either, not on the difference of two bests. From ten
    // million goods on the sort adds at most 0.6 of the plain run; below,
    // where the run is short and the process's start weighs more, 1.0.
    const double sortBar = goodsCount >= 10000000 ? 0.6 : 1.0;
    PrintBar("check --sort adds / check FILE", Median(sorted) - Median(plain), Median(plain), sortBar);
}

// The clone and clone3 calls in the summary that strace -c wrote.
long ClonesIn(const std::string& summaryPath) {
    std::ifstream summary(summaryPath);
    std::string line;
    long clones = 0;
    while (std::getline(summary, line)) {
        std::vector<std::string> words;
        std::size_t at = 0;
        while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
            const std::size_t end = line.find(' ', at);
            words.push_back(line.substr(at, end - at));
            at = end;
        }
        if (words.size() >= 5 && (words.back() == "clone" || words.back() == "clone3")) {
            clones += std::strtol(words[3].c_str(), nullptr, 10);
        }
    }
    return clones;
}

// Threads that zakromnik-check --sort starts on the register, counted by
// strace as clone calls, against the same on a register of one good; -1
// when strace could not run.
long ThreadsStarted(const std::string& path, const std::string& folder) {
    const std::string summary = folder + "/strace.txt";
    const TToolRun run =
        Run({"strace", "-f", "-c", "-e", "trace=clone,clone3", "-o", summary, CheckTool(), "--sort", path});
    const long clones = run.Succeeded ? ClonesIn(summary) : -1;
    ::unlink(summary.c_str());
    return clones;
}

void MeasureThreads(const std::string& path, const std::string& folder) {
    const std::string small = folder + "/one-good.txt";
    std::ofstream(small, std::ios::binary) << "A\r\nB\r\n1\r\n";
    const long onMany = ThreadsStarted(path, folder);
    const long onOne = ThreadsStarted(small, folder);
    ::unlink(small.c_str());
    if (onMany < 0 || onOne < 0) {
        PrintCheck("threads of check --sort (strace did not run)", false);
        return;
    }
    std::printf("%-40s %9ld    %9ld    %8s %6s  %s\n", "threads of check --sort / on one good", onMany, onOne, "", "0",
                onMany == 0 ? "PASS" : "FAIL");
}

// ---- the figures ----------------------------------------------------------

void MeasureLoad(const std::string& path) {
    // The goods of the previous run are freed before the clock starts.
    std::unique_ptr<TGoods> goods;
    const double model = BestOf(
        3, [&] { goods.reset(); }, [&] { goods = Load(path); });
    const double baseline = BestOf(3, [&] { Sink = CountLines(path); });
    PrintBar("LoadFromFile / read + count lines", model, baseline, 10);
}

void MeasureSave(const TGoods& goods, const std::string& registerPath, const std::string& folder) {
    const std::string saved = folder + "/saved.txt";
    const std::string copied = folder + "/copied.txt";
    const double model = BestOf(
        3, [&] { ::unlink(saved.c_str()); }, [&] { Save(goods, saved); });
    const double baseline = BestOf(
        3, [&] { ::unlink(copied.c_str()); }, [&] { CopyAndSync(registerPath, copied); });
    PrintBar("SaveToFile / copy + fsync", model, baseline, 2);
    PrintCheck("saved bytes equal the register's", ReadBytes(saved) == ReadBytes(registerPath));
    ::unlink(saved.c_str());
    ::unlink(copied.c_str());
}

// A save over the register's file that replaces it, against one that
// rewrites it in place (a second hard link keeps it from being replaced).
void MeasureInPlace(const TGoods& goods, const std::string& registerPath, const std::string& folder) {
    const std::string over = folder + "/over.txt";
    const std::string link = folder + "/over.link";
    CopyAndSync(registerPath, over);
    const double replacing = BestOf(3, [&] { Save(goods, over); });
    PrintCheck("a second link to the file", ::link(over.c_str(), link.c_str()) == 0);
    const double inPlace = BestOf(3, [&] { Save(goods, over); });
    PrintBar("in-place SaveToFile / replacing one", inPlace, replacing, 4);
    PrintCheck("rewritten bytes equal the register's", ReadBytes(over) == ReadBytes(registerPath));
    ::unlink(link.c_str());
    ::unlink(over.c_str());
}

void MeasureSort(const char* title, const TGoods& source, const std::vector<std::int32_t>& order) {
    std::unique_ptr<TGoods> goods;
    bool sorted = true;
    const double model = BestOf(
        3, [&] { goods = CollectionOf(CopiesInOrder(source, order)); }, [&] { goods->SortByCountry(); });
    sorted = IsSortedByCountry(*goods);
    goods.reset();

    TGoodList list;
    const double baseline = BestOf(
        3, [&] { list = CopiesInOrder(source, order); },
        [&] { std::stable_sort(list.begin(), list.end(), CountryLess); });
    const std::string operation = std::string("SortByCountry, ") + title + " / stable_sort";
    PrintBar(operation.c_str(), model, baseline, 3);
    PrintCheck((std::string("  ordered by country, ") + title).c_str(), sorted);
}

void MeasureCountries(const TGoods& goods, std::size_t countryCount) {
    std::size_t distinct = 0;
    const double model = BestOf(5, [&] { distinct = goods.GetCountries().size(); });
    const double baseline = BestOf(5, [&] {
        std::size_t total = 0;
        for (std::int32_t p = 1; p <= goods.Count(); ++p) total += goods.Get(p).Country().size();
        Sink = total;
    });
    PrintBar("GetCountries / one pass over countries", model, baseline, 5);
    PrintCheck("  every country found once", distinct == countryCount);
}

void CheckSortOrder(const TGoods& source, std::int32_t sample) {
    const std::int32_t count = std::min(sample, source.Count());
    PrintCheck("same order as exchange sort, random", SortsLikeExchangeSort(source, LoadedOrder(count)));
    PrintCheck("same order as exchange sort, reverse",
               SortsLikeExchangeSort(source, ReverseSortedOrder(source, count)));
}

std::string MakeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zakromnik-bench.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(0);
    }
    return pattern;
}

std::size_t ArgumentOr(int argc, char** argv, int index, std::size_t fallback) {
    return argc > index ? static_cast<std::size_t>(std::strtoull(argv[index], nullptr, 10)) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t goodsCount = std::max<std::size_t>(1, ArgumentOr(argc, argv, 1, 1000000));
    const std::size_t countryCount = std::max<std::size_t>(1, ArgumentOr(argc, argv, 2, 200));
    const std::string folder = MakeFolder();
    const std::string path = folder + "/goods.txt";
    const std::uintmax_t size = WriteRegister(path, goodsCount, countryCount);
    std::printf("register: %zu goods, %zu countries, %.1f MB in %s\n\n", goodsCount, countryCount,
                static_cast<double>(size) / 1e6, folder.c_str());
    PrintHeader();
    try {
        MeasureCheckTool(path, size, goodsCount);
        MeasureThreads(path, folder);
        const std::uint64_t growth = PeakGrowthOfLoad(path);
        const double ratio = static_cast<double>(growth) / static_cast<double>(size);
        std::printf("%-40s %9.1f MB %9.1f MB %8.2f %5.1fx  %s\n", "peak memory of load / file size",
                    static_cast<double>(growth) / 1e6, static_cast<double>(size) / 1e6, ratio, 4.0,
                    ratio <= 4.0 ? "PASS" : "FAIL");

        MeasureLoad(path);
        const auto goods = Load(path);
        MeasureSave(*goods, path, folder);
        MeasureInPlace(*goods, path, folder);
        MeasureSort("random", *goods, LoadedOrder(goods->Count()));
        MeasureSort("reverse", *goods, ReverseSortedOrder(*goods, goods->Count()));
        CheckSortOrder(*goods, 20000);
        MeasureCountries(*goods, countryCount);
    } catch (const std::exception& error) {
        std::printf("the model failed: %s\n", error.what());
    }
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    return 0;
}
