/*
 * Lists a folder's visible regular files or subfolders, filtered and ordered as the list boxes
 * did. List walks the folder once and keeps files that pass PatternListMatch, which splits on ';'
 * and hands each trimmed pattern to WildcardMatch. It then sorts by CompareListOrder, whose Rank
 * and Fold give a case-insensitive order in classes: punctuation, then digits, then letters, then
 * high bytes.
 */
#include "shared/folder_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shared/vbstring.h"

namespace fs = std::filesystem;

namespace kelvo {

namespace {
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// On a mismatch after a '*', the star swallows one more name character and matching resumes just
// after it. For "*.jpg" against "a.b.jpg", the first '.' is tried and abandoned at 'b', then the
// star grows until the second '.' lets "jpg" match to the end.
bool MatchFrom(std::string_view p, size_t pi, std::string_view n, size_t ni) {
    // Iterative matcher with one backtrack point for the last '*'.
    size_t starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == '?' || Fold(static_cast<unsigned char>(p[pi])) ==
                                                         Fold(static_cast<unsigned char>(n[ni])))) {
            ++pi;
            ++ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// Sort classes: blanks and punctuation, then digits, then letters, then bytes above ASCII.
int Rank(unsigned char c) {
    c = Fold(c);
    if (c >= '0' && c <= '9') return 1;
    if (c >= 'a' && c <= 'z') return 2;
    if (c >= 0x80) return 3;
    return 0;
}

std::vector<std::string> List(const std::string& folder, bool wantFolders, std::string_view patterns,
                              bool* ok) {
    std::vector<std::string> names;
    std::error_code ec;
    // An empty folder name lists the current folder.
    fs::directory_iterator it(fs::path(folder.empty() ? "." : folder), ec);
    if (ec) {
        if (ok) *ok = false;
        return names;
    }
    // Explicit increments: the range-for form throws on a read error part-way.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& e = *it;
        std::string leaf = e.path().filename().string();
        if (leaf.empty() || leaf[0] == '.') continue;
        std::error_code e2;
        if (wantFolders) {
            // With an error code these return false when the type cannot be read, so such an entry
            // is left out instead of failing the listing.
            if (!e.is_directory(e2)) continue;
        } else {
            if (!e.is_regular_file(e2) || !PatternListMatch(patterns, leaf)) continue;
        }
        names.push_back(std::move(leaf));
    }
    // A read error part-way discards the partial list, so a caller never gets a list silently
    // missing names.
    if (ec) {
        if (ok) *ok = false;
        return {};
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return ListOrderLess(a, b); });
    if (ok) *ok = true;
    return names;
}
}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // "*.*" is taken before the matcher, which on its own would refuse a name without a dot.
    if (pattern == "*.*" || pattern == "*") return true;
    return MatchFrom(pattern, 0, name, 0);
}

bool PatternListMatch(std::string_view patterns, std::string_view name) {
    bool any = false;
    size_t pos = 0;
    // The `<=` lets the segment after the last ';' be read, or the whole text when there is no
    // ';'; an empty list yields one empty segment.
    while (pos <= patterns.size()) {
        size_t semi = patterns.find(';', pos);
        if (semi == std::string_view::npos) semi = patterns.size();
        const std::string_view p = TrimView(patterns.substr(pos, semi - pos));
        if (!p.empty()) {
            any = true;
            if (WildcardMatch(p, name)) return true;
        }
        pos = semi + 1;
    }
    // No non-blank pattern means no filter: ";;" matches every name, while a failed "*.jpg" alone
    // gives false.
    return !any;
}

int CompareListOrder(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        int ra = Rank(ca), rb = Rank(cb);
        // The class decides before the byte: "1_a_x.jpg" and "12_a_y.jpg" differ at index 1, where
        // '_' (class 0) beats '2' (class 1), although '_' is above '2' in ASCII.
        if (ra != rb) return ra < rb ? -1 : 1;
        unsigned char fa = Fold(ca), fb = Fold(cb);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    // A name that is a prefix of the other comes first.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Names equal but for case: a stable, deterministic order.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::vector<std::string> ListFiles(const std::string& folder, std::string_view patterns, bool* ok) {
    return List(folder, false, patterns, ok);
}

std::vector<std::string> ListSubfolders(const std::string& folder, bool* ok) {
    return List(folder, true, {}, ok);
}

}  // namespace kelvo
