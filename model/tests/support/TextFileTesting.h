// The text file's tests' way of writing and reading through a text file:
// by the calls a save and a load of goods make.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Errors.h"
#include "TextFile.h"

namespace text_file_testing {

// Writes the text into the file open for writing; the codes stay recorded.
inline void WriteText(TTextFile& file, std::string_view text) { file.Write(text); }

// Rewrites the file with the text and closes it; the error code.
inline int SaveText(TTextFile& file, std::string_view text) {
    file.Rewrite();
    file.Write(text);
    file.Close();
    return file.IOResult();
}

// The lines of the file open for reading, from where it stands to the end
// of its data.
inline std::vector<std::string> ReadLines(TTextFile& file) {
    std::vector<std::string> lines;
    while (!file.Eof()) file.ReadLineLn(lines.emplace_back());
    return lines;
}

// Whether the file is closed: a read of a closed file is refused with its
// own code. Takes the code, which must not be pending.
inline bool IsClosed(TTextFile& file) {
    file.Eof();
    return file.IOResult() == kCodeFileNotOpen;
}

}  // namespace text_file_testing
