// The files loads place in App.Path/download, recorded as they are written, so that a later load
// removes exactly those: a file there that no load wrote is the user's, whatever its name.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/paths.h"

namespace kelvo::reader {

namespace {

// A file as the record knows it: a scratch file being written by its identity alone (it grows),
// a whole file by its size and time too (a file changed since it was written is no longer as the
// load left it, and stays).
struct Written {
    bool whole = false;
    unsigned long long dev = 0, ino = 0, size = 0;
    long long mtimeNs = 0;
    std::string name;
};

using Identity = std::pair<unsigned long long, unsigned long long>;

std::string RecordPath() { return AppPath(OwnFilesRecord); }

long long MtimeNs(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// A name on one line of the record: '%', blanks and control characters as %hh.
std::string EncodedName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> DecodedName(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const std::string hex = text.substr(i + 1, 2);
        char* end = nullptr;
        const long b = std::strtol(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 2) return std::nullopt;
        out += static_cast<char>(b);
        i += 2;
    }
    if (out.empty() || out.find('/') != std::string::npos || out.find('\0') != std::string::npos)
        return std::nullopt;
    return out;
}

std::string RecordLine(const Written& w) {
    return std::string(w.whole ? "F " : "S ") + std::to_string(w.dev) + " " + std::to_string(w.ino) + " " +
           std::to_string(w.size) + " " + std::to_string(w.mtimeNs) + " " + EncodedName(w.name) + "\n";
}

// The record's entries; a line cut short (the end of a process in its middle) or of another form
// is passed over.
std::vector<Written> ReadRecord() {
    std::vector<Written> entries;
    const auto text = ReadWholeFile(RecordPath());
    if (!text) return entries;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind, name;
        Written w;
        if (!(fields >> kind >> w.dev >> w.ino >> w.size >> w.mtimeNs >> name) ||
            (kind != "F" && kind != "S"))
            continue;
        const auto decoded = DecodedName(name);
        if (!decoded) continue;
        w.whole = kind == "F";
        w.name = *decoded;
        entries.push_back(std::move(w));
    }
    return entries;
}

// Appends one entry, written out before the caller goes on. False (errno set) when it cannot be:
// the file must then not be written, or it would be taken for the user's.
bool Record(const std::string& file, bool whole) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return false;
    const Written w{whole,
                    static_cast<unsigned long long>(st.st_dev),
                    static_cast<unsigned long long>(st.st_ino),
                    static_cast<unsigned long long>(st.st_size),
                    MtimeNs(st),
                    LeafOf(file)};
    const int fd = ::open(RecordPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    const std::string line = RecordLine(w);
    const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Whether the entry still names the file the load left.
bool StillAsWritten(const std::string& folder, const Written& w, Identity& identity) {
    struct stat st {};
    if (::lstat((folder + "/" + w.name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    if (identity != Identity{w.dev, w.ino}) return false;
    return !w.whole || (static_cast<unsigned long long>(st.st_size) == w.size && MtimeNs(st) == w.mtimeNs);
}

std::set<Identity>& ReadWhereTheyLie() {
    static std::set<Identity> files;
    return files;
}

}  // namespace

DownloadWrite::DownloadWrite(const std::string& target)
    : file_(target, LinkAtTarget::Replace), target_(target) {
    if (file_.ok() && !Record(file_.scratchPath(), false)) failed_ = true;
}

bool DownloadWrite::ok() const { return !failed_ && file_.ok(); }

bool DownloadWrite::Write(std::string_view bytes) { return ok() && file_.Write(bytes); }

bool DownloadWrite::WriteFrom(int fd, std::size_t n) { return ok() && file_.WriteFrom(fd, n); }

bool DownloadWrite::Commit() {
    if (!ok()) return false;
    if (!file_.Commit()) return false;
    if (Record(target_, true)) return true;
    // Not recorded, it would stay for good as a file of the user's.
    const int error = errno;
    ::unlink(target_.c_str());
    errno = error;
    return false;
}

bool WriteIntoDownload(const std::string& target, std::string_view bytes) {
    DownloadWrite file(target);
    file.Write(bytes);
    return file.Commit();
}

bool CopyIntoDownloadAs(const std::string& source, const std::string& target) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec)) return false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0;
    DownloadWrite file(target);
    ok = ok && file.WriteFrom(in, static_cast<std::size_t>(st.st_size)) && file.Commit();
    ::close(in);
    return ok;
}

void ReadWhereItLies(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0)
        ReadWhereTheyLie().insert(
            {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)});
}

void ForgetReadWhereTheyLie() { ReadWhereTheyLie().clear(); }

void EmptyDownloadFolder() {
    ForgetDownloadNames();
    const std::string folder = AppPath("download");
    if (!MakeOwnFolder(folder)) return;
    std::string kept;
    for (const Written& w : ReadRecord()) {
        Identity identity;
        if (!StillAsWritten(folder, w, identity)) continue;
        // A file the load reads where it lies is the user's from now on, whoever wrote it.
        if (ReadWhereTheyLie().count(identity)) continue;
        if (::unlink((folder + "/" + w.name).c_str()) != 0) kept += RecordLine(w);
    }
    std::error_code ec;
    if (kept.empty())
        std::filesystem::remove(RecordPath(), ec);
    else
        ReplaceFileBeside(RecordPath(), kept, LinkAtTarget::Replace);
}

}  // namespace kelvo::reader
