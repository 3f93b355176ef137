// The picture references of the working page pointed into download, and the rebuild of the
// canvas from it: header, lists, elements, layer order, the one snapshot, caption and Save.

#include "canvas/procedures.h"
#include "forms/forms.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "shared/vbfile.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::reader {

void Redirect_Picture_Paths_To_Download() {
    const std::string working = AppPath("_output.htm");
    const std::string before = AppPath("_output5.htm");
    FileCopy(working, before);
    PageLines f(before);
    std::string line, page;
    bool content = false;
    while (f.NextAny(line, content)) {
        page += content ? line : RedirectLine(line);
        page += "\r\n";
    }
    WriteFileWhole(working, page);
    Rebuild_Page_From_Output_HTM();
}

void Rebuild_Page_From_Output_HTM() {
    State& s = S();
    Read_Page_Header();
    List_Pictures_From_HTM();
    List_Texts_From_HTM();
    List_Hotspots_From_HTM();
    Rebuild_Pictures_From_List();
    Rebuild_Texts_From_List();
    Rebuild_Hotspots_From_List();
    canvas::Normalise_Layer_Order();
    s.PageLoadPending = 0;
    snapshots::Take_Snapshot();
    Form1& f = Forms().Form1();
    f.setCaption(s.LoadPagePath + " ");
    f.Save.setEnabled(true);
    f.CommandSave.setEnabled(true);
}

}  // namespace kelvo::reader
