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
#include <vector>

using filesys::Sys;

namespace {

// "zakromnik journal SIZE CHECKSUM PATHLENGTH\n", of a fixed length, so that
// it is written again in place once the checksum is known.
constexpr const char* kFirstLine = "zakromnik journal %020" PRId64 " %016" PRIx64 " %06zu\n";
constexpr std::size_t kFirstLineSize = 63;

std::string FirstLine(off_t size, std::uint64_t checksum, std::size_t pathSize) {
    char line[kFirstLineSize + 1];
    std::snprintf(line, sizeof line, kFirstLine, static_cast<std::int64_t>(size), checksum, pathSize);
    return line;
}

std::string JournalName(const std::string& folder, const std::string& path) {
    return folder + "/" + cache_folder::NameOf(path) + ".journal";
}

// Copies size bytes (all there are when size < 0) from in to out, where
// each stands; adds them to sum. Sets copied. 0 or the errno.
int Copy(int in, int out, off_t size, TChecksum& sum, off_t& copied) {
    std::vector<char> block(filesys::kReadBlockSize);
    for (copied = 0; size < 0 || copied < size;) {
        const std::size_t most = size < 0 ? block.size() : std::min(block.size(), static_cast<std::size_t>(size - copied));
        const ssize_t got = filesys::ReadSome(in, block.data(), most);
        if (got < 0) return errno;
        if (got == 0) return size < 0 ? 0 : EIO;  // the journal ended early
        sum.Add(block.data(), static_cast<std::size_t>(got));
        if (out >= 0) {
            if (const int error = filesys::WriteAll(out, block.data(), static_cast<std::size_t>(got))) return error;
        }
        copied += got;
    }
    return 0;
}

// The old content of the journal back in the file: written over the new
// one (in blocks that the file has, so a full disk does not stop it), cut
// to its old size, synced.
int Restore(int journal, off_t contentStart, off_t size, int file) {
    TChecksum unused;
    off_t copied = 0;
    if (Sys().Lseek(journal, contentStart, SEEK_SET) < 0 || Sys().Lseek(file, 0, SEEK_SET) < 0) return errno;
    if (const int error = Copy(journal, file, size, unused, copied)) return error;
    struct stat info {};
    if (Sys().Fstat(file, &info) != 0) return errno;
    if (info.st_size != size && filesys::Retrying([&] { return Sys().Ftruncate(file, size); }) != 0) return errno;
    return Sys().Fsync(file) == 0 ? 0 : errno;
}

// The journal of path as found: whole when its header names path and its
// content has the size and the checksum that the header gives.
struct TFound {
    int Fd = -1;
    std::string Name;
    off_t Size = 0;
    off_t ContentStart = 0;
    bool Whole = false;
    ~TFound() { filesys::CloseQuietly(Fd); }
};

// Opens the journal of path; false when there is none.
bool Find(const std::string& path, TFound& found) {
    std::string folder;
    if (cache_folder::Locate(folder) != 0) return false;
    const std::string absolute = cache_folder::AbsolutePathOf(path);
    found.Name = JournalName(folder, absolute);
    found.Fd = filesys::OpenFile(found.Name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (found.Fd < 0) return false;
    std::string head(kFirstLineSize + absolute.size() + 1, '\0');
    std::int64_t size = 0;
    std::uint64_t checksum = 0;
    std::size_t pathSize = 0;
    const bool headRead = filesys::ReadSome(found.Fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
    if (!headRead || std::sscanf(head.c_str(), "zakromnik journal %" SCNd64 " %" SCNx64 " %zu", &size, &checksum,
                                 &pathSize) != 3) {
        return true;
    }
    if (head != FirstLine(size, checksum, pathSize) + absolute + "\n") return true;
    TChecksum sum;
    off_t copied = 0;
    found.Size = size;
    found.ContentStart = static_cast<off_t>(head.size());
    found.Whole = Copy(found.Fd, -1, -1, sum, copied) == 0 && copied == size && sum.Value() == checksum;
    return true;
}

}  // namespace

int TJournal::Begin(int fd, const std::string& path) {
    std::string folder;
    if (const int error = cache_folder::Make(folder)) return error;
    const std::string absolute = cache_folder::AbsolutePathOf(path);
    const std::string line = FirstLine(0, 0, absolute.size());
    int error = FFile.Create(JournalName(folder, absolute), 0600);
    if (error == 0) error = filesys::WriteAll(FFile.Fd(), (line + absolute + "\n").data(), line.size() + absolute.size() + 1);
    TChecksum sum;
    if (error == 0 && Sys().Lseek(fd, 0, SEEK_SET) < 0) error = errno;
    if (error == 0) error = Copy(fd, FFile.Fd(), -1, sum, FSize);
    FContentStart = static_cast<off_t>(line.size() + absolute.size() + 1);
    FChecksum = sum.Value();
    const std::string whole = FirstLine(FSize, FChecksum, absolute.size());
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
    if (error != 0) {
        FFile.Release();
        return error;
    }
    End();
    return 0;
}

void TJournal::End() noexcept {
    FFile.Remove();
    filesys::SyncFolder(filesys::FolderOf(FFile.Path()));  // only tidying up: the rewrite is durable
}

namespace journal {

int Recover(const std::string& path) {
    TFound found;
    if (!Find(path, found)) return 0;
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
    TFound found;
    return Find(path, found) && found.Whole;
}

}  // namespace journal
