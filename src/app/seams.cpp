// Weak stand-ins for the module procedures of other subsystems that the shell calls; each
// owner's definition replaces them at link time.

#include "app/seams.h"

#include "app/forms.h"
#include "shared/state.h"

#define KELVO_PENDING __attribute__((weak))

namespace kelvo::snapshots {
KELVO_PENDING void Disable_Undo_Menus() {
    Form1& f = Forms().Form1();
    for (platform::Menu* m : {&f.UndoToZero, &f.Undo, &f.UndoCounter, &f.Redo, &f.RedoToMax})
        m->setEnabled(false);
}
}  // namespace kelvo::snapshots

namespace kelvo::canvas {
KELVO_PENDING void Layout_Scroll_Bars() {}
KELVO_PENDING void Draw_Grid() {}
KELVO_PENDING void Normalise_Layer_Order() {}
}  // namespace kelvo::canvas

namespace kelvo::output {
KELVO_PENDING void Save_Header_Info() {}
KELVO_PENDING void Load_Background_Wallpaper() {}
}  // namespace kelvo::output

namespace kelvo::reader {
KELVO_PENDING void Load_Webpage() {}
KELVO_PENDING void Set_Save_Defaults_From_Loaded_Page() {}
}  // namespace kelvo::reader
