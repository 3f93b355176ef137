// A page of 500 elements on the headless editor. Times the editor's own work per pointer move
// while an element is carried (press, 20 moves, release on the frozen overlay), beside Qt's own
// rubber band following the same 20 moves; then a block shift of 250 elements. Each pointer move
// includes one dispatch of the window system's events, on both sides. The snapshot that every
// drop takes is timed apart.

#include <QApplication>
#include <QRubberBand>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "canvas/procedures.h"
#include "forms/forms.h"
#include "forms/resources.h"
#include "platform/events.h"
#include "platform/interaction.h"
#include "program/installations.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

using Clock = std::chrono::steady_clock;
using kelvo::Form1;

namespace {

constexpr int kMoves = 20;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// 300 pictures, 150 text faces, 50 hotspots over the canvas; the lower half starts at 18000 twips.
void PlacePage(Form1& f) {
    kelvo::State& s = kelvo::S();
    int n = 0;
    auto place = [&](kelvo::platform::Control& c) {
        const int row = n / 20, col = n % 20;
        c.Move(float(120 + col * 720), float(600 + row * 1440), 600, 600);
        c.setVisible(true);
        ++n;
    };
    for (int i = 1; i <= 300; ++i) f.Pic.Load(i), place(f.Pic(i));
    for (int i = 1; i <= 150; ++i) f.RTB.Load(i), place(f.RTB(i));
    for (int i = 1; i <= 50; ++i) f.Hotspot.Load(i), place(f.Hotspot(i));
    s.PicCount = 300;
    s.TextCount = 150;
    s.HotspotCount = 50;
}

struct Carry {
    double pickUp = 0, perMove = 0, drop = 0;
};

// Right press on picture i, a press inside the outline, 20 moves, release, then the drop.
Carry CarryPicture(Form1& f, int i, int shift) {
    Carry c;
    const float x = f.Pic(i).Left() + 300, y = f.Pic(i).Top() + 300;
    auto t0 = Clock::now();
    f.Pic_MouseDown(i, 2, shift, 300, 300);
    c.pickUp = Ms(t0, Clock::now());
    if (kelvo::S().GestureActive != 1) std::fprintf(stderr, "picture %d was not picked up\n", i);
    const float sy = y + float(f.VScroll1.Value() + 1) * 15;  // overlay coordinates of the outline
    f.PictureFake_MouseMove(0, 0, x, sy);
    f.PictureFake_MouseDown(1, 0, x, sy);
    std::vector<double> moves;
    for (int k = 1; k <= kMoves; ++k) {
        t0 = Clock::now();
        f.PictureFake_MouseMove(1, 0, x + float(k * 24), sy + float(k * 24));
        kelvo::platform::DoEventsNoWait();
        moves.push_back(Ms(t0, Clock::now()));
    }
    f.PictureFake_MouseUp(1, 0, x + kMoves * 24, sy + kMoves * 24);
    c.perMove = Median(moves);
    f.PictureFake_MouseMove(0, 0, 14000, 9000);
    t0 = Clock::now();
    f.PictureFake_MouseDown(1, 0, 14000, 9000);
    f.PictureFake_MouseUp(1, 0, 14000, 9000);
    c.drop = Ms(t0, Clock::now());
    if (f.Pic(i).Left() != x - 300 + kMoves * 24) std::fprintf(stderr, "picture %d was not moved\n", i);
    return c;
}

// Qt's own rubber band following the same 20 moves over a window of the canvas's size.
double RubberBandPerMove() {
    QWidget window;
    window.resize(1024, 700);
    window.show();
    QRubberBand band(QRubberBand::Rectangle, &window);
    band.setGeometry(20, 20, 40, 40);
    band.show();
    QApplication::processEvents();
    std::vector<double> moves;
    for (int k = 1; k <= kMoves; ++k) {
        const auto t0 = Clock::now();
        band.setGeometry(20 + k * 2, 20 + k * 2, 40, 40);
        QApplication::processEvents();
        moves.push_back(Ms(t0, Clock::now()));
    }
    return Median(moves);
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/kelvo-canvas-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    kelvo::platform::EnsureApplication();
    kelvo::platform::ScopedScriptedInteraction ui;
    kelvo::SetAppPath(pattern);
    kelvo::S().reset();
    kelvo::PrepareWorkingArea(kelvo::ShippedResourceDir());
    kelvo::program::InstallHandlers();
    Form1& f = kelvo::Forms().Form1();
    f.Form_Activate();
    PlacePage(f);
    for (kelvo::platform::Menu* m : {&f.SnapToGridMove, &f.SnapToGridResize}) m->setChecked(false);

    std::vector<double> pickUps, perMoves, drops;
    for (int round = 0; round < 5; ++round) {
        const Carry c = CarryPicture(f, 1 + round, 0);
        pickUps.push_back(c.pickUp);
        perMoves.push_back(c.perMove);
        drops.push_back(c.drop);
    }
    const double band = RubberBandPerMove();

    std::vector<double> snapshots;
    for (int round = 0; round < 3; ++round) {
        const auto t0 = Clock::now();
        kelvo::snapshots::Take_Snapshot();
        snapshots.push_back(Ms(t0, Clock::now()));
    }

    // Block shift: Shift + right press on a picture in the middle; 250 elements lie at or below it.
    const int held = 251;
    const auto t0 = Clock::now();
    const Carry shift = CarryPicture(f, held, 1);
    const double shiftTotal = Ms(t0, Clock::now());

    std::printf("page: 500 elements (300 pictures, 150 texts, 50 hotspots); medians of 5 carries\n");
    std::printf("%-44s %9.3f ms\n", "pick-up (capture of the window)", Median(pickUps));
    std::printf("%-44s %9.3f ms\n", "editor, per pointer move while carrying", Median(perMoves));
    std::printf("%-44s %9.3f ms\n", "Qt rubber band, per pointer move", band);
    std::printf("%-44s %9.2f\n", "ratio editor / rubber band", Median(perMoves) / band);
    std::printf("%-44s %9.3f ms\n", "drop, snapshot included", Median(drops));
    std::printf("%-44s %9.3f ms\n", "snapshot alone", Median(snapshots));
    std::printf("%-44s %9.3f ms\n", "block shift of 250: per pointer move", shift.perMove);
    std::printf("%-44s %9.3f ms\n", "block shift of 250: whole gesture", shiftTotal);
    kelvo::ReleaseAllForms();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return 0;
}
