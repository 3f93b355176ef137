// A page of 200 elements and 100 MB of pictures in the editor as the program prepares it. Times
// the first undo step and the step after moving one element, with and without the recovery
// export (the quiet MHT export that follows every step), next to `cp -r` of the five work
// folders the step copies. A step that is not stored, or any message box, fails the benchmark.
// Usage: snapshot_bench [--quick]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "bench.h"
#include "bench_editor.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"
#include "snapshots/step_store.h"

namespace fs = std::filesystem;
using namespace kelvo::bench;

namespace {

struct Page {
    int pictures, texts, hotspots;
    size_t pictureBytes;
};
constexpr Page kFull{100, 80, 20, 1 << 20}, kQuick{10, 8, 4, 64 << 10};

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

void PlacePage(kelvo::Form1& f, const fs::path& app, const Page& page) {
    std::mt19937 random(7);
    std::string bytes(page.pictureBytes, '\0');
    kelvo::State& s = kelvo::S();
    for (int i = 1; i <= page.pictures; ++i) {
        for (char& c : bytes) c = char(random());
        Write(app / "pictures" / (std::to_string(i) + "_a_photo.bmp"), bytes);
        f.Pic.Load(i);
        f.Pic(i).Move(float(150 * i), 300, 1500, 1500);
        f.Pic(i).setVisible(true);
    }
    for (int i = 1; i <= page.texts; ++i) {
        Write(app / "RTFs" / (std::to_string(i) + ".rtf"),
              "{\\rtf1\\ansi text " + std::to_string(i) + "\\par\r\n}\r\n");
        Write(app / "RTFs" / (std::to_string(i) + ".htm"), "<font size=2>text</font>");
        Write(app / "RTFs" / (std::to_string(i) + ".bmp"), std::string(20000, 'b'));
        f.RTB.Load(i);
        f.RTB(i).Move(float(150 * i), 3000, 2400, 900);
        f.RTB(i).setVisible(true);
    }
    for (int i = 1; i <= page.hotspots; ++i) {
        Write(app / "hotspots" / (std::to_string(i) + ".txt"), "\"same browser\",\"www.example.org\"\r\n");
        f.Hotspot.Load(i);
        f.Hotspot(i).Move(float(300 * i), 6000, 600, 600);
        f.Hotspot(i).setVisible(true);
    }
    s.PicCount = int16_t(page.pictures);
    s.TextCount = int16_t(page.texts);
    s.HotspotCount = int16_t(page.hotspots);
}

// One step, timed; fails unless it was stored as the next step and nothing was said.
double TimedStep(BenchEditor& editor, const fs::path& app) {
    const int before = kelvo::S().UndoMax;
    const double t = Seconds([] { kelvo::snapshots::Take_Snapshot(); });
    editor.CheckNoMessageBoxes("during a snapshot step");
    const int step = kelvo::S().UndoMax;
    if (step != before + 1 || !fs::is_regular_file(app / "snapshots" / std::to_string(step) / "pictures.txt"))
        Fail("step " + std::to_string(before + 1) + " was not stored");
    return t;
}

struct Pair {
    double first = 1e30, afterMove = 1e30;
};

// The first step copies everything; the step after a move shares what did not change. Best of
// `rounds` each, as the machine is shared.
Pair TwoSteps(BenchEditor& editor, const fs::path& app, int rounds) {
    Pair best;
    kelvo::Form1& f = editor.form();
    for (int round = 0; round < rounds; ++round) {
        kelvo::snapshots::ForgetSharedFiles();
        best.first = std::min(best.first, TimedStep(editor, app));
        f.Pic(1).setLeft(f.Pic(1).Left() + 15);
        best.afterMove = std::min(best.afterMove, TimedStep(editor, app));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = TakeQuickFlag(argc, argv);
    const Page& page = quick ? kQuick : kFull;
    const int rounds = quick ? 1 : 3;
    BenchEditor editor;
    kelvo::Form1& f = editor.form();
    const fs::path app = editor.workDir();
    if (!fs::is_directory(app / "snapshots" / "0")) Fail("the start-up made no snapshots/0");
    PlacePage(f, app, page);
    // Files written just now may still change within the file system's clock tick; let them settle.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const Pair withExport = TwoSteps(editor, app, rounds);
    const auto archive = app / "_output.mht";
    if (!fs::is_regular_file(archive) || fs::file_size(archive) < page.pictures * page.pictureBytes)
        Fail("the recovery archive does not hold the pictures");
    kelvo::snapshots::SetQuietExport([](kelvo::Form1&) {
        std::ofstream(kelvo::S().ExportTargetPath) << "no export";
        return true;
    });
    const Pair stepsOnly = TwoSteps(editor, app, rounds);
    kelvo::snapshots::SetQuietExport({});

    const fs::path copy = app / "cp-r";
    double cp = 1e30;
    for (int round = 0; round < rounds; ++round) {
        fs::remove_all(copy);
        fs::create_directories(copy);
        cp = std::min(cp, RunToolOrFail({"cp", "-r", app / "header", app / "hotspots", app / "pictures",
                                         app / "RTFs", app / "wallpaper", copy}));
    }

    std::printf("page: %d pictures (%zu MB), %d texts, %d hotspots; best of %d\n", page.pictures,
                page.pictures * page.pictureBytes >> 20, page.texts, page.hotspots, rounds);
    std::printf("%-36s %10s %10s\n", "", "first", "after move");
    std::printf("%-36s %8.1fms %8.1fms\n", "step with the recovery export", 1000 * withExport.first,
                1000 * withExport.afterMove);
    std::printf("%-36s %8.1fms %8.1fms\n", "step folder only", 1000 * stepsOnly.first,
                1000 * stepsOnly.afterMove);
    std::printf("%-36s %8.1fms\n", "cp -r of the five work folders", 1000 * cp);
    PrintRatio("step after a move, with the recovery export, vs cp -r", withExport.afterMove, cp);
    PrintRatio("step after a move, step folder only, vs cp -r", stepsOnly.afterMove, cp);
    PrintRatio("first step, step folder only, vs cp -r", stepsOnly.first, cp);
    return 0;
}
