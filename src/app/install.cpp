// The shell connects the handlers it owns.

#include "app/shell.h"

#include "forms/forms.h"
#include "forms/wiring.h"
#include "shared/state.h"

namespace kelvo::app {

void Install(Form1& f) {
    KELVO_ON(f, Load, Form_Load);
    KELVO_ON(f, Activate, Form_Activate);
    KELVO_ON(f, Resize, Form_Resize);
    KELVO_ON(f, GotFocus, Form_GotFocus);

    KELVO_CLICK(f, New);
    KELVO_CLICK(f, LoadWebpage);
    KELVO_CLICK(f, Exit);
    KELVO_CLICK(f, SnapToGrid);
    KELVO_CLICK(f, SnapToGridDraw);
    KELVO_CLICK(f, SnapToGridMove);
    KELVO_CLICK(f, SnapToGridResize);
    KELVO_CLICK(f, SnapToGridPaste);
    KELVO_CLICK(f, SnapToGridAll);
    KELVO_CLICK(f, SnapToGridNone);
    KELVO_CLICK(f, DashedContour);
    KELVO_CLICK(f, DiagonalHatch);
    KELVO_CLICK(f, Solid);
    KELVO_CLICK(f, Black);
    KELVO_CLICK(f, White);
    KELVO_CLICK(f, Coloured);
    KELVO_CLICK(f, ConfirmDeletes);
    KELVO_CLICK(f, PictureAutosize);
    KELVO_CLICK(f, MaxControlIndex);
    KELVO_CLICK(f, JPG);
    KELVO_CLICK(f, GIF);
    KELVO_CLICK(f, PNG);
    KELVO_CLICK(f, BMP);
    KELVO_CLICK(f, Internet);
    KELVO_CLICK(f, Contents);
    KELVO_CLICK(f, About);
    KELVO_CLICK(f, LabelVersion);
    KELVO_CLICK(f, CommandSaveJPG);
    KELVO_CLICK(f, CommandCancelJPGSave);
    KELVO_CLICK(f, CommandMaxControlIndexOK);
    KELVO_CLICK(f, CommandMaxControlIndexCancel);
    KELVO_CLICK(f, CommandSave);
    KELVO_CLICK(f, CommandNormaliseLayerOrder);
    KELVO_MOUSE(f, PictureAbout, MouseDown);
    KELVO_CHANGE(f, sliJPGQuality);

    // The floating panels: every control they cover relays a drop to the panel being dragged.
    KELVO_DRAG(f, ControlPanel);
    KELVO_DRAG(f, LabelRTB);
    KELVO_DRAG(f, LabelPic);
    KELVO_DRAG(f, LabelHotspot);
    KELVO_DRAG(f, LabelLab);
    KELVO_DRAG(f, CommandSave);
    KELVO_DRAG(f, CommandNormaliseLayerOrder);
    KELVO_DRAG(f, PictureHotspotCallSelectorHolder);
    KELVO_DRAG(f, LabelHotspotCallBoxTitle);
    KELVO_DRAG(f, Label7);
    KELVO_DRAG(f, TextHotspotLink);
    KELVO_DRAG(f, CommandHotspotCallOK);
    KELVO_DRAG(f, CommandHotspotCallCancel);
    KELVO_DRAG(f, PictureHotspotOptionsHolder);
    KELVO_DRAG(f, OptionCallWebPageSameBrowser);
    KELVO_DRAG(f, OptionCallWebPageDifferentBrowser);
    KELVO_DRAG(f, OptionSendEmail);
    KELVO_DRAG(f, OptionPopup);
    KELVO_DRAG(f, PictureFontChooserTray);
    KELVO_DRAG(f, ListFontsInternet);
    KELVO_DRAG(f, ListFontsWindows);
    KELVO_DRAG(f, LabelFontSample);
    KELVO_DRAG(f, CommandFontChoose);
    KELVO_DRAG(f, CommandFontExit);
    KELVO_DRAG(f, CommandFontChooseAndExit);
    KELVO_DRAG(f, PictureGrid);
    KELVO_ARRAY_DRAG(f, RTB);
    KELVO_ARRAY_DRAG(f, Pic);
    KELVO_ARRAY_DRAG(f, Hotspot);
    KELVO_ARRAY_DRAG(f, UniformText);
}

// A panel drag released where no relay runs (another control, or outside the window, which the
// form itself receives) ends the drag: the next one records a fresh grab point.
void Install_Drag_Endings(Form1& f) {
    auto endDrag = [](platform::Control&, float, float) { S().PanelDragGrabbed = 0; };
    platform::Control* others[] = {&f,
                                   &f.VScroll1,
                                   &f.HScroll1,
                                   &f.PictureLittleCover,
                                   &f.PictureMouseLocHolder,
                                   &f.LabelMouseLoc,
                                   &f.PictureMouseLocFakeHolder,
                                   &f.LabelMouseLocFake,
                                   &f.PictureFake,
                                   &f.FakeRTB,
                                   &f.FakePic,
                                   &f.FakeHotspot,
                                   &f.FakeUniformText,
                                   &f.PicturePopupOptionsHolder,
                                   &f.LabelPopupOptions,
                                   &f.LabelPopupLocation,
                                   &f.CheckToolbar,
                                   &f.CheckLocation,
                                   &f.CheckDirectories,
                                   &f.CheckStatus,
                                   &f.CheckMenuBar,
                                   &f.CheckScrollBars,
                                   &f.CheckResizable,
                                   &f.LabelPopupLeft,
                                   &f.LabelPopupTop,
                                   &f.LabelPopupWidth,
                                   &f.LabelPopupHeight,
                                   &f.TextPopupLeft,
                                   &f.TextPopupTop,
                                   &f.TextPopupWidth,
                                   &f.TextPopupHeight,
                                   &f.LabelPixels1,
                                   &f.LabelPixels2,
                                   &f.LabelPixels3,
                                   &f.LabelPixels4,
                                   &f.PictureHeaderInfo,
                                   &f.Label17,
                                   &f.Label18,
                                   &f.TextPageTitle,
                                   &f.Label19,
                                   &f.TextPageDescription,
                                   &f.Label20,
                                   &f.TextKeywords,
                                   &f.Label21,
                                   &f.CheckPageScrollbar,
                                   &f.CommandHeaderInfoCancel,
                                   &f.CommandHeaderInfoOK,
                                   &f.PictureJPGOptions,
                                   &f.LabelJPGQualityTitle,
                                   &f.labJPGQuality,
                                   &f.sliJPGQuality,
                                   &f.chkProgressive,
                                   &f.CommandSaveJPG,
                                   &f.CommandCancelJPGSave,
                                   &f.PictureMaxControlIndexHolder,
                                   &f.TextMaxControlIndex,
                                   &f.CommandMaxControlIndexCancel,
                                   &f.CommandMaxControlIndexOK,
                                   &f.PictureAbout,
                                   &f.LabelVersion,
                                   &f.MergePicture1,
                                   &f.MergePicture2,
                                   &f.MergePicture3};
    for (platform::Control* c : others)
        if (!c->DragDrop) c->DragDrop = endDrag;
    f.ImageWallpaper.DragDrop = [](int, platform::Control&, float, float) { S().PanelDragGrabbed = 0; };
}

}  // namespace kelvo::app
