#include "shared/paths.h"

namespace kelvo {

namespace {
bool IsSep(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string ToFsPath(std::string_view formatPath) {
    std::string r(formatPath);
    for (char& c : r)
        if (c == '\\') c = '/';
    return r;
}

std::string JoinPath(std::string_view base, std::string_view name) {
    std::string n = ToFsPath(name);
    size_t b = 0, e = n.size();
    while (b < e && n[b] == '/') ++b;
    while (e > b && n[e - 1] == '/') --e;
    n = n.substr(b, e - b);
    if (n.empty()) return std::string(base);
    std::string r(base);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    if (r.empty()) return n;
    if (r != "/") r += '/';
    r += n;
    return r;
}

std::string FolderOf(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsSep(path[i - 1])) return std::string(path.substr(0, i - 1));
    return {};
}

std::string LeafOf(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsSep(path[i - 1])) return std::string(path.substr(i));
    return std::string(path);
}

std::string SafeLeafName(std::string_view name) {
    std::string leaf = LeafOf(name);
    if (leaf == "." || leaf == ".." || leaf.find('\0') != std::string::npos) return {};
    return leaf;
}

std::string ExtensionOf(std::string_view path) {
    std::string leaf = LeafOf(path);
    size_t p = leaf.rfind('.');
    return p == std::string::npos ? std::string() : leaf.substr(p);
}

}  // namespace kelvo
