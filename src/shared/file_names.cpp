#include "shared/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "shared/file_ops.h"
#include "shared/paths.h"

namespace kelvo {

namespace {

constexpr std::size_t MaxExtensionBytes = 32;

struct Parts {
    std::string_view stem, extension;
};

Parts Split(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > MaxExtensionBytes) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

// The first `n` bytes of `text`, less the start of a UTF-8 character the cut would split.
std::string_view Cut(std::string_view text, std::size_t n) {
    if (n >= text.size()) return text;
    // At most three continuation bytes belong to the character the cut falls in.
    for (std::size_t back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80;
         ++back)
        --n;
    return text.substr(0, n);
}

// `stem` cut so that it, `suffix` and `extension` fit in `limit`; without the extension when even
// that does not fit.
std::string Joined(Parts parts, std::string_view suffix, std::size_t limit) {
    if (parts.extension.size() + suffix.size() >= limit) parts.extension = {};
    const std::size_t room =
        limit > parts.extension.size() + suffix.size() ? limit - parts.extension.size() - suffix.size() : 0;
    std::string name(Cut(parts.stem, room));
    name += suffix;
    name += parts.extension;
    return name;
}

bool EntryStands(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string FittedFileName(std::string_view name, std::size_t limit) {
    if (name.size() <= limit) return std::string(name);
    return Joined(Split(name), {}, limit);
}

unsigned long long& NameSuffixes::NextFor(std::string_view wanted) {
    auto it = next_.find(wanted);
    if (it == next_.end()) it = next_.emplace(std::string(wanted), 2).first;
    return it->second;
}

std::string FreeFileName(std::string_view wanted, const std::function<bool(const std::string&)>& taken,
                         std::size_t limit, NameSuffixes* tried) {
    if (wanted.find('\0') != std::string_view::npos) return {};
    const auto free = [&](const std::string& name) { return !IsScratchFileName(name) && !taken(name); };
    std::string name = FittedFileName(wanted, limit);
    if (free(name)) return name;
    const Parts parts = Split(wanted);
    unsigned long long first = 2;
    unsigned long long& n = tried ? tried->NextFor(wanted) : first;
    for (;; ++n) {
        name = Joined(parts, "_" + std::to_string(n), limit);
        if (free(name)) return name;
    }
}

std::string FolderNames::NameOf(const std::string& source, std::string_view wanted) {
    if (auto it = bySource_.find(source); it != bySource_.end()) return it->second;
    const std::string name = FreeFileName(
        wanted,
        [&](const std::string& n) { return given_.count(n) > 0 || EntryStands(JoinPath(folder_, n)); },
        limit_, &tried_);
    if (name.empty()) return name;
    bySource_.emplace(source, name);
    given_.insert(name);
    return name;
}

std::optional<std::string> FolderNames::Given(const std::string& source) const {
    if (auto it = bySource_.find(source); it != bySource_.end()) return it->second;
    return std::nullopt;
}

void FolderNames::Forget() {
    bySource_.clear();
    given_.clear();
    tried_.Forget();
}

std::string FreeNameIn(const std::string& folder, std::string_view wanted, std::size_t limit) {
    return FreeFileName(
        wanted, [&](const std::string& n) { return EntryStands(JoinPath(folder, n)); }, limit);
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to, std::error_code& error) {
    error.clear();
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error.assign(errno, std::generic_category());
        return false;
    }
    // A file system without the flag: a second name that cannot be made over an entry, then the
    // first goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) {
        error.assign(errno, std::generic_category());
        return false;
    }
    // Nor hard links: looked at just before.
    if (EntryStands(to)) {
        error.assign(EEXIST, std::generic_category());
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error.assign(errno, std::generic_category());
    return false;
}

std::optional<std::string> MoveAside(const std::string& file, const std::string& folder,
                                     std::string_view wanted, std::error_code& error) {
    // Another name taken between the look and the move is passed; a folder that keeps saying so
    // (one that tells no name as taken that it then refuses) ends the tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = FreeNameIn(folder, wanted);
        if (name.empty()) {
            error.assign(EINVAL, std::generic_category());
            return std::nullopt;
        }
        const std::string to = JoinPath(folder, name);
        if (RenameWithoutReplacing(file, to, error)) return to;
        if (error != std::errc::file_exists) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kelvo
