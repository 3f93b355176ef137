// A page of 200 elements and 100 MB of pictures in the editor as the program prepares it. Times
// the first undo step and the step after moving one element, with and without the recovery
// export (the quiet MHT export that follows every step, written in the background: the time
// until the step returns and until its archive is on disk), next to coreutils copying the five
// work folders the step copies, in the same rounds: the first step copies every byte, as
// `cp -r` does; the step after a move hard-links the files the step before kept, as `cp -al`
// does (it copies the hotspots' link records). Every timed run starts on a settled disk. A step
// that is not stored, an archive that is not written, or any message box, fails the benchmark.
// Usage: snapshot_bench [--quick]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench.h"
#include "bench_editor.h"
#include "shared/state.h"
#include "output/mht_export.h"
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

// The time until the step returns (what the user waits for) and until its recovery archive is
// on disk (written in the background meanwhile), from a settled disk.
struct StepTimes {
    double step = 0, archive = 0;
};

StepTimes TimedStepAndArchive(BenchEditor& editor, const fs::path& app) {
    SettleDisk();
    StepTimes t;
    t.step = TimedStep(editor, app);
    t.archive = t.step + Seconds([] {
                    if (!kelvo::output::Finish_MHT_Archive()) Fail("the recovery archive was not written");
                });
    return t;
}

struct Rounds {
    std::vector<double> first, firstArchive, afterMove, afterMoveArchive, cp, cpLinks;
};

// `cp <option> ` of the five work folders into a fresh folder of the working area (the same file
// system, so that links can be made), timed on a settled disk.
double CopyWorkFolders(const fs::path& app, const std::string& option) {
    const fs::path copy = app / "cp-copy";
    fs::remove_all(copy);
    fs::create_directories(copy);
    SettleDisk();
    const double t = RunToolOrFail(
        {"cp", option, app / "header", app / "hotspots", app / "pictures", app / "RTFs", app / "wallpaper", copy});
    fs::remove_all(copy);
    return t;
}

// Per round: the first step copies everything; a move follows once the first step's fresh
// copies have settled and the page has had one step more (as a user's page has); then the
// timed move, at a user's pace: the archive of the step before is on disk. cp -r and cp -al of
// the same folders in the same round. Every timed run starts on a settled disk: none pays for the
// writes of the one before (the archive's 100 MB and more are still being written out when cp
// would start).
Rounds MeasureRounds(BenchEditor& editor, const fs::path& app, int rounds) {
    Rounds r;
    kelvo::Form1& f = editor.form();
    auto move = [&] { f.Pic(1).setLeft(f.Pic(1).Left() + 15); };
    for (int round = 0; round < rounds; ++round) {
        kelvo::snapshots::ForgetSharedFiles();
        const StepTimes first = TimedStepAndArchive(editor, app);
        r.first.push_back(first.step);
        r.firstArchive.push_back(first.archive);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        move();
        TimedStepAndArchive(editor, app);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        move();
        const StepTimes afterMove = TimedStepAndArchive(editor, app);
        r.afterMove.push_back(afterMove.step);
        r.afterMoveArchive.push_back(afterMove.archive);
        r.cp.push_back(CopyWorkFolders(app, "-r"));
        r.cpLinks.push_back(CopyWorkFolders(app, "-al"));
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = TakeQuickFlag(argc, argv);
    const Page& page = quick ? kQuick : kFull;
    const int rounds = quick ? 1 : 5;
    BenchEditor editor;
    kelvo::Form1& f = editor.form();
    const fs::path app = editor.workDir();
    if (!fs::is_directory(app / "snapshots" / "0")) Fail("the start-up made no snapshots/0");
    PlacePage(f, app, page);
    // Files written just now may still change within the file system's clock tick; let them settle.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const Rounds withExport = MeasureRounds(editor, app, rounds);
    const auto archive = app / "_output.mht";
    if (!fs::is_regular_file(archive) || fs::file_size(archive) < page.pictures * page.pictureBytes)
        Fail("the recovery archive does not hold the pictures");
    kelvo::snapshots::SetRecoveryWriter([](const std::string& target) {
        std::ofstream(target) << "no export";
        return true;
    });
    const Rounds stepsOnly = MeasureRounds(editor, app, rounds);
    kelvo::snapshots::SetRecoveryWriter({});

    // The copies of both series of rounds.
    std::vector<double> fullCopies = withExport.cp, linkCopies = withExport.cpLinks;
    fullCopies.insert(fullCopies.end(), stepsOnly.cp.begin(), stepsOnly.cp.end());
    linkCopies.insert(linkCopies.end(), stepsOnly.cpLinks.begin(), stepsOnly.cpLinks.end());
    const double cp = Median(fullCopies), cpLinks = Median(linkCopies);
    std::printf(
        "page: %d pictures (%zu MB), %d texts, %d hotspots; median of %d rounds (of %zu for the copies), "
        "each timed run on a settled disk\n",
        page.pictures, page.pictures * page.pictureBytes >> 20, page.texts, page.hotspots, rounds,
        fullCopies.size());
    std::printf("%-44s %10s %10s\n", "", "first", "after move");
    std::printf("%-44s %8.1fms %8.1fms\n", "step with the recovery export", 1000 * Median(withExport.first),
                1000 * Median(withExport.afterMove));
    std::printf("%-44s %8.1fms %8.1fms\n", "  until its archive is on disk (background)",
                1000 * Median(withExport.firstArchive), 1000 * Median(withExport.afterMoveArchive));
    std::printf("%-44s %8.1fms %8.1fms\n", "step folder only", 1000 * Median(stepsOnly.first),
                1000 * Median(stepsOnly.afterMove));
    auto printCopy = [](const char* what, const std::vector<double>& times) {
        std::printf("%-44s %8.1fms (%.1f-%.1f)\n", what, 1000 * Median(times),
                    1000 * *std::min_element(times.begin(), times.end()),
                    1000 * *std::max_element(times.begin(), times.end()));
    };
    printCopy("cp -r of the five work folders (every byte)", fullCopies);
    printCopy("cp -al of the five work folders (links)", linkCopies);
    PrintRatio("step after a move, with the recovery export, vs cp -al", Median(withExport.afterMove), cpLinks);
    PrintRatio("step after a move, step folder only, vs cp -al", Median(stepsOnly.afterMove), cpLinks);
    PrintRatio("recovery archive of that step (written in the background) until on disk, vs cp -r",
               Median(withExport.afterMoveArchive), cp);
    PrintRatio("first step, step folder only (every byte copied), vs cp -r", Median(stepsOnly.first), cp);
    return 0;
}
