/*
 * Reads, writes, copies and deletes whole files and makes and empties folders, all reporting
 * failure by result rather than by exception. Plain writes open through OpenOwnFile or an
 * exclusive create and push bytes through WriteAll, which also carries FileBeside's writes.
 * FileBeside creates a hidden scratch file in the target's folder, takes Write or WriteFrom, then
 * Commit renames it over the target or Drop unlinks it. ScratchOwner parses the same
 * ".kelvo-<pid>-<n>.tmp" form that FileBeside builds, so IsScratchFileName and
 * RemoveDeadScratchFiles recognise exactly those files.
 */
#include "shared/file_ops.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "shared/folder_list.h"
#include "shared/open_file.h"
#include "shared/paths.h"

namespace fs = std::filesystem;

namespace kelvo {

namespace {
// Follows a symbolic link, and the error_code overload turns any stat failure into false instead
// of throwing.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

// Opens `path` for writing without following a symbolic link at it: a link there goes and a new
// file is made in its place. Only a regular file is written; -1 on any failure.
int OpenOwnFile(const std::string& path) {
    if (path.empty()) return -1;
    // O_NONBLOCK keeps the open from waiting when a FIFO stands at the path; O_NOFOLLOW makes a
    // link there fail with ELOOP.
    const int mode = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_TRUNC;
    int fd = ::open(path.c_str(), mode | O_CREAT, 0666);
    // The link is unlinked and the file made with O_EXCL, so an entry planted between the unlink
    // and the open fails the open instead of being written through.
    if (fd < 0 && errno == ELOOP && ::unlink(path.c_str()) == 0)
        fd = ::open(path.c_str(), mode | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    // Refuses a FIFO, device or other non-regular file that the open itself accepted.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A zero-byte write is taken as failure so the loop cannot spin forever.
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }
}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Non-blocking: opening a pipe by mistake must not wait for a writer.
    const OpenFile f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!f || ::fstat(f.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // With one spare byte, a file still the size fstat gave is read whole and the next read
    // returns 0 without a resize: size 10 gives a buffer of 11, a read of 10, then end of file.
    std::string out(static_cast<std::size_t>(st.st_size) + 1, '\0');  // one more: the end shows
    std::size_t got = 0;
    for (;;) {
        // Only a file that grew after fstat fills the buffer; it then doubles.
        if (got == out.size()) out.resize(out.size() * 2);
        const ssize_t r = ::read(f.fd(), out.data() + got, out.size() - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return out;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    const int fd = OpenOwnFile(path);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, bytes);
    // A write error reported late by close still fails the call.
    return ::close(fd) == 0 && ok;
}

bool WriteNewFile(const std::string& path, std::string_view bytes) {
    if (path.empty()) return false;
    struct stat st {};
    // lstat does not follow, so a link at the path is itself unlinked; a folder, or an unlink that
    // fails, refuses the write.
    if (::lstat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ::unlink(path.c_str()) != 0)) return false;
    // O_EXCL with O_NOFOLLOW fails if anything reappears at the path after the unlink.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    // A failed write leaves no partial file behind.
    if (!ok) ::unlink(path.c_str());
    return ok;
}

bool FileExists(const std::string& path) {
    // Requires a regular file (following links) that can also be opened for reading.
    if (!IsRegularFile(path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

bool Kill(const std::string& pathOrPattern) {
    std::string leaf = LeafOf(pathOrPattern);
    std::error_code ec;
    // A leaf without '*' or '?' deletes one regular file and nothing else.
    if (!HasWildcard(leaf)) {
        if (!IsRegularFile(pathOrPattern)) return false;
        return fs::remove(fs::path(pathOrPattern), ec) && !ec;
    }
    std::string folder = FolderOf(pathOrPattern);
    // A pattern directly under the root, for which FolderOf gives an empty folder, is listed in
    // "/".
    if (folder.empty() && !pathOrPattern.empty() && pathOrPattern[0] == '/') folder = "/";
    // is_symlink checks the entry itself, so a folder that is a link is never listed or entered.
    if (fs::is_symlink(fs::path(folder.empty() ? "." : folder), ec)) return false;
    bool ok = true;
    std::vector<std::string> names = ListFiles(folder.empty() ? "." : folder, leaf, &ok);
    if (!ok || names.empty()) return false;
    bool all = true;
    // Every match is tried even after a failed delete; any failure makes the result false.
    for (const std::string& n : names) {
        std::error_code e2;
        if (!fs::remove(fs::path(JoinPath(folder.empty() ? "." : folder, n)), e2) || e2) all = false;
    }
    return all;
}

bool KillFile(const std::string& path) {
    std::error_code ec;
    if (!IsRegularFile(path)) return false;
    return fs::remove(fs::path(path), ec) && !ec;
}

bool MkDir(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::create_directory(fs::path(path), ec) && !ec;
}

bool MkDirAll(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // The error is ignored: the result is whether a folder stands there afterwards, so one that
    // already existed gives true.
    fs::create_directories(fs::path(path), ec);
    return FolderExists(path);
}

bool RmDir(const std::string& path) {
    if (!FolderExists(path)) return false;
    std::error_code ec;
    if (!fs::is_empty(fs::path(path), ec) || ec) return false;
    return fs::remove(fs::path(path), ec) && !ec;
}

namespace {
// The source of a copy opened for reading; -1 when it is no regular file, the target is
// unnamed, or both names are one file (a copy onto itself would empty it).
int OpenCopySource(const std::string& source, const std::string& target) {
    if (!IsRegularFile(source) || target.empty()) return -1;
    std::error_code ec;
    // equivalent needs both paths to exist, so a missing target is checked first; a hard link or
    // symbolic link from target to source is refused.
    if (fs::exists(fs::path(target), ec) && fs::equivalent(fs::path(source), fs::path(target), ec))
        return -1;
    return ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
}
}  // namespace

bool FileCopy(const std::string& source, const std::string& target) {
    const int in = OpenCopySource(source, target);
    if (in < 0) return false;
    // The old target goes and a new file takes its name: a file with data cut to nothing and
    // written again makes the file system free its blocks and write the new bytes out at once
    // (a millisecond for a picture); and another name linked to the old file keeps its bytes.
    struct stat st {};
    // lstat so a link at the target is itself removed, leaving what it names untouched.
    if (::lstat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(target.c_str());
    const int out = OpenOwnFile(target);
    bool ok = out >= 0;
    // In the kernel where it can (no copy through this process; a shared extent where the file
    // system offers one); a system that refuses it at the first call copies by reading below.
    bool inKernel = ok;
    // Copies up to 1 GiB per call until a call returns 0 at the end of the source; `first` is true
    // only before any chunk has been copied.
    for (bool first = true; ok && inKernel; first = false) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0) {
            inKernel = false;
            // Only a refusal on the first call falls back to reading and writing; the same errors
            // after bytes were copied fail the copy.
            ok = first && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP);
        }
    }
    char buf[65536];
    // Runs only after an in-kernel refusal left `ok` true.
    while (ok && !inKernel) {
        const ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ok = r == 0;
            break;
        }
        ok = WriteAll(out, std::string_view(buf, static_cast<std::size_t>(r)));
    }
    ::close(in);
    // The target's close is checked too, so a late write error fails the copy.
    if (out >= 0) ok = ::close(out) == 0 && ok;
    return ok;
}

bool MakeOwnFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    // A link at the folder is removed first; if that unlink fails nothing is made and the result
    // is false.
    if (fs::is_symlink(fs::path(folder), ec) && ::unlink(folder.c_str()) != 0) return false;
    MkDirAll(folder);
    // symlink_status demands a real folder, not a link to one; a regular file in the way makes
    // MkDirAll fail and this false.
    return fs::is_directory(fs::symlink_status(fs::path(folder), ec));
}

bool EmptyFolder(const std::string& folder) {
    if (!MakeOwnFolder(folder)) return false;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) return false;
    bool ok = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An iteration error stops at once with false.
        if (ec) return false;
        const fs::path entry = it->path();
        // Hidden entries stay, which also spares FileBeside's scratch files, whose names begin
        // with '.'.
        if (entry.filename().string().starts_with('.')) continue;
        std::error_code e2;
        // A link to a folder counts as an entry and is removed; real subfolders stay.
        if (fs::is_directory(fs::symlink_status(entry, e2))) continue;
        if (!fs::remove(entry, e2) || e2) ok = false;
    }
    return ok;
}

namespace {
constexpr std::string_view ScratchPrefix = ".kelvo-", ScratchSuffix = ".tmp";

// The process that made the scratch file named `name` (".kelvo-<pid>-<n>.tmp"); 0 for a name
// of another kind.
pid_t ScratchOwner(std::string_view name) {
    if (!name.starts_with(ScratchPrefix) || !name.ends_with(ScratchSuffix)) return 0;
    // ".kelvo-1234-5.tmp" leaves "1234-5": dash at 4, pid 1234, and the digit after the dash makes
    // the result 1234.
    name = name.substr(ScratchPrefix.size(), name.size() - ScratchPrefix.size() - ScratchSuffix.size());
    const auto dash = name.find('-');
    // At most nine pid digits keep pid * 10 below 999,999,999, within a 32-bit pid_t.
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
    pid_t pid = 0;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (k == dash) continue;
        // Every character but the one dash must be a digit, so a second '-' rejects the name.
        if (name[k] < '0' || name[k] > '9') return 0;
        if (k < dash) pid = pid * 10 + (name[k] - '0');
    }
    // At least one digit must follow the dash.
    return dash + 1 < name.size() ? pid : 0;
}
}  // namespace

// A pid of 0, as in ".kelvo-0-1.tmp", counts as no scratch name.
bool IsScratchFileName(std::string_view leaf) { return ScratchOwner(leaf) > 0; }

int RemoveDeadScratchFiles(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    int removed = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const pid_t owner = ScratchOwner(it->path().filename().string());
        if (owner <= 0 || !it->is_regular_file(ec)) continue;
        // Signal 0 only probes for the process; EPERM means it exists under another user, so its
        // file is kept.
        const bool running = ::kill(owner, 0) == 0 || errno == EPERM;
        if (!running && ::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

FileBeside::FileBeside(const std::string& target, LinkAtTarget link) {
    if (target.empty()) return;
    std::error_code ec;
    fs::path real(target);
    const bool follow = link == LinkAtTarget::Follow;
    if (follow && fs::is_symlink(real, ec)) {
        // weakly_canonical resolves the link; on failure the object stays unopened and Commit
        // returns false.
        real = fs::weakly_canonical(real, ec);
        if (ec) return;
    }
    real_ = real.string();
    struct stat older {};
    // A link that is not followed counts as no file: the rename replaces the link itself.
    const bool exists = (follow ? ::stat(real_.c_str(), &older) : ::lstat(real_.c_str(), &older)) == 0 &&
                        !S_ISLNK(older.st_mode);
    // Leaves fd_ at -1, so ok() is false and Commit fails without touching the target.
    if (exists && (!S_ISREG(older.st_mode) || ::access(real_.c_str(), W_OK) != 0)) return;
    // A hidden name of our own, never one of the user's files, and left out of folder listings.
    static std::atomic<unsigned> counter = 0;  // archives are also written off the window thread
    // The scratch file goes in the target's folder so the rename stays within one file system.
    const std::string prefix = real_.find('/') == std::string::npos ? std::string() : FolderOf(real_) + "/";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        scratch_ = prefix + std::string(ScratchPrefix) + std::to_string(::getpid()) + "-" +
                   std::to_string(++counter) + std::string(ScratchSuffix);
        fd_ = ::open(scratch_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // A taken name moves to the next counter value; any other error ends the tries.
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        scratch_.clear();
        return;
    }
    // Only the older file's permission bits are copied; a new target keeps 0666 less the umask.
    if (exists) ::fchmod(fd_, older.st_mode & 07777);
}

FileBeside::~FileBeside() { Drop(); }

void FileBeside::Drop() {
    // Safe to call twice: both fields are reset after use.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!scratch_.empty()) ::unlink(scratch_.c_str());
    scratch_.clear();
}

bool FileBeside::Write(std::string_view bytes) {
    if (!ok()) return false;
    if (!WriteAll(fd_, bytes)) ok_ = false;
    return ok_;
}

bool FileBeside::WriteFrom(int fd, std::size_t n) {
    if (!ok()) return false;
    ok_ = CopyBytes(fd, fd_, n);
    return ok_;
}

bool FileBeside::Commit() {
    if (!ok()) {
        Drop();
        return false;
    }
    // The close is checked before renaming, so a late write error never puts a short file over the
    // target.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed || ::rename(scratch_.c_str(), real_.c_str()) != 0) {
        Drop();
        return false;
    }
    // Cleared so the destructor's Drop unlinks nothing after a successful rename.
    scratch_.clear();
    return true;
}

bool ReplaceFileBeside(const std::string& target, std::string_view bytes, LinkAtTarget link) {
    FileBeside file(target, link);
    // A failed write is not checked here; Commit sees it through ok() and drops the scratch file.
    file.Write(bytes);
    return file.Commit();
}

bool CopyFileBeside(const std::string& source, const std::string& target, LinkAtTarget link) {
    const int in = OpenCopySource(source, target);
    if (in < 0) return false;
    FileBeside file(target, link);
    char buf[65536];
    bool readOk = true;
    while (file.ok()) {
        const ssize_t r = ::read(in, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) readOk = false;
        if (r <= 0) break;
        file.Write(std::string_view(buf, static_cast<std::size_t>(r)));
    }
    ::close(in);
    // A read error skips Commit, and the destructor then removes the scratch file.
    return readOk && file.Commit();
}

namespace {
// Fills `buf` from `fd` unless the file ends first; the count read, -1 on a read error.
ssize_t ReadFull(int fd, char* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}
}  // namespace

bool SameFileContents(const std::string& a, const std::string& b) {
    const OpenFile fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    const OpenFile fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat sa {};
    struct stat sb {};
    if (!fa || !fb || ::fstat(fa.fd(), &sa) != 0 || ::fstat(fb.fd(), &sb) != 0) return false;
    // Files of different sizes are refused before any byte is read.
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
    constexpr std::size_t kChunk = std::size_t(1) << 18;
    std::vector<char> bufA(kChunk), bufB(kChunk);
    for (;;) {
        const ssize_t na = ReadFull(fa.fd(), bufA.data(), kChunk);
        const ssize_t nb = ReadFull(fb.fd(), bufB.data(), kChunk);
        // Unequal counts from two same-sized files mean one changed while being read.
        if (na < 0 || na != nb) return false;
        // Both reads returning 0 with no difference found means the files match.
        if (na == 0) return true;
        if (std::memcmp(bufA.data(), bufB.data(), static_cast<std::size_t>(na)) != 0) return false;
    }
}

}  // namespace kelvo
