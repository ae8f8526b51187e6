// The text file's tests' way of saving: a whole new content through a text
// file bound to its path, as a save of goods makes it.
#pragma once

#include <string_view>

#include "TextFile.h"

namespace text_file_testing {

// Rewrites the file with the text and closes it; the error code.
inline int SaveText(TTextFile& file, std::string_view text) {
    file.Rewrite();
    file.Write(text);
    file.Flush();
    file.Close();
    return file.IOResult();
}

}  // namespace text_file_testing
