#include "shared/vbfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "shared/folder_list.h"
#include "shared/open_file.h"
#include "shared/paths.h"
#include "shared/vbstring.h"

namespace fs = std::filesystem;

namespace kelvo {

// ---- whole files and file operations --------------------------------------------------------

namespace {
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

// Opens `path` for writing without following a symbolic link at it: a link there goes and a new
// file is made in its place. Only a regular file is written; -1 on any failure.
int OpenOwnFile(const std::string& path, bool append) {
    if (path.empty()) return -1;
    const int mode = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
    int fd = ::open(path.c_str(), mode | O_CREAT, 0666);
    if (fd < 0 && errno == ELOOP && ::unlink(path.c_str()) == 0)
        fd = ::open(path.c_str(), mode | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return -1;
    struct stat st {};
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
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool WriteMode(const std::string& path, std::string_view bytes, bool append) {
    const int fd = OpenOwnFile(path, append);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, bytes);
    return ::close(fd) == 0 && ok;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }
}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Non-blocking: opening a pipe by mistake must not wait for a writer.
    const OpenFile f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!f || ::fstat(f.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string out(static_cast<std::size_t>(st.st_size) + 1, '\0');  // one more: the end shows
    std::size_t got = 0;
    for (;;) {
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

bool WriteWholeFile(const std::string& path, std::string_view bytes) { return WriteMode(path, bytes, false); }

bool AppendToFile(const std::string& path, std::string_view bytes) { return WriteMode(path, bytes, true); }

bool WriteNewFile(const std::string& path, std::string_view bytes) {
    if (path.empty()) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ::unlink(path.c_str()) != 0)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

bool FileExists(const std::string& path) {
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
    if (!HasWildcard(leaf)) {
        if (!IsRegularFile(pathOrPattern)) return false;
        return fs::remove(fs::path(pathOrPattern), ec) && !ec;
    }
    std::string folder = FolderOf(pathOrPattern);
    if (folder.empty() && !pathOrPattern.empty() && pathOrPattern[0] == '/') folder = "/";
    if (fs::is_symlink(fs::path(folder.empty() ? "." : folder), ec)) return false;
    bool ok = true;
    std::vector<std::string> names = ListFiles(folder.empty() ? "." : folder, leaf, &ok);
    if (!ok || names.empty()) return false;
    bool all = true;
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
    fs::create_directories(fs::path(path), ec);
    return FolderExists(path);
}

bool RmDir(const std::string& path) {
    if (!FolderExists(path)) return false;
    std::error_code ec;
    if (!fs::is_empty(fs::path(path), ec) || ec) return false;
    return fs::remove(fs::path(path), ec) && !ec;
}

bool FileCopy(const std::string& source, const std::string& target) {
    if (!IsRegularFile(source) || target.empty()) return false;
    std::error_code ec;
    if (fs::exists(fs::path(target), ec) && fs::equivalent(fs::path(source), fs::path(target), ec))
        return false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // The old target goes and a new file takes its name: a file with data cut to nothing and
    // written again makes the file system free its blocks and write the new bytes out at once
    // (a millisecond for a picture); and another name linked to the old file keeps its bytes.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(target.c_str());
    const int out = OpenOwnFile(target, false);
    bool ok = out >= 0;
    // In the kernel where it can (no copy through this process; a shared extent where the file
    // system offers one); a system that refuses it at the first call copies by reading below.
    bool inKernel = ok;
    for (bool first = true; ok && inKernel; first = false) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0) {
            inKernel = false;
            ok = first && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP);
        }
    }
    char buf[65536];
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
    if (out >= 0) ok = ::close(out) == 0 && ok;
    return ok;
}

bool MakeOwnFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (fs::is_symlink(fs::path(folder), ec) && ::unlink(folder.c_str()) != 0) return false;
    MkDirAll(folder);
    return fs::is_directory(fs::symlink_status(fs::path(folder), ec));
}

bool EmptyFolder(const std::string& folder) {
    if (!MakeOwnFolder(folder)) return false;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) return false;
    bool ok = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        const fs::path entry = it->path();
        if (entry.filename().string().starts_with('.')) continue;
        std::error_code e2;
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
    name = name.substr(ScratchPrefix.size(), name.size() - ScratchPrefix.size() - ScratchSuffix.size());
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
    pid_t pid = 0;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (k == dash) continue;
        if (name[k] < '0' || name[k] > '9') return 0;
        if (k < dash) pid = pid * 10 + (name[k] - '0');
    }
    return dash + 1 < name.size() ? pid : 0;
}
}  // namespace

int RemoveDeadScratchFiles(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    int removed = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const pid_t owner = ScratchOwner(it->path().filename().string());
        if (owner <= 0 || !it->is_regular_file(ec)) continue;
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
        real = fs::weakly_canonical(real, ec);
        if (ec) return;
    }
    real_ = real.string();
    struct stat older {};
    // A link that is not followed counts as no file: the rename replaces the link itself.
    const bool exists = (follow ? ::stat(real_.c_str(), &older) : ::lstat(real_.c_str(), &older)) == 0 &&
                        !S_ISLNK(older.st_mode);
    if (exists && (!S_ISREG(older.st_mode) || ::access(real_.c_str(), W_OK) != 0)) return;
    // A hidden name of our own, never one of the user's files, and left out of folder listings.
    static std::atomic<unsigned> counter = 0;  // archives are also written off the window thread
    const std::string prefix = real_.find('/') == std::string::npos ? std::string() : FolderOf(real_) + "/";
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        scratch_ = prefix + std::string(ScratchPrefix) + std::to_string(::getpid()) + "-" +
                   std::to_string(++counter) + std::string(ScratchSuffix);
        fd_ = ::open(scratch_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        scratch_.clear();
        return;
    }
    if (exists) ::fchmod(fd_, older.st_mode & 07777);
}

FileBeside::~FileBeside() { Drop(); }

void FileBeside::Drop() {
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
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed || ::rename(scratch_.c_str(), real_.c_str()) != 0) {
        Drop();
        return false;
    }
    scratch_.clear();
    return true;
}

bool ReplaceFileBeside(const std::string& target, std::string_view bytes, LinkAtTarget link) {
    FileBeside file(target, link);
    file.Write(bytes);
    return file.Commit();
}

bool CopyFileBeside(const std::string& source, const std::string& target) {
    if (!IsRegularFile(source) || target.empty()) return false;
    std::error_code ec;
    if (fs::exists(fs::path(target), ec) && fs::equivalent(fs::path(source), fs::path(target), ec))
        return false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    FileBeside file(target);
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
    return readOk && file.Commit();
}

// ---- Write # ---------------------------------------------------------------------------------

RecordItem::RecordItem(int v) : type_(Type::Number), text_(std::to_string(v)) {}
RecordItem::RecordItem(long v) : type_(Type::Number), text_(std::to_string(v)) {}
RecordItem::RecordItem(long long v) : type_(Type::Number), text_(std::to_string(v)) {}
RecordItem::RecordItem(float v) : type_(Type::Number), text_(CStr(v)) {}
RecordItem::RecordItem(double v) : type_(Type::Number), text_(CStr(v)) {}
RecordItem RecordItem::Null() { return RecordItem(Type::Null, "#NULL#"); }

std::string RecordItem::written() const {
    if (type_ == Type::String) return "\"" + text_ + "\"";
    return text_;
}

std::string WriteRecord(std::initializer_list<RecordItem> items) {
    std::string line;
    bool first = true;
    for (const RecordItem& it : items) {
        if (!first) line += ',';
        first = false;
        line += it.written();
    }
    line += "\r\n";
    return line;
}

std::string PrintLine(std::string_view text) {
    std::string r(text);
    r += "\r\n";
    return r;
}

std::string PrintNumber(double v) { return Str(v) + " "; }

// ---- Input # ---------------------------------------------------------------------------------

namespace {
// A bare token that Input # takes as a number: sign, digits, point, exponent, or &H / &O.
bool ParseNumberToken(std::string_view t, double& out) {
    if (t.empty()) return false;
    if (t[0] == '&') {
        if (t.size() < 3) return false;
        char k = t[1];
        bool hex = k == 'H' || k == 'h';
        if (!hex && k != 'O' && k != 'o') return false;
        for (size_t i = 2; i < t.size(); ++i) {
            char c = t[i];
            bool ok = (c >= '0' && c <= '7') ||
                      (hex && ((c >= '8' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
            if (!ok) return false;
        }
        out = Val(t);
        return true;
    }
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    bool digits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t s = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == s) return false;
    }
    if (i != t.size()) return false;
    out = Val(t);
    return true;
}
}  // namespace

RecordReader::RecordReader(std::string bytes) : bytes_(std::move(bytes)) {}

std::optional<RecordReader> RecordReader::Open(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return RecordReader(std::move(*bytes));
}

bool RecordReader::AtEnd() const { return pos_ >= bytes_.size(); }

bool RecordReader::NextToken(RecordValue& out) {
    out = RecordValue{};
    const std::string& b = bytes_;
    size_t n = b.size();
    if (pos_ >= n) return false;
    while (pos_ < n && (b[pos_] == ' ' || b[pos_] == '\t')) ++pos_;
    auto consumeDelimiter = [&] {
        if (pos_ >= n) return;
        if (b[pos_] == ',') {
            ++pos_;
            return;
        }
        if (b[pos_] == '\r') {
            ++pos_;
            if (pos_ < n && b[pos_] == '\n') ++pos_;
            return;
        }
        if (b[pos_] == '\n') ++pos_;
    };
    if (pos_ >= n) return true;  // blanks before the end: an empty item
    char c = b[pos_];
    if (c == '"') {
        size_t close = b.find('"', pos_ + 1);
        if (close == std::string::npos) close = n;
        out.type = RecordValue::Type::String;
        out.text = b.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close < n ? close + 1 : n;
        // Anything between the closing quote and the delimiter is dropped.
        while (pos_ < n && b[pos_] != ',' && b[pos_] != '\r' && b[pos_] != '\n') ++pos_;
        consumeDelimiter();
        return true;
    }
    size_t start = pos_;
    while (pos_ < n && b[pos_] != ',' && b[pos_] != '\r' && b[pos_] != '\n') ++pos_;
    std::string tok = RTrim(b.substr(start, pos_ - start));
    while (!tok.empty() && tok.back() == '\t') tok.pop_back();
    consumeDelimiter();
    out.text = tok;
    if (tok.empty()) {
        out.type = RecordValue::Type::Empty;
    } else if (EqualsNoCase(tok, "#TRUE#")) {
        out.type = RecordValue::Type::Boolean;
        out.number = -1;
    } else if (EqualsNoCase(tok, "#FALSE#")) {
        out.type = RecordValue::Type::Boolean;
        out.number = 0;
    } else if (EqualsNoCase(tok, "#NULL#")) {
        out.type = RecordValue::Type::Null;
    } else if (double v; ParseNumberToken(tok, v)) {
        out.type = RecordValue::Type::Number;
        out.number = v;
    } else {
        out.type = RecordValue::Type::String;
    }
    return true;
}

bool RecordReader::ReadVariant(RecordValue& out) { return NextToken(out); }

bool RecordReader::ReadString(std::string& out) {
    RecordValue v;
    if (!NextToken(v) || v.type == RecordValue::Type::Null) return false;
    out = v.text;
    return true;
}

bool RecordReader::ReadDouble(double& out) {
    RecordValue v;
    if (!NextToken(v)) return false;
    if (v.type == RecordValue::Type::Empty) {
        out = 0;
        return true;
    }
    if (v.type != RecordValue::Type::Number) return false;
    out = v.number;
    return true;
}

bool RecordReader::ReadSingle(float& out) {
    double d;
    if (!ReadDouble(d)) return false;
    if (std::fabs(d) > 3.402823466e38) return false;
    out = static_cast<float>(d);
    return true;
}

bool RecordReader::ReadInteger(int16_t& out) {
    double d;
    if (!ReadDouble(d)) return false;
    auto r = TryCInt(d);
    if (!r) return false;
    out = *r;
    return true;
}

bool RecordReader::ReadLong(int32_t& out) {
    double d;
    if (!ReadDouble(d)) return false;
    auto r = TryCLng(d);
    if (!r) return false;
    out = *r;
    return true;
}

bool RecordReader::ReadBoolean(bool& out) {
    RecordValue v;
    if (!NextToken(v)) return false;
    switch (v.type) {
        case RecordValue::Type::Empty:
            out = false;
            return true;
        case RecordValue::Type::Boolean:
        case RecordValue::Type::Number:
            out = v.number != 0;
            return true;
        default:
            return false;
    }
}

// ---- Line Input -------------------------------------------------------------------------------

LineReader::LineReader(std::string bytes, bool lfEndsLine)
    : bytes_(std::move(bytes)), lfEndsLine_(lfEndsLine) {}

std::optional<LineReader> LineReader::Open(const std::string& path, bool lfEndsLine) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return LineReader(std::move(*bytes), lfEndsLine);
}

bool LineReader::Next(std::string& line) {
    size_t n = bytes_.size();
    if (pos_ >= n) return false;
    size_t i = pos_;
    while (i < n && bytes_[i] != '\r' && !(lfEndsLine_ && bytes_[i] == '\n')) ++i;
    line.assign(bytes_, pos_, i - pos_);
    if (i < n && bytes_[i] == '\r') {
        ++i;
        if (i < n && bytes_[i] == '\n') ++i;
    } else if (i < n) {
        ++i;  // a lone LF that ends the line
    }
    pos_ = i;
    return true;
}

std::vector<std::string> SplitLines(std::string_view bytes, bool lfEndsLine) {
    LineReader r{std::string(bytes), lfEndsLine};
    std::vector<std::string> lines;
    std::string line;
    while (r.Next(line)) lines.push_back(line);
    return lines;
}

}  // namespace kelvo
