#include "Journal.h"

#include "FileSys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

using filesys::Sys;

namespace {

// The first line has a fixed length: it is written again once the size and
// checksum are known.
std::string Head(std::uint64_t size, std::uint64_t checksum, const std::string& absolute) {
    char line[64];
    std::snprintf(line, sizeof line, "zakromnik journal %020" PRIu64 " %016" PRIx64 "\n", size, checksum);
    return line + absolute + "\n";
}

// The old content back in the file, written over the new one in blocks that
// the file has (a full disk does not stop it), then cut and synced.
int Restore(int journal, off_t start, off_t size, int file) {
    TChecksum unused;
    if (Sys().Lseek(journal, start, SEEK_SET) < 0) return errno;
    if (const int error = filesys::Rewind(file)) return error;
    if (const int error = filesys::CopyBytes(journal, file, size, unused)) return error;
    if (filesys::Retrying([&] { return Sys().Ftruncate(file, size); }) != 0) return errno;
    return Sys().Fsync(file) == 0 ? 0 : errno;
}

// The journal of the file at path, when there is one: whole when its head
// names the file and its content has the size and checksum that it gives.
struct TFound {
    int Fd = -1;
    std::string Name;
    off_t Start = 0;
    off_t Size = 0;
    bool Whole = false;

    explicit TFound(const std::string& path) {
        Name = filesys::CacheFileOf(path, ".journal");
        Fd = Name.empty() ? -1 : filesys::OpenRegular(Name, O_RDONLY | O_NOFOLLOW);
        if (Fd < 0) return;  // no journal: the usual case, at every load and save
        const std::string absolute = filesys::AbsolutePathOf(path);
        std::string head(Head(0, 0, absolute).size(), '\0');
        std::uint64_t size = 0;
        std::uint64_t checksum = 0;
        if (filesys::ReadSome(Fd, head.data(), head.size()) != static_cast<ssize_t>(head.size()) ||
            std::sscanf(head.c_str(), "zakromnik journal %" SCNu64 " %" SCNx64, &size, &checksum) != 2 ||
            head != Head(size, checksum, absolute)) {
            return;
        }
        TChecksum content;
        Start = static_cast<off_t>(head.size());
        Size = static_cast<off_t>(size);
        Whole = filesys::CopyBytes(Fd, -1, -1, content) == 0 && content.Length() == size && content.Value() == checksum;
    }
    ~TFound() { filesys::CloseQuietly(Fd); }
    TFound(const TFound&) = delete;
    TFound& operator=(const TFound&) = delete;
};

}  // namespace

int TJournal::Begin(int fd, const std::string& path) {
    std::string name;
    if (const int error = filesys::MakeCacheFileOf(path, ".journal", name)) return error;
    const std::string absolute = filesys::AbsolutePathOf(path);
    const std::string blank = Head(0, 0, absolute);
    FContent = TChecksum();
    FContentStart = static_cast<off_t>(blank.size());
    int error = FFile.Create(name, 0600);
    if (error == 0) error = filesys::WriteAll(FFile.Fd(), blank.data(), blank.size());
    if (error == 0) error = filesys::Rewind(fd);
    if (error == 0) error = filesys::CopyBytes(fd, FFile.Fd(), -1, FContent);
    const std::string head = Head(FContent.Length(), FContent.Value(), absolute);
    if (error == 0) error = filesys::Rewind(FFile.Fd());
    if (error == 0) error = filesys::WriteAll(FFile.Fd(), head.data(), head.size());
    if (error == 0 && Sys().Fsync(FFile.Fd()) != 0) error = errno;
    if (error == 0) error = filesys::SyncFolder(filesys::FolderOf(name));
    if (error == 0) error = filesys::Rewind(fd);
    if (error != 0) FFile.Remove();
    return error;
}

void TJournal::RollBack(int fd) noexcept {
    if (Restore(FFile.Fd(), FContentStart, static_cast<off_t>(FContent.Length()), fd) != 0) return FFile.Release();
    End();
}

void TJournal::End() noexcept {
    FFile.Remove();
    filesys::SyncFolder(filesys::FolderOf(FFile.Path()));  // only tidying up: the rewrite is durable
}

namespace journal {

int Recover(const std::string& path) {
    const TFound found(path);
    if (found.Fd < 0) return 0;
    if (found.Whole) {
        const int file = filesys::OpenRegular(path, O_WRONLY | O_NOFOLLOW);
        if (file < 0) return errno;
        const int error = Restore(found.Fd, found.Start, found.Size, file);
        filesys::CloseQuietly(file);
        if (error != 0) return error;
    }
    if (Sys().Unlink(found.Name.c_str()) != 0) return errno;
    return filesys::SyncFolder(filesys::FolderOf(found.Name));
}

bool IsHot(const std::string& path) {
    std::string real = path;
    return filesys::ResolveLinks(real) == 0 && TFound(real).Whole;
}

}  // namespace journal
