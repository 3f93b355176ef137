// A page of 200 elements and 100 MB of pictures. Times the first undo step and the step after
// moving one element, with and without the quiet MHT export that follows every step, next to
// `cp -r` of the five work folders. Prints the times and the second step's share of the first.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "forms/forms.h"
#include "forms/resources.h"
#include "platform/events.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"
#include "snapshots/step_store.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPictures = 100, kTexts = 80, kHotspots = 20;
constexpr size_t kPictureBytes = 1 << 20;

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

template <typename F>
double Seconds(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void PlacePage(kelvo::Form1& f, const fs::path& app) {
    std::mt19937 random(7);
    std::string bytes(kPictureBytes, '\0');
    kelvo::State& s = kelvo::S();
    for (int i = 1; i <= kPictures; ++i) {
        for (char& c : bytes) c = char(random());
        Write(app / "pictures" / (std::to_string(i) + "_a_photo.bmp"), bytes);
        f.Pic.Load(i);
        f.Pic(i).Move(float(150 * i), 300, 1500, 1500);
        f.Pic(i).setVisible(true);
    }
    for (int i = 1; i <= kTexts; ++i) {
        Write(app / "RTFs" / (std::to_string(i) + ".rtf"),
              "{\\rtf1\\ansi text " + std::to_string(i) + "\\par\r\n}\r\n");
        Write(app / "RTFs" / (std::to_string(i) + ".htm"), "<font size=2>text</font>");
        Write(app / "RTFs" / (std::to_string(i) + ".bmp"), std::string(20000, 'b'));
        f.RTB.Load(i);
        f.RTB(i).Move(float(150 * i), 3000, 2400, 900);
        f.RTB(i).setVisible(true);
    }
    for (int i = 1; i <= kHotspots; ++i) {
        Write(app / "hotspots" / (std::to_string(i) + ".txt"), "\"same browser\",\"www.example.org\"\r\n");
        f.Hotspot.Load(i);
        f.Hotspot(i).Move(float(300 * i), 6000, 600, 600);
        f.Hotspot(i).setVisible(true);
    }
    s.PicCount = kPictures;
    s.TextCount = kTexts;
    s.HotspotCount = kHotspots;
}

struct Pair {
    double first = 0, second = 0;
};

// The first step copies everything; the step after a move shares what did not change. Best of
// three rounds each, as the machine is shared.
Pair TwoSteps(kelvo::Form1& f, float& left) {
    Pair best{1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        kelvo::snapshots::ForgetSharedFiles();
        best.first = std::min(best.first, Seconds([] { kelvo::snapshots::Take_Snapshot(); }));
        f.Pic(1).setLeft(left += 15);
        best.second = std::min(best.second, Seconds([] { kelvo::snapshots::Take_Snapshot(); }));
    }
    return best;
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/kelvo-snapshot-bench-XXXXXX";
    const fs::path app = mkdtemp(pattern);
    kelvo::platform::EnsureApplication();
    kelvo::SetAppPath(app.string());
    kelvo::S().reset();
    kelvo::PrepareWorkingArea(kelvo::ShippedResourceDir());
    kelvo::Form1& f = kelvo::Forms().Form1();
    PlacePage(f, app);
    // Files written just now may still change within the file system's clock tick; let them settle.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    float left = f.Pic(1).Left();
    const Pair withExport = TwoSteps(f, left);
    kelvo::snapshots::SetQuietExport([](kelvo::Form1&) {
        std::ofstream(kelvo::S().ExportTargetPath) << "no export";
        return true;
    });
    const Pair stepsOnly = TwoSteps(f, left);
    kelvo::snapshots::SetQuietExport({});

    const fs::path copy = app / "cp-r";
    double cp = 1e9;
    for (int round = 0; round < 3; ++round)
        cp = std::min(cp, Seconds([&] {
                          fs::remove_all(copy);
                          fs::create_directories(copy);
                          const std::string cmd =
                              "cp -r '" + (app / "header").string() + "' '" + (app / "hotspots").string() +
                              "' '" + (app / "pictures").string() + "' '" + (app / "RTFs").string() + "' '" +
                              (app / "wallpaper").string() + "' '" + copy.string() + "'";
                          if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cp -r failed\n");
                      }));

    std::printf("page: %d pictures (%zu MB), %d texts, %d hotspots\n", kPictures,
                kPictures * kPictureBytes >> 20, kTexts, kHotspots);
    std::printf("%-34s %10s %10s %8s\n", "", "first", "after move", "share");
    std::printf("%-34s %9.3fs %9.3fs %7.1f%%\n", "step with the quiet MHT export", withExport.first,
                withExport.second, 100 * withExport.second / withExport.first);
    std::printf("%-34s %9.3fs %9.3fs %7.1f%%\n", "step folder only", stepsOnly.first, stepsOnly.second,
                100 * stepsOnly.second / stepsOnly.first);
    std::printf("%-34s %9.3fs\n", "cp -r of the five work folders", cp);

    kelvo::ReleaseAllForms();
    std::error_code ec;
    fs::remove_all(app, ec);
    return 0;
}
