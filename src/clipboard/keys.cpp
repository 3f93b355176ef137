// The clipboard keys: one sticky Ctrl state for hotspots, text faces, pictures and the canvas.
// A Ctrl press arms it and the next V, X or C consumes it; there is no key-up, so Ctrl pressed
// on one element arms the keys of every other.

#include "clipboard/clipboard_internal.h"
#include "forms/forms.h"
#include "shared/state.h"

namespace kelvo::clipboard {

namespace {
constexpr int KeyCtrl = 17;
constexpr int KeyV = 86;
constexpr int KeyX = 88;
constexpr int KeyC = 67;
}  // namespace

ClipKey Sticky_Ctrl_Dispatch(int KeyCode, bool handlesXC) {
    int16_t& armed = S().CtrlKeyArmed;
    if (KeyCode == KeyCtrl && armed == 0) {
        armed = 1;
        return ClipKey::None;
    }
    if (armed != 1) return ClipKey::None;
    ClipKey key = ClipKey::None;
    if (KeyCode == KeyV)
        key = ClipKey::V;
    else if (handlesXC && KeyCode == KeyX)
        key = ClipKey::X;
    else if (handlesXC && KeyCode == KeyC)
        key = ClipKey::C;
    if (key != ClipKey::None) armed = 0;
    return key;
}

}  // namespace kelvo::clipboard

namespace kelvo {

namespace cb = kelvo::clipboard;

void Form1::Hotspot_KeyDown(int Index, int& KeyCode, int& /*Shift*/) {
    S().PictureCutPending = 0;
    switch (cb::Sticky_Ctrl_Dispatch(KeyCode, true)) {
        case cb::ClipKey::X:
            cb::Cut_Hotspot(*this, Index);
            break;
        case cb::ClipKey::C:
            cb::Copy_Hotspot(*this, Index);
            break;
        default:
            break;  // V only disarms on a hotspot
    }
}

void Form1::RTB_KeyDown(int Index, int& KeyCode, int& /*Shift*/) {
    S().PictureCutPending = 0;
    switch (cb::Sticky_Ctrl_Dispatch(KeyCode, true)) {
        case cb::ClipKey::X:
            cb::Cut_Text(*this);
            break;  // the element under the mouse, not Index
        case cb::ClipKey::C:
            cb::Copy_Text(*this, Index);
            break;
        default:
            break;
    }
}

void Form1::Pic_KeyDown(int Index, int& KeyCode, int& /*Shift*/) {
    switch (cb::Sticky_Ctrl_Dispatch(KeyCode, true)) {
        case cb::ClipKey::V:
            cb::Paste_Into_Picture(*this, Index);
            break;
        case cb::ClipKey::X:
            cb::Cut_Picture(*this, Index);
            break;
        case cb::ClipKey::C:
            cb::Copy_Picture(*this, Index);
            break;
        default:
            break;
    }
}

void Form1::PictureGrid_KeyDown(int& KeyCode, int& /*Shift*/) {
    // X and C mean nothing on the bare canvas and leave Ctrl armed.
    if (cb::Sticky_Ctrl_Dispatch(KeyCode, false) == cb::ClipKey::V) cb::Paste_On_Canvas(*this);
}

}  // namespace kelvo
