/*
 * String helpers over '/'-separated paths; none touches the file system, and only ToFsPath
 * rewrites '\\'.
 */
#include "shared/paths.h"

namespace kelvo {

std::string ToFsPath(std::string_view formatPath) {
    std::string r(formatPath);
    for (char& c : r)
        if (c == '\\') c = '/';
    return r;
}

std::string JoinPath(std::string_view base, std::string_view name) {
    std::string n(name);
    size_t b = 0, e = n.size();
    while (b < e && n[b] == '/') ++b;
    while (e > b && n[e - 1] == '/') --e;
    // Slashes are stripped from the name first: JoinPath("/a/", "/b/") gives "/a/b".
    n = n.substr(b, e - b);
    if (n.empty()) return std::string(base);
    std::string r(base);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    // An empty base gives the bare name.
    if (r.empty()) return n;
    if (r != "/") r += '/';
    r += n;
    return r;
}

std::string FolderOf(std::string_view path) {
    const auto at = path.rfind('/');
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

std::string LeafOf(std::string_view path) {
    const auto at = path.rfind('/');
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string PlainFileName(std::string_view name) {
    std::string plain(name);
    for (char& c : plain)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    return plain;
}

std::string ExtensionOf(std::string_view path) {
    std::string leaf = LeafOf(path);
    // Only the leaf is searched: "/a.b/c" gives "", and ".bashrc" gives ".bashrc".
    size_t p = leaf.rfind('.');
    return p == std::string::npos ? std::string() : leaf.substr(p);
}

}  // namespace kelvo
