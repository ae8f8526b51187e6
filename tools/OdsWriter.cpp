// The spreadsheet is a zip archive (libzip) of a few XML documents; the
// sheet's document is written with tinyxml2's XMLPrinter, which escapes the
// texts, a few rows at a time as libzip compresses it, so that a large
// register is never held in memory as XML.
#include <tinyxml2.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "Cp1251.h"
#include "Goods.h"
#include "Spreadsheets.h"

namespace {

constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

constexpr std::string_view kManifest =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
    R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.2" )"
    R"(manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
    R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
    "</manifest:manifest>\n";

// What a character of the default 10-point font takes at most, its widest
// small letters (ш, щ) included, and the room beside the text.
constexpr double kCharacterWidthCm = 0.26;
constexpr double kColumnMarginCm = 0.3;

constexpr std::int32_t kRowsAtATime = 1000;

// The width of the column holding texts of at most characters characters.
std::string ColumnWidth(std::size_t characters) {
    char width[32];
    std::snprintf(width, sizeof width, "%.2fcm", static_cast<double>(characters) * kCharacterWidthCm + kColumnMarginCm);
    return width;
}

// The document of the sheet, content.xml, made as it is read.
class TContentXml {
public:
    explicit TContentXml(const TGoods& goods) : FGoods(goods) {}

    // The document's next bytes, at most size of them; 0 at its end.
    std::size_t Read(char* to, std::size_t size) {
        while (Pending() < size && !FEnded) WriteMore();
        const std::size_t taken = std::min(size, Pending());
        std::copy_n(FXml.CStr() + FTaken, taken, to);
        FTaken += taken;
        if (Pending() == 0) FXml.ClearBuffer(false), FTaken = 0;
        return taken;
    }

private:
    // The printer's bytes not yet read; its size counts a final zero.
    std::size_t Pending() const { return static_cast<std::size_t>(FXml.CStrSize() - 1) - FTaken; }

    void Start(const char* element) { FXml.OpenElement(element); }
    void End() { FXml.CloseElement(); }
    void Attribute(const char* name, const std::string& value) { FXml.PushAttribute(name, value.c_str()); }
    void Text(const std::string& text) {
        if (!text.empty()) FXml.PushText(text.c_str());
    }

    void WriteMore() {
        if (FNext == 0) WriteStart();
        for (const std::int32_t last = std::min(FGoods.Count(), FNext + kRowsAtATime - 1); FNext <= last; ++FNext) {
            const TGood& good = FGoods.Get(FNext);
            WriteRow({cp1251::ToUtf8(good.Name()), cp1251::ToUtf8(good.Country()), std::to_string(good.Quantity())},
                     "");
        }
        if (FNext > FGoods.Count()) WriteEnd();
    }

    void WriteStart() {
        FXml.PushDeclaration(R"(xml version="1.0" encoding="UTF-8")");
        Start("office:document-content");
        Attribute("xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0");
        Attribute("xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0");
        Attribute("xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0");
        Attribute("xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0");
        Attribute("xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
        Attribute("office:version", "1.2");
        WriteStyles();
        Start("office:body");
        Start("office:spreadsheet");
        Start("table:table");
        Attribute("table:name", "Товары");
        for (const char* style : {"co1", "co2", "co3"}) {
            Start("table:table-column");
            Attribute("table:style-name", style);
            End();
        }
        WriteRow({std::string(kColumnCaptions[0]), std::string(kColumnCaptions[1]), std::string(kColumnCaptions[2])},
                 "ce1");
        FNext = 1;
    }

    // Each column's width from its longest text, the caption's included;
    // the header's cells bold.
    void WriteStyles() {
        std::array<std::size_t, 3> longest{};
        for (std::size_t column = 0; column < longest.size(); ++column)
            longest[column] = cp1251::FromUtf8(kColumnCaptions[column]).size();
        for (std::int32_t i = 1; i <= FGoods.Count(); ++i) {
            const TGood& good = FGoods.Get(i);
            longest[0] = std::max(longest[0], good.Name().size());
            longest[1] = std::max(longest[1], good.Country().size());
            longest[2] = std::max(longest[2], std::to_string(good.Quantity()).size());
        }
        Start("office:automatic-styles");
        for (std::size_t column = 0; column < longest.size(); ++column) {
            Start("style:style");
            Attribute("style:name", "co" + std::to_string(column + 1));
            Attribute("style:family", "table-column");
            Start("style:table-column-properties");
            Attribute("style:column-width", ColumnWidth(longest[column]));
            End();
            End();
        }
        Start("style:style");
        Attribute("style:name", "ce1");
        Attribute("style:family", "table-cell");
        Start("style:text-properties");
        Attribute("fo:font-weight", "bold");
        End();
        End();
        End();
    }

    void WriteRow(const std::array<std::string, 3>& cells, const char* style) {
        Start("table:table-row");
        for (std::size_t column = 0; column < cells.size(); ++column) {
            Start("table:table-cell");
            if (*style != '\0') Attribute("table:style-name", style);
            const bool number = column == 2 && *style == '\0';
            Attribute("office:value-type", number ? "float" : "string");
            if (number) Attribute("office:value", cells[column]);
            Start("text:p");
            WriteCellText(cells[column]);
            End();
            End();
        }
        End();
    }

    // A cell's text collapses runs of spaces and holds no control
    // characters: the spaces after a run's first are <text:s>, a tab is
    // <text:tab>, and what XML cannot hold at all becomes U+FFFD.
    void WriteCellText(const std::string& utf8) {
        std::string plain;
        const auto element = [&](const char* name, std::size_t count) {
            Text(plain);
            plain.clear();
            Start(name);
            if (count > 1) Attribute("text:c", std::to_string(count));
            End();
        };
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c == ' ' && i > 0 && utf8[i - 1] == ' ') {
                const std::size_t run = std::min(utf8.find_first_not_of(' ', i), utf8.size()) - i;
                element("text:s", run);
                i += run - 1;
            } else if (c == '\t') {
                element("text:tab", 1);
            } else {
                plain += c < 0x20 ? std::string_view("\xEF\xBF\xBD") : std::string_view(&utf8[i], 1);
            }
        }
        Text(plain);
    }

    void WriteEnd() {
        for (int open = 0; open < 4; ++open) End();  // the table, the spreadsheet, the body, the document
        FEnded = true;
    }

    const TGoods& FGoods;
    tinyxml2::XMLPrinter FXml{nullptr, /*compact=*/true};
    std::size_t FTaken = 0;  // of the printer's bytes
    std::int32_t FNext = 0;  // the next good's row; 0 before the header
    bool FEnded = false;
};

// The sheet's document as libzip reads it. An exception in the making is
// kept, to be raised again once libzip has given up.
struct TContentSource {
    explicit TContentSource(const TGoods& goods) : Content(goods) {}
    TContentXml Content;
    std::exception_ptr Failure;
    zip_error_t Error{};
};

zip_int64_t ReadContent(void* state, void* data, zip_uint64_t size, zip_source_cmd_t command) {
    auto& source = *static_cast<TContentSource*>(state);
    switch (command) {
        case ZIP_SOURCE_READ:
            try {
                return static_cast<zip_int64_t>(source.Content.Read(static_cast<char*>(data), size));
            } catch (...) {
                source.Failure = std::current_exception();
                zip_error_set(&source.Error, ZIP_ER_READ, 0);
                return -1;
            }
        case ZIP_SOURCE_STAT: {
            // Neither the size nor the time is known before the end.
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, size, &source.Error);
            if (stat == nullptr) return -1;
            zip_stat_init(stat);
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&source.Error, data, size);
        default: return 0;
    }
}

using TArchive = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using TSource = std::unique_ptr<zip_source_t, decltype(&zip_source_free)>;

void Add(zip_t* archive, const char* name, zip_source_t* source, bool compressed) {
    const zip_int64_t index = source != nullptr ? zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) zip_source_free(source);
    if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                              compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) < 0)
        throw std::runtime_error(std::string("cannot make the spreadsheet: ") + zip_strerror(archive));
}

}  // namespace

bool WriteOds(const TGoods& goods, const TByteSink& sink) {
    // The archive is made in memory, then handed to the sink.
    TSource made(zip_source_buffer_create(nullptr, 0, 0, nullptr), zip_source_free);
    if (!made) throw std::bad_alloc();
    TContentSource content(goods);
    zip_source_keep(made.get());
    TArchive archive(zip_open_from_source(made.get(), ZIP_TRUNCATE, nullptr), zip_discard);
    if (!archive) throw std::runtime_error("cannot make the spreadsheet");
    // The type of the file comes first and uncompressed, where a reader looks for it.
    Add(archive.get(), "mimetype", zip_source_buffer(archive.get(), kMimeType.data(), kMimeType.size(), 0), false);
    Add(archive.get(), "META-INF/manifest.xml", zip_source_buffer(archive.get(), kManifest.data(), kManifest.size(), 0),
        true);
    Add(archive.get(), "content.xml", zip_source_function(archive.get(), ReadContent, &content), true);
    if (zip_close(archive.get()) < 0) {
        if (content.Failure) std::rethrow_exception(content.Failure);
        throw std::runtime_error(std::string("cannot make the spreadsheet: ") + zip_strerror(archive.get()));
    }
    archive.release();

    if (zip_source_open(made.get()) < 0) throw std::runtime_error("cannot read the spreadsheet made");
    std::string block(std::size_t{64} << 10, '\0');
    bool written = true;
    for (zip_int64_t got; written && (got = zip_source_read(made.get(), block.data(), block.size())) != 0;) {
        if (got < 0) throw std::runtime_error("cannot read the spreadsheet made");
        written = sink(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    zip_source_close(made.get());
    return written;
}
