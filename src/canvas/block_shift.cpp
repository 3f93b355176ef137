// The block shift: every text (shown or open for editing), visible picture and hotspot at or
// below the line (the Top of the element held with Shift at its pick-up) moves by the held
// element's displacement.
// The moved indices go to three list files, which the replay reads back to pick each moved
// element up and let it go through the ordinary overlay handlers.

#include <optional>
#include <string>

#include "canvas/faces.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/line_reader.h"
#include "shared/paths.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::canvas {

namespace {

constexpr const char* ShiftTextsFile = "shifttexts.txt";
constexpr const char* ShiftPicturesFile = "shiftpictures.txt";
constexpr const char* ShiftHotspotsFile = "shifthotspots.txt";

struct Displacement {
    float dx, dy;
};

// From the held element's place at pick-up to the outline at the drop, in canvas twips.
Displacement Drop_Displacement(const Form1& f, const State& s) {
    const float newLeft = f.FakeShape.Left() + float(f.HScroll1.Value());
    const float newTop = f.FakeShape.Top() + float(f.VScroll1.Value()) * 15.0f;
    return {newLeft - s.MoveOriginLeft, newTop - s.MoveOriginTop};
}

bool Shown(int, const platform::Control& c) { return c.Visible(); }

// Moves the members on the page at or below the line and lists their indices, one " n " line
// each.
template <class Array, class OnPage, class AfterMove>
std::string Shift_Kind(Array& elements, int count, float line, Displacement d, OnPage onPage,
                       AfterMove after) {
    VbWriter list;
    for (int i = 1; i <= count; ++i) {
        auto* e = elements.at(i);
        if (!e || !onPage(i, *e) || e->Top() < line) continue;
        list.Print(PrintNumber(i));
        e->setLeft(e->Left() + d.dx);
        e->setTop(e->Top() + d.dy);
        after(i, *e);
    }
    return list.bytes();
}

// One index per line, blanks around it. A line that is not a whole 16-bit number ends the
// list, as does its end.
std::optional<int> Parse_List_Line(const std::string& line) {
    const std::string t = Trim(line);
    if (t.empty() || t.size() > 6) return std::nullopt;
    size_t start = (t[0] == '-') ? 1 : 0;
    if (start == t.size()) return std::nullopt;
    for (size_t k = start; k < t.size(); ++k)
        if (!IsAsciiDigit(t[k])) return std::nullopt;
    const std::optional<int16_t> n = TryCInt(Val(t));
    if (!n) return std::nullopt;
    return int(*n);
}

template <class PickUp>
void Replay_List(Form1& f, const char* file, PickUp pickUp) {
    std::optional<LineReader> reader = LineReader::Open(JoinPath(AppPath(), file));
    if (!reader) return;
    std::string line;
    while (reader->Next(line)) {
        const std::optional<int> index = Parse_List_Line(line);
        if (!index) return;
        pickUp(*index);
        platform::DoEventsNoWait();
        f.PictureFake_MouseDown(1, 0, 0, 0);
        f.PictureFake_MouseUp(1, 0, 0, 0);
        platform::DoEventsNoWait();
    }
}

}  // namespace

void Shift_Elements_Below_Line() {
    Form1& f = Forms().Form1();
    State& s = S();
    s.BlockShiftRunning = 1;
    platform::Screen::setMousePointer(platform::vbHourglass);
    const Displacement d = Drop_Displacement(f, s);
    const float line = s.MoveOriginTop;
    const TextEditorAccess& editors = TextEditors();

    // A text open for editing moves too, its face hidden under the editor: the editor follows.
    const auto textOnPage = [&f](int i, const SurfaceFace&) { return f.Text_Element_Exists(i); };
    const std::string texts =
        Shift_Kind(f.RTB, s.TextCount, line, d, textOnPage, [&](int i, SurfaceFace& face) {
            if (editors.Move) editors.Move(i, face.Left(), face.Top());
        });
    const std::string pictures = Shift_Kind(f.Pic, s.PicCount, line, d, Shown, [](int, auto&) {});
    const std::string hotspots = Shift_Kind(f.Hotspot, s.HotspotCount, line, d, Shown, [](int, auto&) {});

    WriteWholeFile(JoinPath(AppPath(), ShiftTextsFile), texts);
    WriteWholeFile(JoinPath(AppPath(), ShiftPicturesFile), pictures);
    WriteWholeFile(JoinPath(AppPath(), ShiftHotspotsFile), hotspots);
    platform::Screen::setMousePointer(platform::vbDefault);
}

void Reselect_Shifted_Elements() {
    Form1& f = Forms().Form1();
    // The shift's own pick-up has frozen the shifted canvas; the elements picked up in turn
    // under it are let go by the Esc drop that follows, which takes the overlay down. Neither a
    // capture nor a paint per element shows anything: the window is drawn once at the end.
    const FrozenImageKept frozen;
    f.setDrawingHeld(true);
    Replay_List(f, ShiftTextsFile, [&f](int i) { f.RTB_MouseDown(i, 2, 0, 0, 0); });
    Replay_List(f, ShiftPicturesFile, [&f](int i) { f.Pic_MouseDown(i, 2, 0, 0, 0); });
    Replay_List(f, ShiftHotspotsFile, [&f](int i) { f.Hotspot_MouseDown(i, 2, 0, 0, 0); });
    f.setDrawingHeld(false);
}

}  // namespace kelvo::canvas
