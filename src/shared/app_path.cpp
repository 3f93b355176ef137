#include "shared/app_path.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "shared/file_ops.h"

namespace kelvo {

namespace {
std::optional<std::string>& Current() {
    static std::optional<std::string> path;
    return path;
}

std::string DropTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

bool Set(const char* v) { return v && *v; }

// Picture URLs are file:// plus this path, so a relative setting is fixed against the
// current folder once, here.
std::string Absolute(std::string p) {
    if (p.empty() || p[0] == '/') return p;
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(std::filesystem::path(p), ec);
    if (ec) return p;
    return DropTrailingSlash(abs.lexically_normal().string());
}
}  // namespace

std::string ResolveAppPath(const char* kelvoHome, const char* xdgDataHome, const char* home) {
    if (Set(kelvoHome)) return Absolute(DropTrailingSlash(kelvoHome));
    if (Set(xdgDataHome)) return Absolute(JoinPath(DropTrailingSlash(xdgDataHome), "kelvo"));
    std::string h = Set(home) ? DropTrailingSlash(home) : std::string(".");
    return Absolute(JoinPath(h, ".local/share/kelvo"));
}

const std::string& AppPath() {
    auto& cur = Current();
    if (!cur)
        cur = ResolveAppPath(std::getenv("KELVO_HOME"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    return *cur;
}

void SetAppPath(std::string path) { Current() = Absolute(DropTrailingSlash(std::move(path))); }

void ResetAppPath() { Current().reset(); }

WorkingAreaReport PrepareWorkingArea(const std::string& resourcesDir) {
    WorkingAreaReport report;
    const std::string& root = AppPath();
    if (!MkDirAll(root)) {
        report.ok = false;
        report.problems.push_back("cannot create the working area " + root);
        return report;
    }
    // A run killed while it wrote the recovery archive left its scratch file here.
    RemoveDeadScratchFiles(root);
    for (std::string_view name : ShippedPictures) {
        std::string target = JoinPath(root, name);
        if (FileExists(target)) continue;
        std::string source = JoinPath(resourcesDir, name);
        if (!FileCopy(source, target)) {
            report.ok = false;
            report.problems.push_back("cannot copy " + source + " to " + target);
        }
    }
    return report;
}

}  // namespace kelvo
