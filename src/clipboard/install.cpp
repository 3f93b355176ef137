// Connects the element clipboard's handlers; the text editors' port.

#include "clipboard/clipboard.h"
#include "forms/forms.h"
#include "forms/wiring.h"

namespace kelvo::clipboard {

TextEditorPort& TextEditors() {
    static TextEditorPort port;
    return port;
}

void Install(Form1& f) {
    KELVO_ARRAY_KEYDOWN(f, Hotspot);
    KELVO_ARRAY_KEYDOWN(f, RTB);
    KELVO_ARRAY_KEYDOWN(f, Pic);
    KELVO_KEYDOWN(f, PictureGrid);
    KELVO_CLICK(f, Cut);
    KELVO_CLICK(f, Copy);
    KELVO_CLICK(f, Paste);
}

}  // namespace kelvo::clipboard
