// Exports a page with 50 MB of pictures as an MHT archive and compares the time with
// coreutils base64 encoding the same bytes into a file. Each timed export runs in a working area
// of its own, so it encodes every picture, as base64 does: warm is the best of five, cold each
// side's first run. The export reusing the encoded parts it kept from an earlier export of the
// same working area (which base64 has no counterpart of) is printed beside, not as the ratio.
// Usage: mht_bench [--quick]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench.h"
#include "output/mht_export.h"
#include "shared/app_path.h"
#include "shared/state.h"

namespace fs = std::filesystem;
using namespace kelvo::bench;

namespace {

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Times {
    double first = 0, best = 1e30;
};

template <typename F>
Times FirstAndBest(int runs, F&& f) {
    Times t;
    for (int i = 0; i < runs; ++i) {
        const double s = Seconds(f);
        if (i == 0) t.first = s;
        t.best = std::min(t.best, s);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = TakeQuickFlag(argc, argv);
    const fs::path root = MakeTempFolder("kelvo-mht-bench-");
    const fs::path app = root / "app";
    kelvo::SetAppPath(app.string());
    kelvo::S().reset();
    kelvo::S().UndoIndex = 1;
    for (const char* f : {"title.txt", "description.txt", "keywords.txt", "scrollbar.txt"})
        Write(app / "header" / f, "");

    // 20 pictures of 2.5 MB of incompressible bytes (quick: 4 of 256 KB), and the same bytes in one file.
    const int Pictures = quick ? 4 : 20;
    const std::size_t Size = quick ? 256u * 1024 : 50u * 1024 * 1024 / 20;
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
    const int runs = quick ? 1 : 5;
    const auto exportOnce = [&] {
        if (!kelvo::output::Write_MHT_Archive(target)) Fail("the MHT export failed");
    };
    // A working area like `app`, its files linked (the same pages in memory), that has never exported.
    int areas = 0;
    const auto freshArea = [&] {
        const fs::path area = root / ("area-" + std::to_string(++areas));
        fs::copy(app, area, fs::copy_options::recursive | fs::copy_options::create_hard_links);
        kelvo::SetAppPath(area.string());
        return area;
    };
    Times ours;
    for (int i = 0; i < runs; ++i) {
        const fs::path area = freshArea();
        const double s = Seconds(exportOnce);
        if (i == 0) ours.first = s;
        ours.best = std::min(ours.best, s);
        fs::remove_all(area);
    }
    // The same area exported again and again: the parts encoded by the first export are copied.
    const fs::path kept = freshArea();
    exportOnce();
    const double cacheHit = Best(runs, exportOnce);
    fs::remove_all(kept);
    const Times reference = FirstAndBest(runs, [&] {
        RunToolOrFail({"base64", (root / "all.bin").string()}, (root / "all.b64").string());
    });

    const auto archiveSize = fs::file_size(target);
    const auto encodedSize = fs::file_size(root / "all.b64");
    if (archiveSize < encodedSize) {
        Fail("the archive of " + std::to_string(archiveSize) +
             " bytes is shorter than the encoded pictures (" + std::to_string(encodedSize) + ")");
    }
    std::printf("MHT export of %zu MB of pictures: %.3f s (first run %.3f s)\n", Pictures * Size >> 20,
                ours.best, ours.first);
    std::printf("coreutils base64 on the same bytes: %.3f s (first run %.3f s)\n", reference.best,
                reference.first);
    std::printf(
        "MHT export again in the same working area, its encoded parts reused: %.3f s (%.2f of base64)\n",
        cacheHit, cacheHit / reference.best);
    PrintRatio("MHT export vs base64, warm", ours.best, reference.best);
    PrintRatio("MHT export vs base64, cold", ours.first, reference.first);
    fs::remove_all(root);
    return 0;
}
