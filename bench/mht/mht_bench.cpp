// Exports a page with 50 MB of pictures as an MHT archive and compares the time with
// coreutils base64 encoding the same bytes into a file. Prints both times and the ratio.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "output/mht_export.h"
#include "shared/app_path.h"
#include "shared/state.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

template <typename F>
double BestOf(int runs, F&& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/kelvo-mht-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    const fs::path app = root / "app";
    kelvo::SetAppPath(app.string());
    kelvo::S().reset();
    kelvo::S().UndoIndex = 1;
    for (const char* f : {"title.txt", "description.txt", "keywords.txt", "scrollbar.txt"})
        Write(app / "header" / f, "");

    // 20 pictures of 2.5 MB of incompressible bytes, and the same bytes in one file.
    constexpr int Pictures = 20;
    constexpr std::size_t Size = 50u * 1024 * 1024 / Pictures;
    std::mt19937_64 rng(42);
    std::string list, all;
    for (int i = 1; i <= Pictures; ++i) {
        std::string bytes(Size, '\0');
        for (std::size_t j = 0; j + 8 <= Size; j += 8) {
            const auto v = rng();
            std::memcpy(bytes.data() + j, &v, 8);
        }
        Write(app / "snapshots/1/pictures" / (std::to_string(i) + "_a_photo " + std::to_string(i) + ".jpg"),
              bytes);
        list += std::to_string(i) + ",0," + std::to_string(i * 1500) + ",1500,1500\r\n";
        all += bytes;
    }
    Write(app / "snapshots/1/pictures.txt", list);
    Write(root / "all.bin", all);
    all.clear();

    const std::string target = (root / "page.mht").string();
    const double ours = BestOf(5, [&] { kelvo::output::Write_MHT_Archive(target); });
    const std::string cmd =
        "base64 '" + (root / "all.bin").string() + "' > '" + (root / "all.b64").string() + "'";
    const double reference = BestOf(5, [&] {
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "base64 failed\n");
    });

    const auto archiveSize = fs::file_size(target);
    const auto encodedSize = fs::file_size(root / "all.b64");
    if (archiveSize < encodedSize) {
        std::fprintf(stderr, "archive of %ju bytes is shorter than the encoded pictures (%ju)\n",
                     static_cast<uintmax_t>(archiveSize), static_cast<uintmax_t>(encodedSize));
        return 1;
    }
    std::printf("MHT export of 50 MB of pictures: %.3f s\n", ours);
    std::printf("coreutils base64 on the same bytes: %.3f s\n", reference);
    std::printf("ratio (export / base64): %.2f\n", ours / reference);
    fs::remove_all(root);
    return 0;
}
