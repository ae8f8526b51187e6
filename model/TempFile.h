// The files that the save makes, removed again on every path that fails, and the whole copies it keeps. A temporary
// is made with O_CREAT | O_EXCL | O_NOFOLLOW, so a planted link is never followed, and Remove unlinks the name only
// while the file there is ours.
#pragma once

#include <sys/stat.h>
#include <map>
#include <string>

class TTempFile {
public:
    TTempFile() = default;
    ~TTempFile() { Remove(); }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    int Create(std::string path, mode_t mode);
    int Fd() const noexcept { return FFd; }
    const std::string& Path() const noexcept { return FPath; }
    // Syncs and closes the file; the name stays ours. 0 or the errno.
    int SyncAndClose();
    // Whether the name still names the file made here.
    bool IsOurs() const;
    // Gives the name up; the file stays.
    void Release() noexcept;
    void Remove() noexcept;

private:
    std::string FPath;
    int FFd = -1;
    bool FNamed = false;  // FPath is ours to remove
    dev_t FDevice = 0;
    ino_t FInode = 0;
};

// The extended attributes of the file at path, by name.
using TAttributes = std::map<std::string, std::string>;
TAttributes AttributesOf(const std::string& path);

// Gives the open file the owner, group, mode and extended attributes of the file at from, as far as we may; what
// cannot be kept takes permission bits away. 0 or the errno of the mode.
int TakeRightsOf(const std::string& from, const struct stat& original, int to);

inline constexpr int kMostCopies = 20;  // first, first.1, ... first.19

// Copies the file at source, with its rights, through the temporary to the first free name of first, first.1, ...,
// synced with its folder. 0 or the errno (kErrorTooManyCopies when none is free); a failure leaves neither behind.
int KeepWholeCopy(const std::string& source, const std::string& temporary, const std::string& first);

// Gives the file at path the first free name of the series instead of its own.
int KeepUnderFreeName(const std::string& path, const std::string& first);
