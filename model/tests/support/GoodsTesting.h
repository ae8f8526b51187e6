// Small helpers of the goods model's tests: code page 1251 literals, the
// message of an expected error, goods made through their setters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "Cp1251.h"
#include "Errors.h"
#include "Good.h"

namespace goods_testing {

inline std::string Cp(std::string_view utf8) { return cp1251::FromUtf8(utf8); }

// The message of the Exception that action raises, in UTF-8 so that a
// failing test prints it readably; a marker when nothing is raised.
template <class TAction>
std::string MessageOf(TAction&& action) {
    try {
        std::forward<TAction>(action)();
    } catch (const Exception& error) {
        return cp1251::ToUtf8(error.Message());
    }
    return "<nothing raised>";
}

// A good filled through its setters from UTF-8 texts.
inline std::unique_ptr<TGood> MakeGood(std::string_view name, std::string_view country,
                                       std::int32_t quantity) {
    auto good = std::make_unique<TGood>();
    good->SetName(Cp(name));
    good->SetCountry(Cp(country));
    good->SetQuantity(quantity);
    return good;
}

}  // namespace goods_testing
