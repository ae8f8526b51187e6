// Runs every file of the given folders through the fuzzer's check, so that
// each input that ever failed stays a test. Files whose names begin with a
// dot are skipped. Ends with 1 when any input fails or there is none.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GoodsFileCheck.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> InputsOf(const fs::path& folder) {
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.')) {
            inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "" when the input passes.
std::string Check(const fs::path& input, const std::string& scratch) {
    try {
        return goods_fuzz::CheckGoodsFile(Contents(input), scratch);
    } catch (const std::exception& error) {
        return std::string("escaped exception: ") + error.what();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scratch = goods_fuzz::MakeScratchFolder();
    int failures = 0;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& input : InputsOf(argv[i])) {
            ++inputs;
            const std::string fault = Check(input, scratch);
            if (!fault.empty()) {
                ++failures;
                std::printf("FAIL %s: %s\n", input.c_str(), fault.c_str());
            }
        }
    }
    goods_fuzz::RemoveScratchFolder(scratch);
    std::printf("%d inputs, %d failed\n", inputs, failures);
    return failures == 0 && inputs > 0 ? 0 : 1;
}
