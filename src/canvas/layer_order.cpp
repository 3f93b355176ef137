// Acting on all elements at once: showing them again after a gesture, putting them back into
// the layer order pictures < text faces < hotspots, and committing every open text edit
// before a gesture, a palette tool, a clipboard key or a command on the whole page.

#include <functional>

#include "canvas/faces.h"
#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "shared/state.h"

namespace kelvo::canvas {

namespace {

// The hidden members from 1 to count shown, in index order; those shown already stay as they are.
// `keepHidden` (may be empty) names members that stay hidden.
template <class T>
void Show_Hidden_Members(platform::ControlArray<T>& members, int count,
                         const std::function<bool(int)>& keepHidden = {}) {
    for (int i = members.NextHidden(1); i > 0 && i <= count; i = members.NextHidden(i + 1))
        if (T* m = members.at(i); m && !(keepHidden && keepHidden(i))) m->setVisible(true);
}

bool Open_For_Editing(const Form1& f, int i) {
    return f.Text_Element_State(i) == Form1::TextElementState::Editing;
}

}  // namespace

void Show_All_Elements() {
    Form1& f = Forms().Form1();
    const State& s = S();
    // The face of a text open for editing stays hidden under its editor: shown, the text would
    // no longer count as open, and its typing would never be committed.
    Show_Hidden_Members(f.RTB, s.TextCount, [&f](int i) { return Open_For_Editing(f, i); });
    Show_Hidden_Members(f.Pic, s.PicCount);
    Show_Hidden_Members(f.Hotspot, s.HotspotCount);
}

void Normalise_Layer_Order() {
    Form1& f = Forms().Form1();
    const State& s = S();
    platform::Screen::setMousePointer(platform::vbHourglass);
    // Each brought to the front in turn: the last kind ends on top, a higher index above a lower.
    for (int i = 1; i <= s.PicCount; ++i)
        if (platform::PictureBox* pic = f.Pic.at(i)) pic->ZOrder(0);
    for (int i = 1; i <= s.TextCount; ++i)
        if (SurfaceFace* face = f.RTB.at(i)) face->ZOrder(0);
    for (int i = 1; i <= s.HotspotCount; ++i)
        if (SurfaceFace* h = f.Hotspot.at(i)) h->ZOrder(0);
    // An open editor stays in front, where its opening put it: the user types in it.
    for (int i = f.RTB.NextHidden(1); i > 0 && i <= s.TextCount; i = f.RTB.NextHidden(i + 1))
        if (Open_For_Editing(f, i)) f.RTBReal(i).ZOrder(0);
    platform::Screen::setMousePointer(platform::vbDefault);
}

void Finish_Text_Editing() {
    Form1& f = Forms().Form1();
    State& s = S();
    s.EditBusy = 1;
    f.ControlPanel.setVisible(false);
    const int count = s.TextCount;  // taken once: a commit does not widen the pass
    const TextEditorAccess& editors = TextEditors();
    // Being edited: the face hidden and its editor shown. A face hidden for a pick-up has no
    // editor shown, and a face or editor that does not exist counts as not edited.
    for (int i = f.RTB.NextHidden(1); i > 0 && i <= count; i = f.RTB.NextHidden(i + 1)) {
        if (!editors.Visible || !editors.Visible(i)) continue;
        if (editors.Commit) editors.Commit(i);
    }
    // A commit may have shown the panel again.
    f.ControlPanel.setVisible(false);
    s.EditBusy = 0;
}

// The commit stores the typing as a step; what the page commands write and what undo rebuilds
// come from the steps, so an edit left open would be lost to them.
bool Finish_Open_Edits() {
    Form1& f = Forms().Form1();
    if (!f.Text_Being_Edited(S().TextCount)) return true;
    const int32_t shown = S().UndoIndex;
    Finish_Text_Editing();
    f.ControlPanel.setVisible(true);  // the finishing kept the panel hidden
    return S().UndoIndex != shown;
}

}  // namespace kelvo::canvas
