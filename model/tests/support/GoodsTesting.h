// Small helpers of the goods model's tests: code page 1251 literals, the
// message of an expected error, goods made through their setters, and the
// bytes a save of goods must write, spelt out apart from the model's own
// record format.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "Cp1251.h"
#include "Errors.h"
#include "Good.h"
#include "Goods.h"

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
inline TGood MakeGood(std::string_view name, std::string_view country, std::int32_t quantity) {
    TGood good;
    good.SetName(Cp(name));
    good.SetCountry(Cp(country));
    good.SetQuantity(quantity);
    return good;
}

// The bytes that a save of these goods must write.
inline std::string SavedForm(const TGoods& goods) {
    std::string bytes;
    for (std::int32_t i = 1; i <= goods.Count(); ++i) {
        const TGood& good = goods.Get(i);
        bytes.append(good.Name()).append("\r\n").append(good.Country()).append("\r\n");
        bytes.append(std::to_string(good.Quantity())).append("\r\n");
    }
    return bytes;
}

}  // namespace goods_testing

// How a test that fails prints a good.
inline void PrintTo(const TGood& good, std::ostream* out) {
    *out << '{' << cp1251::ToUtf8(good.Name()) << " | " << cp1251::ToUtf8(good.Country()) << " | " << good.Quantity()
         << '}';
}
