// A whole block shift on a page of every kind of element, compared with the recorded outcome
// (golden/block_shift.txt): the geometry of every element, the outline, the overlay, the menus,
// the gesture's shared variables, the three lists, and every byte of the step folder, the work
// folders and the recovery page. Down, up, snapped, scrolled, and a shift whose last moved
// element is a picture; the page has elements straddling the line, one at it, one just above
// it, a hidden one and labels.
//
// With KELVO_WRITE_GOLDEN=1 in the environment the test writes the file instead of comparing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

struct Rect {
    float l, t, w, h;
};
// Canvas twips; the held elements of the cases stand at 2400 or below.
constexpr Rect kTexts[] = {{1200, 600, 600, 300},  {3000, 2400, 600, 300}, {600, 2100, 600, 600},
                           {4800, 3000, 900, 300}, {7205, 4310, 600, 450}, {300, 6000, 1200, 300},
                           {9000, 2399, 600, 300}, {2000, 8000, 600, 300}};
constexpr Rect kPictures[] = {{1200, 2400, 900, 900},  {2400, 600, 600, 600},   {4200, 2000, 600, 1200},
                              {5400, 3600, 600, 600},  {6600, 4800, 750, 600},  {7800, 2400, 600, 600},
                              {9000, 5400, 600, 600},  {10200, 6600, 600, 600}, {600, 7200, 600, 600},
                              {3333, 3333, 601, 599},  {5000, 5000, 600, 600},  {8000, 9000, 600, 600}};
constexpr int kHiddenPicture = 11;
constexpr Rect kHotspots[] = {{6000, 2400, 600, 600}, {1800, 1200, 600, 600}, {2700, 4500, 600, 600},
                              {8100, 6300, 300, 300}, {4321, 7777, 600, 600}, {9600, 3000, 600, 600}};
constexpr Rect kLabels[] = {{600, 3000, 1200, 300}, {2400, 1800, 1200, 300}, {7000, 7000, 1200, 300}};

enum class Held { Text, Picture, Hotspot };

struct ShiftCase {
    const char* name;
    Held kind;
    int index;
    float dx, dy;  // how far the outline is dragged, twips
    bool snap;     // Snap to Grid > Move
    int vScroll = 0, hScroll = 0;
};
const ShiftCase kCases[] = {
    {"down", Held::Picture, 1, 240, 480, false},
    {"up", Held::Text, 2, -120, -600, false},
    {"snapped", Held::Hotspot, 1, 70, 250, true},
    {"snapped and scrolled", Held::Picture, 4, -35, 130, true, 100, 240},
    {"last moved element a picture", Held::Hotspot, 5, 15, 45, true},
};

// FNV-1a, 64 bits: a change of any byte shows.
uint64_t Hash(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class BlockShiftPage : public test::CanvasFixture {
protected:
    void SetUp() override {
        CanvasFixture::SetUp();
        layOut("", 12000, 9000);
        activate();
    }

    void layOutPage() {
        for (int i = 1; i <= int(std::size(kTexts)); ++i) {
            const Rect& r = kTexts[i - 1];
            addText(i, r.l, r.t, r.w, r.h);
            writeFile("RTFs/" + std::to_string(i) + ".rtf", "{\\rtf1\\ansi text " + std::to_string(i) + "\\par\r\n}\r\n");
            writeFile("RTFs/" + std::to_string(i) + ".htm", "<font size=2>text " + std::to_string(i) + "</font>");
        }
        for (int i = 1; i <= int(std::size(kPictures)); ++i) {
            const Rect& r = kPictures[i - 1];
            addPicture(i, r.l, r.t, r.w, r.h);
            writeFile("pictures/" + std::to_string(i) + "_photo.bmp", std::string(size_t(100 + i), char('a' + i)));
        }
        form().Pic(kHiddenPicture).setVisible(false);
        for (int i = 1; i <= int(std::size(kHotspots)); ++i) {
            const Rect& r = kHotspots[i - 1];
            addHotspot(i, r.l, r.t, r.w, r.h);
            writeFile("hotspots/" + std::to_string(i) + ".txt",
                      "\"same browser\",\"www.example.org/" + std::to_string(i) + "\"\r\n");
        }
        for (int i = 1; i <= int(std::size(kLabels)); ++i) {
            const Rect& r = kLabels[i - 1];
            addLabel(i, r.l, r.t, r.w, r.h);
        }
    }

    // Shift + right press on the held element, the outline dragged by (dx, dy), the drop.
    void shift(const ShiftCase& c) {
        Form1& f = form();
        if (c.kind == Held::Text) f.RTB_MouseDown(c.index, 2, 1, 0, 0);
        if (c.kind == Held::Picture) f.Pic_MouseDown(c.index, 2, 1, 0, 0);
        if (c.kind == Held::Hotspot) f.Hotspot_MouseDown(c.index, 2, 1, 0, 0);
        ASSERT_EQ(S().BlockShift, 1);
        const float x = f.FakeShape.Left() + f.FakeShape.Width() / 2;
        const float y = f.FakeShape.Top() + f.FakeShape.Height() / 2;
        hoverAndDrag(x, y, x + c.dx, y + c.dy);
        dropHeld();
    }

    // What a user, a later step or the saved page can see after the shift.
    std::string outcome() {
        Form1& f = form();
        const State& s = S();
        std::ostringstream out;
        out << std::setprecision(9);
        auto row = [&out](const std::string& name, const platform::Control& c) {
            out << name << ": " << c.Left() << ',' << c.Top() << ',' << c.Width() << ',' << c.Height()
                << (c.Visible() ? " shown" : " hidden") << " pointer " << c.MousePointer() << '\n';
        };
        auto rows = [&row](const char* kind, auto& members, int count) {
            for (int i = 1; i <= count; ++i)
                if (const auto* m = members.at(i)) row(kind + (" " + std::to_string(i)), *m);
        };
        rows("text", f.RTB, int(std::size(kTexts)));
        rows("text editor", f.RTBReal, int(std::size(kTexts)));
        rows("picture", f.Pic, int(std::size(kPictures)));
        rows("hotspot", f.Hotspot, int(std::size(kHotspots)));
        rows("label", f.UniformText, int(std::size(kLabels)));
        row("Shape1", f.Shape1);
        row("FakeShape", f.FakeShape);
        row("PictureFake", f.PictureFake);
        row("ControlPanel", f.ControlPanel);
        out << "window pointer " << f.MousePointer() << ", canvas pointer " << f.PictureGrid.MousePointer() << '\n';
        out << "bars shown " << f.HScroll1.Visible() << f.VScroll1.Visible() << f.PictureLittleCover.Visible()
            << ", menus enabled " << f.File.Enabled() << f.Preview.Enabled() << f.Options.Enabled()
            << f.Edit.Enabled() << f.RTBox.Enabled() << ", snap move " << f.SnapToGridMove.Checked() << '\n';
        out << "kind " << s.ElementKind << ", current text " << s.CurrentTextIndex << " picture "
            << s.CurrentPicIndex << " hotspot " << s.CurrentHotspotIndex << " moved hotspot "
            << s.MovedHotspotIndex << " hover " << s.HoverElementIndex << '\n';
        out << "origin " << s.MoveOriginLeft << ',' << s.MoveOriginTop << " last " << s.MoveLastX << ','
            << s.MoveLastY << ", gesture " << s.GestureActive << " drawing " << s.DragDrawing << " moving "
            << s.DragMoving << " resizing " << s.DragResizing << " armed " << s.DrawArmed << ", shift "
            << s.BlockShift << s.BlockShiftRunning << ", cut pending " << s.PictureCutPending
            << ", panel on grid release " << s.ShowPanelOnGridMouseUp << ", step " << s.UndoMax << '\n';
        for (const char* list : {"shifttexts.txt", "shiftpictures.txt", "shifthotspots.txt"})
            out << list << ": " << readFile(list) << '\n';
        for (const char* list : {"texts.txt", "pictures.txt", "hotspots.txt"})
            out << "step " << list << ":\n" << readFile(stepFolder() + "/" + list);
        files(out, stepFolder());
        for (const char* folder : {"header", "hotspots", "pictures", "RTFs", "wallpaper"}) files(out, folder);
        files(out, "_output.htm");
        return out.str();
    }

    std::string stepFolder() const { return "snapshots/" + std::to_string(S().UndoMax); }

    // Every file under `name` (a folder or one file): its path, size and hash, the working
    // area's path in it (the recovery page names it) taken as "@APP@".
    void files(std::ostringstream& out, const std::string& name) const {
        const fs::path root = path(name);
        std::vector<fs::path> found;
        if (fs::is_regular_file(root)) found.push_back(root);
        if (fs::is_directory(root))
            for (const auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file()) found.push_back(e.path());
        std::sort(found.begin(), found.end());
        for (const fs::path& p : found) {
            std::string bytes = ReadBytes(p);
            for (auto at = bytes.find(workDir()); at != std::string::npos; at = bytes.find(workDir(), at))
                bytes.replace(at, workDir().size(), "@APP@");
            out << "file " << fs::relative(p, workDir()).generic_string() << ' ' << bytes.size() << ' '
                << std::hex << Hash(bytes) << std::dec << '\n';
        }
    }
};

std::string GoldenPath() { return std::string(KELVO_CANVAS_GOLDEN_DIR) + "/block_shift.txt"; }

// The recorded outcome of each case, by name: "== <name>" starts a case.
std::string RecordedOutcome(const std::string& name) {
    std::istringstream in(ReadBytes(GoldenPath()));
    std::string line, text;
    bool inCase = false;
    while (std::getline(in, line)) {
        if (line.rfind("== ", 0) == 0) {
            inCase = line.substr(3) == name;
            continue;
        }
        if (inCase) text += line + '\n';
    }
    return text;
}

TEST_F(BlockShiftPage, EachCaseEndsAsRecorded) {
    const bool record = std::getenv("KELVO_WRITE_GOLDEN") != nullptr;
    std::string recorded;
    for (const ShiftCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh editor for each case
        Form1& f = form();
        ASSERT_TRUE(f.VScroll1.setValue(c.vScroll));
        ASSERT_TRUE(f.HScroll1.setValue(c.hScroll));
        layOutPage();
        snapshots::Take_Snapshot();
        f.SnapToGridMove.setChecked(c.snap);
        const int before = S().UndoMax;
        shift(c);
        ASSERT_EQ(S().UndoMax, before + 1) << "one step for the whole shift";
        const std::string got = outcome();
        if (record)
            recorded += std::string("== ") + c.name + '\n' + got;
        else
            EXPECT_EQ(got, RecordedOutcome(c.name));
    }
    if (record) std::ofstream(GoldenPath(), std::ios::binary) << recorded;
}

}  // namespace
}  // namespace kelvo
