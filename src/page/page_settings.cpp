// File > Webpage Background Colour..., Wallpaper... and No Wallpaper.

#include "canvas/procedures.h"
#include "chooser/chooser.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/line_reader.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo {

// Cancel leaves the colour as it was.
void Form1::WebpageBackgroundColour_Click() {
    CommonDialog1.CancelError = true;
    if (!CommonDialog1.ShowColor()) return;
    S().PageBackgroundColour = CommonDialog1.Color;
}

void Form1::Wallpaper_Click() {
    State& s = S();
    Form3& f3 = Forms().Form3();
    f3.setCaption(chooser::WallpaperCaption);
    f3.Command1.setCaption("Select Pic");

    if (auto lines = LineReader::Open(AppPath("DirInUse_wallpaper.txt"))) {
        std::string folder;
        if (lines->Next(folder)) s.ChooserFolderWallpaper = folder;
    }
    chooser::Point_Chooser_At(f3, s.ChooserFolderWallpaper);
    chooser::List_Picture_Files(f3);
    f3.Show();
}

void Form1::Xwallpaper_Click() {
    if (ConfirmDeletes.Checked() &&
        platform::MsgBox("Confirm wallpaper delete?", platform::vbOKCancel) == platform::vbCancel)
        return;
    S().WallpaperFileName.clear();
    EmptyFolder(AppPath("wallpaper"));
    PictureGrid.setPicture(platform::Picture());
    canvas::Draw_Grid();
    Xwallpaper.setEnabled(false);
    snapshots::Take_Snapshot(*this);
}

}  // namespace kelvo
