// libFuzzer target over the goods-file reader: every input is loaded as a
// goods file and checked (GoodsFileCheck.h); any mismatch aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GoodsFileCheck.h"

namespace {

// Made once per process and never freed, so that the exit handler that
// removes it still finds its name.
const std::string& Folder() {
    static const std::string* const folder = [] {
        auto* made = new std::string(goods_fuzz::MakeScratchFolder());
        std::atexit([] { goods_fuzz::RemoveScratchFolder(Folder()); });
        return made;
    }();
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string fault = goods_fuzz::CheckGoodsFile(bytes, Folder());
    if (!fault.empty()) {
        std::fprintf(stderr, "goods file check failed: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
