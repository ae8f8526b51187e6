// The step that the sharing tests run as one of the users: a load of the
// goods file as the window's start makes it, then with --save a good added
// and the register saved, as the window does. Ends with 0 when all went
// through, else prints what failed and ends with 1.
//
//   sharing_step GOODS_FILE [--save]
#include <cstdio>
#include <exception>
#include <string_view>

#include "Cp1251.h"
#include "Errors.h"
#include "Goods.h"
#include "TextFile.h"
#include "support/GoodsTesting.h"

int main(int argc, char** argv) {
    const bool save = argc == 3 && std::string_view(argv[2]) == "--save";
    if (argc != 2 && !save) {
        std::fprintf(stderr, "usage: sharing_step GOODS_FILE [--save]\n");
        return 2;
    }
    try {
        TTextFile file;
        file.Assign(argv[1]);
        TGoods goods;
        goods.LoadFromFile(file);
        if (save) {
            goods.Add(goods_testing::MakeGood("Кофе", "Перу", 5));
            goods.SaveToFile(file);
        }
    } catch (const Exception& error) {
        std::fprintf(stderr, "sharing_step: %s\n", cp1251::ToUtf8(error.Message()).c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sharing_step: %s\n", error.what());
        return 1;
    }
    return 0;
}
