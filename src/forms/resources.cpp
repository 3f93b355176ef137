#include "forms/resources.h"

#include <filesystem>
#include <system_error>

#include "shared/paths.h"

namespace kelvo {

namespace {

std::string FindShippedResourceDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = exe.parent_path() / "resources";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return KELVO_GENERATED_RESOURCE_DIR;
}

}  // namespace

std::string ShippedResourceDir() {
    // The program file does not move while it runs: found once, not for each of the thirty
    // pictures the main window loads.
    static const std::string dir = FindShippedResourceDir();
    return dir;
}

std::optional<platform::Picture> LoadShippedPicture(const std::string& name) {
    const std::string path = JoinPath(ShippedResourceDir(), name);
    return name.ends_with(".gif") ? platform::LoadGifPicture(path) : platform::LoadPicture(path);
}

}  // namespace kelvo
