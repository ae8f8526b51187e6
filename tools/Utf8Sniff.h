// A goods file saved as UTF-8 by a Linux editor fails to load (its Cyrillic
// letters take two bytes each, so names run over the length limit); these
// helpers tell such a file apart and word the command that converts it.
#pragma once

#include <string>

// Whether the regular file at the path holds valid UTF-8 with at least one
// character of more than one byte. Reads the file in blocks, never blocks
// on a FIFO or a device (which it refuses), and answers false when the file
// cannot be read.
bool LooksLikeUtf8(const std::string& path);

// The path as one word for a POSIX shell: in single quotes, each single
// quote spelled '\''; a path that starts with '-' gains "./" so that no
// command takes it for an option.
std::string ShellQuoted(const std::string& path);
