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
// The working area holds the shipped picture as it ships: a copy a full disk cut short, or a
// file changed since, is copied again. The copy is written beside and renamed over the older
// file once whole, so a disk that fills up meanwhile leaves no cut picture. Without the shipped
// file to compare with, a picture the area holds is kept.
bool Shipped_Copy_In_Place(const std::string& source, const std::string& target) {
    if (!FileExists(source)) return FileExists(target);
    if (SameFileContents(source, target)) return true;
    return CopyFileBeside(source, target, LinkAtTarget::Replace);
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
        const std::string target = JoinPath(root, name);
        const std::string source = JoinPath(resourcesDir, name);
        if (!Shipped_Copy_In_Place(source, target)) {
            report.ok = false;
            report.problems.push_back("cannot copy " + source + " to " + target);
        }
    }
    return report;
}

}  // namespace kelvo
