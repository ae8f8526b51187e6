#include "Journal.h"

#include "CacheFolder.h"
#include "Checksum.h"
#include "FileSys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

using filesys::Sys;

namespace {

// The first line has a fixed length: it is written again once the
// checksum is known.
constexpr const char* kFirstLine = "zakromnik journal %020" PRId64 " %016" PRIx64 " %06zu\n";
constexpr std::size_t kFirstLineSize = 63;

std::string Head(off_t size, std::uint64_t checksum, const std::string& path) {
    char line[kFirstLineSize + 1];
    std::snprintf(line, sizeof line, kFirstLine, static_cast<std::int64_t>(size), checksum, path.size());
    return line + path + "\n";
}

std::string JournalName(const std::string& folder, const std::string& absolute) {
    return folder + "/" + cache_folder::NameOf(absolute) + ".journal";
}

// The old content back in the file: written over the new one, in blocks
// that the file has (a full disk does not stop it), then cut and synced.
int Restore(int journal, off_t contentStart, off_t size, int file) {
    TChecksum unused;
    off_t copied = 0;
    if (Sys().Lseek(journal, contentStart, SEEK_SET) < 0 || Sys().Lseek(file, 0, SEEK_SET) < 0) return errno;
    if (const int error = filesys::CopyBytes(journal, file, size, unused, copied)) return error;
    struct stat info {};
    if (Sys().Fstat(file, &info) != 0) return errno;
    if (info.st_size != size && filesys::Retrying([&] { return Sys().Ftruncate(file, size); }) != 0) return errno;
    return Sys().Fsync(file) == 0 ? 0 : errno;
}

// The journal of path, when there is one: whole when its head names path
// and its content has the size and checksum that the head gives.
struct TFound {
    int Fd = -1;
    std::string Name;
    off_t Size = -1;
    off_t ContentStart = 0;
    bool Whole = false;

    explicit TFound(const std::string& path) {
        std::string folder;
        if (cache_folder::Locate(folder) != 0) return;
        const std::string absolute = cache_folder::AbsolutePathOf(path);
        Name = JournalName(folder, absolute);
        Fd = filesys::OpenFile(Name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        std::string head(kFirstLineSize + absolute.size() + 1, '\0');
        std::int64_t size = 0;
        std::uint64_t checksum = 0;
        if (Fd < 0 || filesys::ReadSome(Fd, head.data(), head.size()) != static_cast<ssize_t>(head.size()) ||
            std::sscanf(head.c_str(), "zakromnik journal %" SCNd64 " %" SCNx64, &size, &checksum) != 2 ||
            head != Head(size, checksum, absolute)) {
            return;
        }
        TChecksum sum;
        off_t copied = 0;
        Size = size;
        ContentStart = static_cast<off_t>(head.size());
        Whole = filesys::CopyBytes(Fd, -1, -1, sum, copied) == 0 && copied == size && sum.Value() == checksum;
    }
    ~TFound() { filesys::CloseQuietly(Fd); }
    TFound(const TFound&) = delete;
    TFound& operator=(const TFound&) = delete;
};

}  // namespace

int TJournal::Begin(int fd, const std::string& path) {
    std::string folder;
    if (const int error = cache_folder::Make(folder)) return error;
    const std::string absolute = cache_folder::AbsolutePathOf(path);
    const std::string head = Head(0, 0, absolute);
    TChecksum sum;
    int error = FFile.Create(JournalName(folder, absolute), 0600);
    if (error == 0) error = filesys::WriteAll(FFile.Fd(), head.data(), head.size());
    if (error == 0 && Sys().Lseek(fd, 0, SEEK_SET) < 0) error = errno;
    if (error == 0) error = filesys::CopyBytes(fd, FFile.Fd(), -1, sum, FSize);
    FContentStart = static_cast<off_t>(head.size());
    FChecksum = sum.Value();
    const std::string whole = Head(FSize, FChecksum, absolute);
    if (error == 0 && Sys().Lseek(FFile.Fd(), 0, SEEK_SET) < 0) error = errno;
    if (error == 0) error = filesys::WriteAll(FFile.Fd(), whole.data(), whole.size());
    if (error == 0 && Sys().Fsync(FFile.Fd()) != 0) error = errno;
    if (error == 0) error = filesys::SyncFolder(folder);
    if (error == 0 && Sys().Lseek(fd, 0, SEEK_SET) < 0) error = errno;
    if (error != 0) FFile.Remove();
    return error;
}

int TJournal::RollBack(int fd) {
    const int error = Restore(FFile.Fd(), FContentStart, FSize, fd);
    if (error != 0) return FFile.Release(), error;
    End();
    return 0;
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
        const int file = filesys::OpenFile(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (file < 0) return errno;
        const int error = Restore(found.Fd, found.ContentStart, found.Size, file);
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
