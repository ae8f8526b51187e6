// Folders that tests make for themselves under TempRoot(), and what they
// hold: the one scratch-folder helper of every test program of the tree.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "FileBytes.h"

namespace scratch {

// A fresh folder named after stem, in root; empty when none could be made.
inline std::string MakeFolder(const std::string& stem, const std::string& root = file_bytes::TempRoot()) {
    std::string pattern = root + "/" + stem + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// Removes the folder with all it holds, folders that a test made read-only
// or closed included: each is opened to its owner before it is entered.
inline void RemoveFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    if (folder.empty()) return;
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator at(folder, ignored), end; at != end; at.increment(ignored)) {
        if (at->is_directory(ignored) && !at->is_symlink(ignored)) {
            fs::permissions(at->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(folder, ignored);
}

// The names in the folder, sorted; none when it does not exist.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder that is the test's own for the life of the object, and
// goes with all it holds after it. Its mode is set when one is given, such
// as 0755 for a folder that an unprivileged user must reach; a folder that
// could not be made, or given its mode, is not valid.
class TFolder {
public:
    explicit TFolder(const std::string& stem, std::optional<mode_t> mode = std::nullopt,
                     const std::string& root = file_bytes::TempRoot())
        : FPath(MakeFolder(stem, root)) {
        if (IsValid() && mode && ::chmod(FPath.c_str(), *mode) != 0) {
            RemoveFolder(FPath);
            FPath.clear();
        }
    }
    ~TFolder() { RemoveFolder(FPath); }
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;

    bool IsValid() const { return !FPath.empty(); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

}  // namespace scratch

// A fresh scratch folder that is the process's current folder for the life
// of the object; the previous current folder comes back after it, and the
// folder goes with all it holds. One test program is one process, so each
// test function can have its own.
class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& stem = "zak-test")
        : FPrevious(std::filesystem::current_path()), FFolder(stem) {
        std::error_code entered;
        if (FFolder.IsValid()) std::filesystem::current_path(FFolder.Path(), entered);
        FEntered = FFolder.IsValid() && !entered;
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::current_path(FPrevious, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    bool IsValid() const { return FEntered; }
    const std::string& Path() const { return FFolder.Path(); }

private:
    std::filesystem::path FPrevious;
    scratch::TFolder FFolder;
    bool FEntered = false;
};
