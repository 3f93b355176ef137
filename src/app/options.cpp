// The Options menu: picture save options with the JPG options box, marquee options,
// snap-to-grid, Confirm Deletes, Picture Autosize and the Max Control Index dialog.

#include "app/shell.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"

namespace kelvo {

namespace {

const char* const kGifWarning =
    "The GIF format is limited to 256 colours. There may be a noticeable colour change from the "
    "original BMP.";
const char* const kBmpWarning =
    "The use of BMP pictures for your webpages locally on the HD is perfectly acceptable. However, "
    "you might find that the same webpages may not work satisfactorily when navigated to after "
    "upload to your site.";
const char* const kMaxIndexRefused =
    "Sorry, but the maximum index for a contol is 999. Please choose another number.";

// Checks one of the four Save BMPs As items and unchecks the other three.
void CheckOnlyFormat(Form1& f, platform::Menu& chosen) {
    for (platform::Menu* m : {&f.JPG, &f.GIF, &f.PNG, &f.BMP}) m->setChecked(m == &chosen);
}

void SetMarqueeStyle(Form1& f, platform::Menu& chosen, int fillStyle) {
    f.FakeShape.setBackColor(platform::vbBlack);
    f.FakeShape.setBorderStyle(3);
    f.FakeShape.setFillStyle(fillStyle);
    for (platform::Menu* m : {&f.DashedContour, &f.DiagonalHatch, &f.Solid}) m->setChecked(m == &chosen);
    app::Save_Marquee_Options();
}

void SetMarqueeColour(Form1& f, platform::Menu& chosen, platform::Color c) {
    f.FakeShape.setBackColor(c);
    f.FakeShape.setBorderColor(c);
    f.FakeShape.setFillColor(c);
    for (platform::Menu* m : {&f.Black, &f.White, &f.Coloured}) m->setChecked(m == &chosen);
    app::Save_Marquee_Options();
}

void ToggleSnapSwitch(Form1& f, platform::Menu& item) {
    platform::Menu* four[] = {&f.SnapToGridDraw, &f.SnapToGridMove, &f.SnapToGridResize, &f.SnapToGridPaste};
    if (!item.Checked()) {
        item.setChecked(true);
        f.SnapToGridNone.setChecked(false);
        bool all = true;
        for (platform::Menu* m : four) all = all && m->Checked();
        if (all) f.SnapToGridAll.setChecked(true);
    } else {
        item.setChecked(false);
        f.SnapToGridAll.setChecked(false);
        bool none = true;
        for (platform::Menu* m : four) none = none && !m->Checked();
        if (none) f.SnapToGridNone.setChecked(true);
    }
    app::Save_Snap_To_Grid_Options();
}

void SetAllSnapSwitches(Form1& f, bool on) {
    for (platform::Menu* m :
         {&f.SnapToGridDraw, &f.SnapToGridMove, &f.SnapToGridResize, &f.SnapToGridPaste, &f.SnapToGridAll})
        m->setChecked(on);
    f.SnapToGridNone.setChecked(!on);
    app::Save_Snap_To_Grid_Options();
}

}  // namespace

// ---- Save BMPs As and the JPG options box ---------------------------------------------------

void Form1::JPG_Click() {
    CheckOnlyFormat(*this, JPG);
    app::Save_Picture_Save_Options();
    PictureJPGOptions.setVisible(true);
    PictureJPGOptions.ZOrder(0);
}

void Form1::GIF_Click() {
    if (GIF.Checked()) return;
    CheckOnlyFormat(*this, GIF);
    PictureJPGOptions.setVisible(false);
    app::Save_Picture_Save_Options();
    platform::MsgBox(kGifWarning, platform::vbOKOnly);
}

void Form1::PNG_Click() {
    if (PNG.Checked()) return;
    CheckOnlyFormat(*this, PNG);
    PictureJPGOptions.setVisible(false);
    app::Save_Picture_Save_Options();
}

void Form1::BMP_Click() {
    if (BMP.Checked()) return;
    CheckOnlyFormat(*this, BMP);
    PictureJPGOptions.setVisible(false);
    app::Save_Picture_Save_Options();
    platform::MsgBox(kBmpWarning, platform::vbOKOnly);
}

void Form1::sliJPGQuality_Change() {
    labJPGQuality.setCaption(CStr(static_cast<long long>(sliJPGQuality.Value())));
}

void Form1::CommandSaveJPG_Click() {
    PictureJPGOptions.setVisible(false);
    S().JpegQuality = sliJPGQuality.Value();
    S().JpegProgressive = chkProgressive.Value();
    app::Save_Picture_Save_Options();
}

void Form1::CommandCancelJPGSave_Click() { PictureJPGOptions.setVisible(false); }

// ---- Marquee ------------------------------------------------------------------------------

void Form1::DashedContour_Click() { SetMarqueeStyle(*this, DashedContour, 1); }
void Form1::DiagonalHatch_Click() { SetMarqueeStyle(*this, DiagonalHatch, 5); }
void Form1::Solid_Click() { SetMarqueeStyle(*this, Solid, 0); }
void Form1::Black_Click() { SetMarqueeColour(*this, Black, platform::vbBlack); }
void Form1::White_Click() { SetMarqueeColour(*this, White, platform::vbWhite); }

void Form1::Coloured_Click() {
    CommonDialog1.CancelError = true;
    if (!CommonDialog1.ShowColor()) return;  // Cancel: outline, checks and file stay
    SetMarqueeColour(*this, Coloured, CommonDialog1.Color);
}

// ---- Snap to Grid, Confirm Deletes, Picture Autosize -----------------------------------------

void Form1::SnapToGrid_Click() {}
void Form1::SnapToGridDraw_Click() { ToggleSnapSwitch(*this, SnapToGridDraw); }
void Form1::SnapToGridMove_Click() { ToggleSnapSwitch(*this, SnapToGridMove); }
void Form1::SnapToGridResize_Click() { ToggleSnapSwitch(*this, SnapToGridResize); }
void Form1::SnapToGridPaste_Click() { ToggleSnapSwitch(*this, SnapToGridPaste); }

void Form1::SnapToGridAll_Click() {
    if (SnapToGridAll.Checked()) {
        platform::Beep();
        return;
    }
    SetAllSnapSwitches(*this, true);
}

void Form1::SnapToGridNone_Click() {
    if (SnapToGridNone.Checked()) {
        platform::Beep();
        return;
    }
    SetAllSnapSwitches(*this, false);
}

void Form1::ConfirmDeletes_Click() {
    const bool on = !ConfirmDeletes.Checked();
    ConfirmDeletes.setChecked(on);
    WriteWholeFile(AppPath("confirm_deletes.txt"), PrintLine(on ? "1" : "0"));
}

void Form1::PictureAutosize_Click() {
    const bool on = !PictureAutosize.Checked();
    PictureAutosize.setChecked(on);
    S().PictureAutosizeMarker = on ? "_a_" : "_n_";
}

// ---- Max Control Index ------------------------------------------------------------------

void Form1::MaxControlIndex_Click() {
    PictureMaxControlIndexHolder.Move(1560, 480);
    PictureMaxControlIndexHolder.setVisible(true);
    PictureMaxControlIndexHolder.ZOrder(0);
}

void Form1::CommandMaxControlIndexOK_Click() {
    const double n = Val(Trim(TextMaxControlIndex.Text()));
    if (n > 999) {
        platform::MsgBox(kMaxIndexRefused, platform::vbOKOnly);
        return;
    }
    PictureMaxControlIndexHolder.setVisible(false);
    // A whole-number variable: a fraction rounds, halves to even; a number out of its range
    // is not stored.
    if (const auto whole = TryCLng(n)) S().MaxControlIndexValue = *whole;
    WriteWholeFile(AppPath("max_control_index.txt"), PrintLine(PrintNumber(n)));
}

void Form1::CommandMaxControlIndexCancel_Click() { PictureMaxControlIndexHolder.setVisible(false); }

namespace app {

void Save_Picture_Save_Options() {
    Form1& f = Forms().Form1();
    VbWriter w;
    w.Write({f.JPG.Checked()})
        .Write({f.GIF.Checked()})
        .Write({f.PNG.Checked()})
        .Write({f.BMP.Checked()})
        .Write({static_cast<long>(f.sliJPGQuality.Value())})
        .Write({f.chkProgressive.Value()});
    w.SaveTo(AppPath("bmp_save_options.txt"));
}

void Save_Marquee_Options() {
    Form1& f = Forms().Form1();
    VbWriter w;
    for (platform::Menu* m : {&f.DashedContour, &f.DiagonalHatch, &f.Solid, &f.Black, &f.White, &f.Coloured})
        w.Write({m->Checked()});
    w.Write({static_cast<long>(static_cast<int32_t>(f.FakeShape.BorderColor()))});
    w.SaveTo(AppPath("marquee.txt"));
}

void Save_Snap_To_Grid_Options() {
    Form1& f = Forms().Form1();
    VbWriter w;
    for (platform::Menu* m : {&f.SnapToGridDraw, &f.SnapToGridMove, &f.SnapToGridResize, &f.SnapToGridPaste,
                              &f.SnapToGridAll, &f.SnapToGridNone})
        w.Print(m->Checked() ? "1" : "0");
    w.SaveTo(AppPath("snap_to_grid.txt"));
}

}  // namespace app

}  // namespace kelvo
