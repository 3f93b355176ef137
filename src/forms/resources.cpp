#include "forms/resources.h"

#include <filesystem>
#include <system_error>

#include "shared/paths.h"

namespace kelvo {

std::string ShippedResourceDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = exe.parent_path() / "resources";
        if (std::filesystem::is_directory(beside, ec)) return beside.string();
    }
    return KELVO_GENERATED_RESOURCE_DIR;
}

std::optional<platform::Picture> LoadShippedPicture(const std::string& name) {
    return platform::LoadPicture(JoinPath(ShippedResourceDir(), name));
}

}  // namespace kelvo
