#include "output/encoded_parts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "output/base64.h"
#include "shared/file_ops.h"
#include "shared/folder_list.h"
#include "shared/paths.h"

namespace kelvo::output {

bool EncodedText::Intact() const {
    FileStamp now;
    return !file.empty() ? StampOf(file, now) && SameFileBytes(now, stamp) : true;
}

OpenFile EncodedText::Open() const {
    FileStamp now;
    OpenFile f = OpenFile::ForReading(file, &now);
    return f && SameFileBytes(now, stamp) ? std::move(f) : OpenFile();
}

namespace {

// Whole lines: the texts of consecutive chunks join up as the text of the whole file.
constexpr std::size_t ChunkBytes = (Base64LineLength / 4 * 3) * 16384;

// Up to n bytes from offset `at`, fewer only at the end of the file; nullopt on a read error.
std::optional<std::size_t> ReadAt(int fd, unsigned char* p, std::size_t n, off_t at) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, p + got, n - got, at + off_t(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        got += std::size_t(r);
    }
    return got;
}

bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

enum class Encoding { Done, ReadFailed, SinkFailed };

// Encodes up to `size` bytes of the file open at `fd`, chunk by chunk, handing each chunk's
// text to `sink`.
template <class Sink>
Encoding EncodeFile(int fd, int64_t size, std::vector<unsigned char>& in, std::string& out, Sink&& sink) {
    const std::size_t total = size > 0 ? std::size_t(size) : 0;
    // Grown only: the buffers are kept from one file to the next.
    if (in.size() < std::min(ChunkBytes, total)) in.resize(std::min(ChunkBytes, total));
    if (out.size() < Base64LinesSize(in.size())) out.resize(Base64LinesSize(in.size()));
    for (std::size_t at = 0; at < total;) {
        const std::size_t wanted = std::min(ChunkBytes, total - at);
        const auto got = ReadAt(fd, in.data(), wanted, off_t(at));
        if (!got) return Encoding::ReadFailed;
        if (*got == 0) break;
        EncodeBase64Lines(in.data(), *got, out.data());
        if (!sink(out.data(), Base64LinesSize(*got))) return Encoding::SinkFailed;
        if (*got < wanted) break;  // the file ended early
        at += *got;
    }
    return Encoding::Done;
}

}  // namespace

std::optional<EncodedText> EncodedParts::Find(const FileStamp& source) const {
    const auto it = kept_.find(KeyOf(source));
    if (it == kept_.end() || !SameFileBytes(it->second.source, source)) return std::nullopt;
    return it->second.text;
}

OpenFile EncodedParts::NewKeptFile(std::string& path) {
    if (!MakeOwnFolder(folder_)) return {};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        path = JoinPath(folder_, std::to_string(++lastName_));
        OpenFile f(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (f || errno != EEXIST) return f;  // a name an earlier run left is passed over
    }
    return {};
}

std::optional<EncodedText> EncodedParts::Encode(int fd, const FileStamp& opened) {
    const int64_t readFrom = NowNs();
    EncodedText text;
    if (OpenFile kept = NewKeptFile(text.file)) {
        const Encoding done = EncodeFile(fd, opened.size, in_, out_, [&](const char* p, std::size_t n) {
            return WriteAll(kept.fd(), p, n);
        });
        if (done == Encoding::Done && StampOfOpen(kept.fd(), text.stamp)) {
            FileStamp after;
            const bool settled = opened.mtimeNs + StampSettleNs < readFrom;
            if (settled && StampOfOpen(fd, after) && SameFileBytes(after, opened))
                kept_[KeyOf(opened)] = {opened, text};
            return text;
        }
        ::unlink(text.file.c_str());
        if (done == Encoding::ReadFailed) return std::nullopt;
    }
    // No room for a kept file: the text travels in memory this once.
    text = {};
    const Encoding done = EncodeFile(fd, opened.size, in_, out_, [&](const char* p, std::size_t n) {
        text.bytes.append(p, n);
        return true;
    });
    if (done != Encoding::Done) return std::nullopt;
    return text;
}

void EncodedParts::KeepOnly(const std::vector<FileStamp>& sources) {
    std::map<Key, Kept> still;
    for (const FileStamp& s : sources) {
        const auto it = kept_.find(KeyOf(s));
        if (it != kept_.end() && SameFileBytes(it->second.source, s)) still.insert(*it);
    }
    kept_ = std::move(still);
    if (!MakeOwnFolder(folder_)) return;
    std::set<std::string> files;
    for (const auto& [key, k] : kept_) files.insert(k.text.file);
    for (const std::string& name : ListFiles(folder_, "*.*")) {
        const std::string path = JoinPath(folder_, name);
        if (!files.count(path)) ::unlink(path.c_str());
    }
}

}  // namespace kelvo::output
