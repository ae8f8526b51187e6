// zakromnik-check: loads a goods file with the register's own model and writes the goods as the register
// saves them or as a spreadsheet. The file is only read; kUsage tells the options and exit statuses.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Cp1251.h"
#include "Errors.h"
#include "FileSys.h"
#include "Goods.h"
#include "GoodsFile.h"
#include "Spreadsheets.h"
#include "StandardDescriptors.h"
#include "TextFile.h"
#include "Version.h"

namespace {

constexpr int kExitLoaded = 0;
constexpr int kExitLoadFailed = 1;
constexpr int kExitTrouble = 2;

constexpr std::string_view kProgramName = "zakromnik-check";

// What the user reads when memory runs out, in place of a library's text.
constexpr std::string_view kOutOfMemory = "Недостаточно памяти.";

constexpr std::string_view kUsage =
    "Usage: zakromnik-check [--sort] [--utf8 | --csv] FILE\n"
    "       zakromnik-check [--sort] --ods FILE OUT.ods\n"
    "\n"
    "Loads the goods file FILE as the register does (names and countries\n"
    "normalised, every record checked) and writes the goods to standard\n"
    "output in the form the register saves them. FILE is never changed.\n"
    "\n"
    "  --sort     order the goods by country first, as the register's sort does\n"
    "  --utf8     write the goods in UTF-8, for reading in a terminal, instead\n"
    "             of the register's code page 1251\n"
    "  --csv      write the goods as CSV in UTF-8, a header row first\n"
    "  --ods      write the goods to the OpenDocument spreadsheet OUT.ods\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "  --         end of options (for a FILE whose name starts with '-')\n"
    "\n"
    "Exit status: 0 when the whole file loaded; 1 when a record broke the\n"
    "rules or reading failed (the output then holds the goods before the\n"
    "failure, standard error the message and the record's lines), when the\n"
    "file goes on after a byte 26 that ends its data (the output holds the\n"
    "goods before it), or when a save that rewrote FILE in place was cut\n"
    "short (nothing is then written);\n"
    "2 for bad usage, a file that cannot be opened, output that cannot be\n"
    "written, or memory run out past the load.\n";

enum class TFormat { GoodsFile, GoodsFileInUtf8, Csv, Ods };

struct TOptions {
    bool Sort = false;
    TFormat Format = TFormat::GoodsFile;
    bool Help = false;
    bool Version = false;
    std::string Path;
    std::string OutPath;  // with --ods
};

void Complain(std::string_view text) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(kProgramName.size()), kProgramName.data(),
                 static_cast<int>(text.size()), text.data());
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
        } else if (argument == "--utf8" || argument == "--csv" || argument == "--ods") {
            if (options.Format != TFormat::GoodsFile) {
                ComplainAboutUsage("--utf8, --csv and --ods exclude each other");
                return std::nullopt;
            }
            options.Format = argument == "--utf8"  ? TFormat::GoodsFileInUtf8
                             : argument == "--csv" ? TFormat::Csv
                                                   : TFormat::Ods;
        } else if (argument == "--help" || argument == "-h") {
            options.Help = true;
        } else if (argument == "--version") {
            options.Version = true;
        } else {
            ComplainAboutUsage("unknown option '" + argument + "'");
            return std::nullopt;
        }
    }
    if (options.Help || options.Version) return options;
    const std::size_t wanted = options.Format == TFormat::Ods ? 2 : 1;
    if (files.size() != wanted || std::count(files.begin(), files.end(), "") > 0) {
        ComplainAboutUsage(wanted == 2        ? "--ods takes FILE and OUT.ods, both not empty"
                           : files.empty()    ? "no FILE given"
                           : files.size() > 1 ? "more than one FILE given"
                                              : "the FILE name is empty");
        return std::nullopt;
    }
    options.Path = files.front();
    if (wanted == 2) options.OutPath = files.back();
    return options;
}

bool WriteOut(std::string_view bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size(); }

// Where the goods are written: standard output, or the file at path, opened at the first bytes so that
// OUT.ods is made only once the spreadsheet is whole; with toUtf8, in UTF-8. After a failed write the rest is dropped.
class TOutput final : public TByteSink {
public:
    TOutput(std::string path, bool toUtf8) : FPath(std::move(path)), FToUtf8(toUtf8) {}

    void Put(std::string_view bytes) override {
        if (FFile == nullptr && FWritten) FFile = FPath.empty() ? stdout : std::fopen(FPath.c_str(), "wb");
        const std::string utf8 = FToUtf8 ? cp1251::ToUtf8(bytes) : std::string();
        if (FToUtf8) bytes = utf8;
        FWritten = FWritten && FFile != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), FFile) == bytes.size();
    }

    // Whether every byte is written out; closes the file it opened.
    bool Finish() {
        if (FFile == nullptr) return FWritten;
        const bool flushed = FFile == stdout ? std::fflush(stdout) == 0 : std::fclose(FFile) == 0;
        return flushed && FWritten;
    }

private:
    std::string FPath;
    bool FToUtf8;
    std::FILE* FFile = nullptr;
    bool FWritten = true;
};

// A load that failed with an input/output error before any record has read nothing: the open failed.
bool FailedToOpen(const Exception& error, const TGoods& goods) {
    return dynamic_cast<const EInOutError*>(&error) != nullptr && goods.LastLoadFailure().Record == 0 &&
           goods.Count() == 0;
}

std::string LinesText(std::int64_t first, std::int64_t last) {
    if (last <= first) return "on line " + std::to_string(first);
    return "on lines " + std::to_string(first) + " to " + std::to_string(last);
}

// Where the load stopped, in words, for the second line on standard error.
std::string FailureWhereabouts(const TGoods& goods) {
    const TLoadFailure& failure = goods.LastLoadFailure();
    if (failure.Record == 0) {
        return "Reading stopped after " + std::to_string(goods.Count()) + " complete record(s), outside any record.";
    }
    return "Record " + std::to_string(failure.Record) + " failed; it starts on line " +
           std::to_string(failure.FirstLine) + " of the file and was read " +
           LinesText(failure.FirstLine, failure.LastLine) + ".";
}

// The path as one word for a POSIX shell, in single quotes; one starting with '-' gains "./".
std::string ShellQuoted(const std::string& path) {
    std::string quoted = path.starts_with('-') ? "'./" : "'";
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The line for a file that an editor saved as UTF-8, with the command that converts it.
std::string ConversionHint(const std::string& path) {
    const std::string quoted = ShellQuoted(path);
    const std::string converted = ShellQuoted(path + ".cp1251");
    return "The file looks like UTF-8, while the register reads code page 1251; convert it with: "
           "iconv -f utf-8 -t cp1251 " +
           quoted + " > " + converted + " && mv " + converted + " " + quoted;
}

// The message (UTF-8) and where the load stopped, on standard error.
void ReportLoadFailure(const std::string& messageUtf8, const TGoods& goods) {
    std::fputs((messageUtf8 + "\n" + FailureWhereabouts(goods) + "\n").c_str(), stderr);
}

// The goods in the form the options ask for; false, with the reason told, when they could not be written.
bool WriteOutput(const TGoods& goods, const TOptions& options) {
    TOutput out(options.OutPath, options.Format == TFormat::GoodsFileInUtf8);
    if (options.Format == TFormat::Csv) {
        WriteCsv(goods.Items(), out);
    } else if (options.Format == TFormat::Ods) {
        WriteOds(goods.Items(), out);
    } else {
        WriteGoods(goods.Items(), out);
    }
    if (out.Finish()) return true;
    Complain(options.OutPath.empty() ? "cannot write to standard output"
                                     : "cannot write to '" + options.OutPath + "': " + std::strerror(errno));
    return false;
}

int Check(const TOptions& options) {
    // A folder opens on some systems but holds no text: it is refused by name before the load.
    std::error_code ignored;
    if (std::filesystem::is_directory(options.Path, ignored)) {
        Complain("'" + options.Path + "' is a folder, not a goods file");
        return kExitTrouble;
    }
    // OUT.ods must never overwrite the goods file, under whatever name.
    if (options.Format == TFormat::Ods && std::filesystem::equivalent(options.Path, options.OutPath, ignored)) {
        Complain("'" + options.OutPath + "' is the goods file itself; the spreadsheet needs another name");
        return kExitTrouble;
    }
    // The load opens the file once: a FIFO or a device would answer a second open differently.
    TTextFile file;
    file.Assign(options.Path);
    file.ReadOnly();
    TGoods goods;
    int status = kExitLoaded;
    bool textsToBlame = true;
    try {
        goods.LoadFromFile(file);
    } catch (const Exception& error) {
        // A rewrite in place under way or not yet completed: no goods are written.
        if (const auto* io = dynamic_cast<const EInOutError*>(&error); io && io->ErrorCode() == kCodeBeingRewritten) {
            Complain("'" + options.Path + "' is being rewritten by a save; the next start of the window on it " +
                     "completes the rewrite");
            return kExitLoadFailed;
        }
        if (FailedToOpen(error, goods)) {
            Complain("cannot open '" + options.Path + "': " + cp1251::ToUtf8(error.Message()));
            return kExitTrouble;
        }
        ReportLoadFailure(cp1251::ToUtf8(error.Message()), goods);
        status = kExitLoadFailed;
    } catch (const std::bad_alloc&) {
        // The goods read so far are whole and are written as after any failure part way; the encoding is not to blame.
        ReportLoadFailure(std::string(kOutOfMemory), goods);
        status = kExitLoadFailed;
        textsToBlame = false;
    }
    // The window too shows only the goods before such a byte 26, and keeps the whole file aside at its first save.
    if (status == kExitLoaded && file.EndedBeforeMoreBytes()) {
        std::fprintf(stderr,
                     "The data ends at a byte 26 (Ctrl+Z) on line %lld, after %d complete record(s); "
                     "the rest of the file after it was ignored.\n",
                     static_cast<long long>(file.LineNumber()), goods.Count());
        status = kExitLoadFailed;
    }
    // Names in UTF-8 fail for their length or load as wrong letters: the hint either way, the status unchanged.
    if (textsToBlame && goods.LoadedUtf8()) std::fputs((ConversionHint(options.Path) + "\n").c_str(), stderr);
    if (status == kExitLoaded && options.Sort) goods.SortByCountry();
    return WriteOutput(goods, options) ? status : kExitTrouble;
}

}  // namespace

int main(int argc, char** argv) {
    if (!OpenClosedStandardDescriptors()) return kExitTrouble;
    // Past a file-size limit a write then fails with EFBIG, which is reported, instead of the signal killing the
    // program.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const std::optional<TOptions> options = ParseArguments(argc, argv);
        if (!options) return kExitTrouble;
        if (options->Help || options->Version) {
            const std::string_view text = options->Help ? kUsage : "zakromnik-check " ZAK_VERSION "\n";
            return WriteOut(text) && std::fflush(stdout) == 0 ? kExitLoaded : kExitTrouble;
        }
        return Check(*options);
    } catch (const std::bad_alloc&) {
        Complain(kOutOfMemory);
        return kExitTrouble;
    } catch (const std::exception& error) {
        Complain(std::string("unexpected failure: ") + cp1251::ToUtf8(error.what()));
        return kExitTrouble;
    }
}
