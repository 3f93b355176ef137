#pragma once
// A folder whose file system runs out of room: a small tmpfs mounted on it when the test may
// mount one (root where the container allows it); otherwise a fault-injected writer, a file
// size limit (RLIMIT_FSIZE) under which any file growing past the room fails with EFBIG.
// Either way, while Fill() is in force, a file that needs more than `room` bytes cannot be
// written whole, and smaller ones can. The tmpfs also holds at most 256 files and folders.

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::test {

class SmallDisk {
public:
    // `folder` must exist and be empty.
    explicit SmallDisk(const std::filesystem::path& folder) : folder_(folder) {
        mounted_ = geteuid() == 0 &&
                   ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m,nr_inodes=256,mode=0755") == 0;
    }
    ~SmallDisk() {
        Release();
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const char* how() const { return mounted_ ? "tmpfs" : "file size limit"; }

    // From now on only `room` more bytes fit (in whole pages on the tmpfs).
    void Fill(std::size_t room) {
        if (mounted_) {
            const auto filler = folder_ / ".filler";
            if (std::FILE* f = std::fopen(filler.c_str(), "wb")) {
                static const char block[4096] = {};
                while (std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {}
                std::fclose(f);
            }
            std::error_code ec;
            const auto size = std::filesystem::file_size(filler, ec);
            std::filesystem::resize_file(filler, size > room ? size - room : 0, ec);
            return;
        }
        getrlimit(RLIMIT_FSIZE, &before_);
        rlimit small = before_;
        small.rlim_cur = room;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        limited_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // Room again (the filler is removed, the limit lifted).
    void Release() {
        if (mounted_) {
            std::error_code ec;
            std::filesystem::remove(folder_ / ".filler", ec);
        }
        if (limited_) {
            setrlimit(RLIMIT_FSIZE, &before_);
            std::signal(SIGXFSZ, oldHandler_);
            limited_ = false;
        }
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit before_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// Puts a working area onto a small disk: everything in `folder` goes but the files named in
// `keep` (the small pictures an editor needs), then the disk is mounted there and they are
// written back onto it.
inline std::unique_ptr<SmallDisk> MoveOntoSmallDisk(const std::filesystem::path& folder,
                                                    const std::vector<std::string>& keep) {
    std::vector<std::pair<std::string, std::string>> kept;
    for (const std::string& name : keep) {
        std::ifstream in(folder / name, std::ios::binary);
        kept.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(e.path());
    auto disk = std::make_unique<SmallDisk>(folder);
    for (const auto& [name, bytes] : kept) std::ofstream(folder / name, std::ios::binary) << bytes;
    return disk;
}

}  // namespace kelvo::test
