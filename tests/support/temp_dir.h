#pragma once
// The tests' one temporary folder: a fresh folder under $TMPDIR (else /tmp) for one test,
// removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kelvo::test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kelvo_test_XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        path_ = made ? made : "";
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // "" when the folder could not be made.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::string File(const std::string& name) const { return *this / name; }

private:
    std::string path_;
};

}  // namespace kelvo::test
