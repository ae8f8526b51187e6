// The two registers that the crash test saves in turn: large enough that a
// save takes a while, and different in every record and in length, so that
// any mix of the two is told apart from either.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Cp1251.h"
#include "Good.h"
#include "Goods.h"

namespace crash_register {

inline constexpr std::int32_t kGoodsCount = 200000;

// 'A' or 'B'.
inline std::unique_ptr<TGoods> Make(char which) {
    static const std::string countries[] = {
        cp1251::FromUtf8("Китай"),   cp1251::FromUtf8("Индия"), cp1251::FromUtf8("Бразилия"), cp1251::FromUtf8("Кения"),
        cp1251::FromUtf8("Вьетнам"), cp1251::FromUtf8("Перу"),  cp1251::FromUtf8("Чили")};
    const std::string stem = cp1251::FromUtf8(which == 'A' ? "Товар " : "Изделие номер ");
    auto goods = std::make_unique<TGoods>();
    const std::int32_t count = which == 'A' ? kGoodsCount : kGoodsCount + 1;
    for (std::int32_t i = 1; i <= count; ++i) {
        TGood good;
        good.SetName(stem + std::to_string(i));
        const std::size_t shift = which == 'A' ? 0 : 3;
        good.SetCountry(countries[(static_cast<std::size_t>(i) + shift) % 7]);
        good.SetQuantity(which == 'A' ? i : (i * 7919) % 1000003);
        goods->Add(std::move(good));
    }
    return goods;
}

}  // namespace crash_register
