// The spreadsheet is a zip archive (libzip) of a few XML documents. The rows are written with tinyxml2's
// XMLPrinter, which escapes the texts, a batch at a time as libzip compresses them, so that a large register
// is never held in memory as XML.
#include <tinyxml2.h>
#include <zip.h>

#include <algorithm>
#include <array>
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
    R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest manifest:version="1.2" )"
    R"(xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="/" )"
    R"(manifest:version="1.2" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry )"
    R"(manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)";

// The sheet's document up to its column styles, which follow as kColumnStyle (column number, width in cm).
constexpr std::string_view kContentStart =
    R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content office:version="1.2" )"
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"><office:automatic-styles>)";
constexpr const char* kColumnStyle = R"(<style:style style:name="co%zu" style:family="table-column">)"
                                     R"(<style:table-column-properties style:column-width="%.2fcm"/></style:style>)";
constexpr std::string_view kTableStart =
    R"(<style:style style:name="bold" style:family="table-cell">)"
    R"(<style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>)"
    R"(<office:body><office:spreadsheet><table:table table:name="Товары"><table:table-column table:style-name="co1"/>)"
    R"(<table:table-column table:style-name="co2"/><table:table-column table:style-name="co3"/>)";
constexpr std::string_view kContentEnd = "</table:table></office:spreadsheet></office:body></office:document-content>";

// The widest character of the default 10-point font (ш, щ), and the room beside the text.
constexpr double kCharacterWidthCm = 0.26;
constexpr double kColumnMarginCm = 0.3;

constexpr std::size_t kRowsAtATime = 1000;

// The fastest deflate: the default takes six times as long for a third less.
constexpr zip_uint32_t kDeflateLevel = 1;

// Column styles as wide as each column's longest text, the caption's included.
std::string ColumnStyles(const TGoodsStorage& goods) {
    std::array<std::size_t, 3> longest{};
    for (std::size_t column = 0; column < longest.size(); ++column)
        longest[column] = cp1251::FromUtf8(kColumnCaptions[column]).size();
    for (const TGood& good : goods) {
        longest[0] = std::max(longest[0], good.Name().size());
        longest[1] = std::max(longest[1], good.Country().size());
    }
    std::string styles;
    for (std::size_t column = 0; column < longest.size(); ++column) {
        char style[256];
        std::snprintf(style, sizeof style, kColumnStyle, column + 1,
                      static_cast<double>(longest[column]) * kCharacterWidthCm + kColumnMarginCm);
        styles += style;
    }
    return styles;
}

// Runs of spaces after the first are <text:s>, a tab is <text:tab>, and control characters become U+FFFD.
void PrintCellText(tinyxml2::XMLPrinter& xml, const std::string& utf8) {
    std::string plain;
    const auto element = [&](const char* name, std::size_t count) {
        if (!plain.empty()) xml.PushText(plain.c_str());
        plain.clear();
        xml.OpenElement(name);
        if (count > 1) xml.PushAttribute("text:c", std::to_string(count).c_str());
        xml.CloseElement();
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
    if (!plain.empty()) xml.PushText(plain.c_str());
}

// A row of texts; with style, the header's; else the third cell a number.
void PrintRow(tinyxml2::XMLPrinter& xml, const std::array<std::string, 3>& cells, const char* style) {
    xml.OpenElement("table:table-row");
    for (std::size_t column = 0; column < cells.size(); ++column) {
        const bool number = column == 2 && style == nullptr;
        xml.OpenElement("table:table-cell");
        if (style != nullptr) xml.PushAttribute("table:style-name", style);
        xml.PushAttribute("office:value-type", number ? "float" : "string");
        if (number) xml.PushAttribute("office:value", cells[column].c_str());
        xml.OpenElement("text:p");
        PrintCellText(xml, cells[column]);
        xml.CloseElement();
        xml.CloseElement();
    }
    xml.CloseElement();
}

// The sheet's document, made as libzip reads it; an exception is kept and raised once libzip gives up.
struct TContent {
    const TGoodsStorage& Goods;
    std::size_t Next = 0;   // the next good's row; 0 before the document's start
    std::string Pending{};  // made and not yet read from Taken on
    std::size_t Taken = 0;
    std::exception_ptr Failure{};
    zip_error_t Error{};

    void MakeMore() {
        tinyxml2::XMLPrinter xml(nullptr, /*compact=*/true);
        if (Next == 0) {
            Pending.append(kContentStart).append(ColumnStyles(Goods)).append(kTableStart);
            PrintRow(
                xml,
                {std::string(kColumnCaptions[0]), std::string(kColumnCaptions[1]), std::string(kColumnCaptions[2])},
                "bold");
        }
        for (const std::size_t last = std::min(Goods.size(), Next + kRowsAtATime); Next < last;) {
            const TGood& good = Goods[Next++];
            PrintRow(xml,
                     {cp1251::ToUtf8(good.Name()), cp1251::ToUtf8(good.Country()), std::to_string(good.Quantity())},
                     nullptr);
        }
        Pending.append(xml.CStr());
        if (Next == Goods.size()) Pending.append(kContentEnd), Next = Goods.size() + 1;
    }

    // The document's next bytes, at most size of them; 0 at its end.
    std::size_t Read(char* to, std::size_t size) {
        if (Pending.size() - Taken < size) Pending.erase(0, Taken), Taken = 0;
        while (Pending.size() < size && Next <= Goods.size()) MakeMore();
        const std::size_t taken = std::min(size, Pending.size() - Taken);
        std::copy_n(Pending.data() + Taken, taken, to);
        Taken += taken;
        return taken;
    }

    // Read, with a failure kept rather than thrown through libzip.
    zip_int64_t ReadForLibzip(void* to, zip_uint64_t size) noexcept {
        try {
            return static_cast<zip_int64_t>(Read(static_cast<char*>(to), size));
        } catch (...) {
            Failure = std::current_exception();
            zip_error_set(&Error, ZIP_ER_READ, 0);
            return -1;
        }
    }
};

zip_int64_t ReadContent(void* state, void* data, zip_uint64_t size, zip_source_cmd_t command) {
    auto& content = *static_cast<TContent*>(state);
    switch (command) {
        case ZIP_SOURCE_READ: return content.ReadForLibzip(data, size);
        case ZIP_SOURCE_STAT: {  // neither the size nor the time is known before the end
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, size, &content.Error);
            if (stat == nullptr) return -1;
            zip_stat_init(stat);
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&content.Error, data, size);
        default: return 0;
    }
}

void Add(zip_t* archive, const char* name, zip_source_t* source, zip_int32_t method) {
    const zip_int64_t index = source != nullptr ? zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) zip_source_free(source);
    if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, kDeflateLevel) < 0)
        throw std::runtime_error(std::string("cannot make the spreadsheet: ") + zip_strerror(archive));
}

}  // namespace

void WriteOds(const TGoodsStorage& goods, TByteSink& sink) {
    // The archive is made in memory, then written to the sink.
    const std::unique_ptr<zip_source_t, decltype(&zip_source_free)> made(
        zip_source_buffer_create(nullptr, 0, 0, nullptr), zip_source_free);
    if (!made) throw std::bad_alloc();
    TContent content{goods};
    zip_source_keep(made.get());
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open_from_source(made.get(), ZIP_TRUNCATE, nullptr),
                                                           zip_discard);
    if (!archive) throw std::runtime_error("cannot make the spreadsheet");
    zip_t* const zip = archive.get();
    // The type of the file comes first and uncompressed, where a reader looks for it.
    Add(zip, "mimetype", zip_source_buffer(zip, kMimeType.data(), kMimeType.size(), 0), ZIP_CM_STORE);
    Add(zip, "META-INF/manifest.xml", zip_source_buffer(zip, kManifest.data(), kManifest.size(), 0), ZIP_CM_DEFLATE);
    Add(zip, "content.xml", zip_source_function(zip, ReadContent, &content), ZIP_CM_DEFLATE);
    // A closed archive is freed; one that failed to close is still to discard.
    zip_t* const closing = archive.release();
    if (zip_close(closing) < 0) {
        const std::string why = zip_strerror(closing);
        zip_discard(closing);
        if (content.Failure) std::rethrow_exception(content.Failure);
        throw std::runtime_error("cannot make the spreadsheet: " + why);
    }

    if (zip_source_open(made.get()) < 0) throw std::runtime_error("cannot read the spreadsheet made");
    std::string block(std::size_t{64} << 10, '\0');
    for (zip_int64_t got; (got = zip_source_read(made.get(), block.data(), block.size())) != 0;) {
        if (got < 0) throw std::runtime_error("cannot read the spreadsheet made");
        sink.Put(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    zip_source_close(made.get());
}
