// zakromnik-check: loads a goods file with the register's own model and
// writes the goods, as the register would save them, to standard output.
// The file itself is only read.
//
//   exit 0  the whole file loaded; stdout holds all its goods
//   exit 1  a record broke the rules or reading failed part way; stdout
//           holds the goods before the failure, stderr says what and where
//   exit 2  bad usage, a file that cannot be opened, or standard output
//           that cannot be written

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Cp1251.h"
#include "Errors.h"
#include "Goods.h"
#include "TextFile.h"

namespace {

constexpr int ExitLoaded = 0;
constexpr int ExitLoadFailed = 1;
constexpr int ExitTrouble = 2;

constexpr std::string_view ProgramName = "zakromnik-check";

constexpr std::string_view Usage =
    "Usage: zakromnik-check [--sort] FILE\n"
    "\n"
    "Loads the goods file FILE as the register does (names and countries\n"
    "normalised, every record checked) and writes the goods to standard\n"
    "output in the form the register saves them. FILE is never changed.\n"
    "\n"
    "  --sort    order the goods by country first, as the register's sort does\n"
    "  --help    show this text\n"
    "  --        end of options (for a FILE whose name starts with '-')\n"
    "\n"
    "Exit status: 0 when the whole file loaded; 1 when a record broke the\n"
    "rules or reading failed (standard output then holds the goods before\n"
    "the failure, standard error the message and the record's lines);\n"
    "2 for bad usage, a file that cannot be opened, or output that cannot\n"
    "be written.\n";

struct TOptions {
    bool Sort = false;
    bool Help = false;
    std::string Path;
};

void Complain(std::string_view text) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(ProgramName.size()),
                 ProgramName.data(), static_cast<int>(text.size()), text.data());
}

void ComplainAboutUsage(std::string_view text) {
    Complain(text);
    std::fputs("Try 'zakromnik-check --help' for more information.\n", stderr);
}

// Reads the arguments; on bad usage says why and returns nothing.
std::optional<TOptions> ParseArguments(int argc, char** argv) {
    TOptions options;
    bool optionsEnded = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--sort") {
            options.Sort = true;
        } else if (argument == "--help" || argument == "-h") {
            options.Help = true;
        } else {
            ComplainAboutUsage("unknown option '" + argument + "'");
            return std::nullopt;
        }
    }
    if (options.Help) return options;
    if (files.size() != 1) {
        ComplainAboutUsage(files.empty() ? "no FILE given" : "more than one FILE given");
        return std::nullopt;
    }
    if (files.front().empty()) {
        ComplainAboutUsage("the FILE name is empty");
        return std::nullopt;
    }
    options.Path = files.front();
    return options;
}

// Writes the records in the bytes SaveToFile writes, made by the goods' own
// record formatter, to standard output in blocks of about 64 KiB.
bool WriteRecords(const TGoods& goods) {
    constexpr std::size_t BlockSize = kWriteBlockSize;
    std::vector<char> block(BlockSize + TGood::RecordRoom);
    char* at = block.data();
    bool written = true;
    const auto writeOut = [&] {
        const auto size = static_cast<std::size_t>(at - block.data());
        written = written && std::fwrite(block.data(), 1, size, stdout) == size;
        at = block.data();
    };
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        at = goods.Get(i).FormatRecord(at);
        if (at >= block.data() + BlockSize) writeOut();
    }
    writeOut();
    return std::fflush(stdout) == 0 && written;
}

bool WriteToStandardOutput(const std::string& bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    return std::fflush(stdout) == 0 && written;
}

// Whether the model's own open for reading accepts the file; when it does
// not, says why. A folder opens on some systems but holds no text, so it is
// refused here as well.
bool CanOpen(TTextFile& file) {
    struct stat info {};
    if (::stat(file.Path().c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        Complain("'" + file.Path() + "' is a folder, not a goods file");
        return false;
    }
    file.Reset();
    const int code = file.IOResult();
    file.Close();
    file.IOResult();
    if (code == 0) return true;
    Complain("cannot open '" + file.Path() + "': " + EInOutError::MessageFor(code));
    return false;
}

std::string LinesText(std::int64_t first, std::int64_t last) {
    if (last <= first) return "on line " + std::to_string(first);
    return "on lines " + std::to_string(first) + " to " + std::to_string(last);
}

// Where the load stopped, in words, for the second line on standard error.
std::string FailureWhereabouts(const TGoods& goods) {
    const TLoadFailure& failure = goods.LastLoadFailure();
    if (failure.Record == 0) {
        return "Reading stopped after " + std::to_string(goods.Count()) +
               " complete record(s), outside any record.";
    }
    return "Record " + std::to_string(failure.Record) + " failed; it starts on line " +
           std::to_string(failure.FirstLine) + " of the file and was read " +
           LinesText(failure.FirstLine, failure.LastLine) + ".";
}

void ReportLoadFailure(const Exception& error, const TGoods& goods) {
    const std::string message = cp1251::ToUtf8(error.Message()) + "\n";
    const std::string where = FailureWhereabouts(goods) + "\n";
    std::fputs(message.c_str(), stderr);
    std::fputs(where.c_str(), stderr);
}

int Check(const TOptions& options) {
    TTextFile file;
    file.Assign(options.Path);
    if (!CanOpen(file)) return ExitTrouble;

    TGoods goods;
    int status = ExitLoaded;
    try {
        goods.LoadFromFile(file);
        if (options.Sort) goods.SortByCountry();
    } catch (const Exception& error) {
        ReportLoadFailure(error, goods);
        status = ExitLoadFailed;
    }
    if (!WriteRecords(goods)) {
        Complain("cannot write to standard output");
        return ExitTrouble;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::optional<TOptions> options = ParseArguments(argc, argv);
        if (!options) return ExitTrouble;
        if (options->Help) {
            return WriteToStandardOutput(std::string(Usage)) ? ExitLoaded : ExitTrouble;
        }
        return Check(*options);
    } catch (const std::exception& error) {
        Complain(std::string("unexpected failure: ") + cp1251::ToUtf8(error.what()));
        return ExitTrouble;
    }
}
