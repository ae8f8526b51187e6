// One input of the goods-file fuzzer, checked end to end: the bytes are
// loaded as a goods file, and what the load gives is compared with an
// independent reading of the file's rules; the goods loaded must survive a
// save and a load unchanged, and a failed load must keep the file's bytes
// aside at the next save through the same file.
#pragma once

#include <string>
#include <string_view>

namespace goods_fuzz {

// A fresh folder for the check's files: in /dev/shm when there is one (the
// check writes and syncs several files per input), else under TMPDIR.
std::string MakeScratchFolder();
void RemoveScratchFolder(const std::string& folder);

// Runs one input through the check in the given folder. Returns "" when
// everything holds, otherwise what did not.
std::string CheckGoodsFile(std::string_view bytes, const std::string& folder);

}  // namespace goods_fuzz
