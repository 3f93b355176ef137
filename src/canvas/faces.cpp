// Element faces: hotspot hatch and hover transparency, text-face tints, clearing text made
// only of line breaks, and picture backgrounds. These run on every mouse move over the
// canvas, so they are plain loops over the indices in use.

#include "canvas/faces.h"

#include <algorithm>

#include "app/shell.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo::canvas {

// A function-local static, so every caller shares one access object, built on first use.
TextEditorAccess& TextEditors() {
    static TextEditorAccess access;
    return access;
}

namespace {

// Gives nullopt both when no Text callback is installed and when the callback has no text for
// index i.
std::optional<std::string> Editor_Text(int i) {
    const TextEditorAccess& editors = TextEditors();
    if (!editors.Text) return std::nullopt;
    return editors.Text(i);
}

// An empty string also counts as only line breaks, so callers check for emptiness first.
bool Only_Line_Breaks(const std::string& text) {
    for (char c : text)
        if (c != '\r' && c != '\n') return false;
    return true;
}

}  // namespace

platform::Picture Hotspot_Hatch(float Width, float Height) {
    Form1& f = Forms().Form1();
    platform::PictureBox& cutout = f.PictureCrosshatchCutout;
    const platform::PictureBox& canvas = f.PictureGrid;
    cutout.setWidth(std::min(Width, canvas.Width()));
    cutout.setHeight(std::min(Height, canvas.Height()));
    cutout.Cls();
    const float w = cutout.Width(), h = cutout.Height();
    cutout.PaintPicture(app::Crosshatch_Picture(f), 0, 0, w, h, 0, 0, w, h);
    return cutout.Image();
}

// The size comes from the moved hotspot, falling back to the cut-out's current size when that
// member is missing. The image goes to the current hotspot as both picture and mask.
void Paint_Hotspot_Crosshatch() {
    Form1& f = Forms().Form1();
    const State& s = S();
    const platform::PictureBox& cutout = f.PictureCrosshatchCutout;
    float w = cutout.Width(), h = cutout.Height();
    if (const SurfaceFace* moved = f.Hotspot.at(s.MovedHotspotIndex)) {
        w = moved->Width();
        h = moved->Height();
    }
    const platform::Picture image = Hotspot_Hatch(w, h);
    if (SurfaceFace* face = f.Hotspot.at(s.CurrentHotspotIndex)) {
        face->setPicture(image);
        face->setMaskPicture(image);
    }
}

void Make_Hotspots_Transparent() {
    Form1& f = Forms().Form1();
    const int count = S().HotspotCount;
    // The count is read once; members missing from the array are skipped, and only opaque faces
    // (BackStyle 1) are changed.
    for (int i = 1; i <= count; ++i) {
        SurfaceFace* h = f.Hotspot.at(i);
        if (!h) continue;
        // A hidden hotspot (one picked up) ends the pass: those after it keep their state.
        if (!h->Visible()) return;
        if (h->BackStyle() == 1) h->setBackStyle(0);
    }
}

// Only faces that are still untinted and whose editor text is non-blank after Trim get tinted.
// Each tint dispatches events, so the face is looked up again before its refresh.
void Tint_Filled_Text_Boxes() {
    Form1& f = Forms().Form1();
    const int count = S().TextCount;
    for (int i = 1; i <= count; ++i) {
        SurfaceFace* face = f.RTB.at(i);
        if (!face || face->MaskColor() != UntintedTextFace) continue;
        const std::optional<std::string> text = Editor_Text(i);
        if (!text || Trim(*text).empty()) continue;
        face->setMaskColor(TintedTextFace);
        platform::DoEventsNoWait();
        // The face may have gone during the dispatch.
        if (SurfaceFace* again = f.RTB.at(i)) again->RefreshSurface();
    }
}

void Untint_Hovered_Text_Box() {
    Form1& f = Forms().Form1();
    const int hovered = S().HoverElementIndex;
    // Stops only when the hovered face exists and is not tinted. A missing face still leads to the
    // retint, and the hovered face is untinted only if it exists afterwards.
    SurfaceFace* face = f.RTB.at(hovered);
    if (face && face->MaskColor() != TintedTextFace) return;
    // The box left before is tinted again first.
    Tint_Filled_Text_Boxes();
    if (SurfaceFace* again = f.RTB.at(hovered)) {
        again->setMaskColor(UntintedTextFace);
        again->RefreshSurface();
    }
}

// Text whose trimmed form is non-empty and made only of CR and LF is emptied, and its face is set
// untinted. Without a SetText callback, the face is still untinted.
void Clear_Blank_Text_Boxes() {
    Form1& f = Forms().Form1();
    const int count = S().TextCount;
    const TextEditorAccess& editors = TextEditors();
    for (int i = 1; i <= count; ++i) {
        const std::optional<std::string> text = Editor_Text(i);
        if (!text) continue;
        const std::string trimmed = Trim(*text);
        if (trimmed.empty() || !Only_Line_Breaks(trimmed)) continue;
        if (editors.SetText) editors.SetText(i, "");
        if (SurfaceFace* face = f.RTB.at(i)) face->setMaskColor(UntintedTextFace);
    }
}

void Reset_Picture_Backgrounds() {
    Form1& f = Forms().Form1();
    // Only indices 1 to 9999 are reset; any other loaded index keeps its background.
    for (int i : f.Pic.Indices())
        if (i >= 1 && i <= 9999) f.Pic(i).setBackColor(PlainPictureBackground);
}

}  // namespace kelvo::canvas
