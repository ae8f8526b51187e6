// Names of value-parameterised tests made of their parameters, in the
// letters, digits and underscores that GoogleTest admits in a name.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace test_names {

// One command-line argument: "--" reads Long and "-" Short, every other run
// of letters and digits is capitalised and joined ("--data-home=/tmp" is
// LongDataHomeTmp); an empty argument is Empty.
inline std::string ArgumentName(std::string_view argument) {
    std::string name = argument.starts_with("--") ? "Long" : argument.starts_with("-") ? "Short" : "";
    bool wordStart = true;
    for (const char byte : argument) {
        const auto letter = static_cast<unsigned char>(byte);
        if (std::isalnum(letter) == 0) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(letter)) : byte;
        wordStart = false;
    }
    return name.empty() ? "Empty" : name;
}

// The arguments' names joined by underscores; no arguments are None.
inline std::string ArgumentsName(const ::testing::TestParamInfo<std::vector<std::string>>& test) {
    std::string name;
    for (const std::string& argument : test.param) {
        if (!name.empty()) name += '_';
        name += ArgumentName(argument);
    }
    return name.empty() ? "None" : name;
}

}  // namespace test_names
