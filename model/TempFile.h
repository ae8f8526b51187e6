// A file that this program makes under a name of its own and that goes
// again on every path that fails: the save's new content, a kept copy on
// its way to its name, the journal of a rewrite in place. Create replaces
// a leftover under the name and opens with O_CREAT | O_EXCL | O_NOFOLLOW,
// so a link planted there is never followed. Remove, and the destructor,
// unlink the name while it still names the file made here (another
// program's file put there meanwhile is left alone); Release gives the
// name up and the file stays.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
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
    bool IsOpen() const noexcept { return FFd >= 0; }
    // Syncs and closes the file; 0 or the errno. The name stays ours.
    int SyncAndClose();
    // Whether the name still names the file made here.
    bool IsOurs() const;
    void Release() noexcept;
    void Remove() noexcept;

private:
    std::string FPath;
    int FFd = -1;
    bool FNamed = false;  // FPath is ours to remove
    dev_t FDevice = 0;
    ino_t FInode = 0;
};

// Gives the file open as to the owner, group, mode and extended attributes
// (the POSIX ACL among them) of the file at from, as far as we may: root
// both owner and group, another user a group he belongs to. A group or an
// ACL that cannot be kept takes bits away: the file is never open to more
// people than the original. 0 or the errno of the mode, which must be kept.
int TakeRightsOf(const std::string& from, const struct stat& original, int to);
