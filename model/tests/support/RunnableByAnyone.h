// A path by which the unprivileged user 65534 can run a program of the
// build. A checkout in a private folder (/root is 0700) keeps its build
// where that user cannot go, so a test that runs a program as that user
// runs a copy in a folder of its own under /tmp instead, made once per
// program and removed when the test program ends. The programs link our
// own libraries statically, so the copy runs as the original does.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace runnable {

// Whether every folder above the path, and the file itself, lets others through.
inline bool OthersMayRun(const std::string& path) {
    for (std::filesystem::path at = path;; at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
        if (at == at.root_path() || !at.has_parent_path()) return true;
    }
}

// The copies made by this process, removed at its end.
class TCopies {
public:
    TCopies() = default;
    TCopies(const TCopies&) = delete;
    TCopies& operator=(const TCopies&) = delete;
    ~TCopies() {
        std::error_code ignored;
        for (const auto& [program, copy] : FCopies) std::filesystem::remove_all(copy.parent_path(), ignored);
    }

    std::string CopyOf(const std::string& program) {
        if (auto found = FCopies.find(program); found != FCopies.end()) return found->second;
        std::string folder = "/tmp/zakromnik-runnable-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr || ::chmod(folder.c_str(), 0755) != 0) return program;
        const std::filesystem::path copy = std::filesystem::path(folder) / std::filesystem::path(program).filename();
        std::error_code error;
        std::filesystem::copy_file(program, copy, error);
        if (error || ::chmod(copy.c_str(), 0755) != 0) return program;
        FCopies.emplace(program, copy);
        return copy;
    }

private:
    std::map<std::string, std::filesystem::path> FCopies;
};

// The program itself where uid 65534 may run it, else a copy where it may.
inline std::string RunnableByAnyone(const std::string& program) {
    if (OthersMayRun(program)) return program;
    static TCopies copies;
    return copies.CopyOf(program);
}

}  // namespace runnable
