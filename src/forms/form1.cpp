// Form1's design settings. The handlers are connected by the subsystems that own them.

#include "forms/face_templates.h"
#include "forms/form1.h"

#include "forms/resources.h"
#include "platform/pictures/picture.h"

namespace kelvo {

// The name is set before applyDesign, so the design runs on a form that already carries its name.
Form1::Form1() {
    setName("Form1");
    applyDesign();
}

Form1::~Form1() = default;

namespace {

// Takes left, top, width and height together; controls that only need a position call the
// two-argument Move directly.
void place(pf::Control& c, float left, float top, float width, float height) {
    c.Move(left, top, width, height);
}

void hidden(pf::Control& c) { c.setVisible(false); }

}  // namespace

// Sets every design-time property once, from the constructor. The index-0 members of the element
// arrays, set at the end, serve as hidden templates.
void Form1::applyDesign() {
    setCaption(" Kelvo - Page Untitled");
    setKeyPreview(true);
    // The restored size is set first, then the window is maximised; the restored size is the one
    // it returns to.
    Move(0, 0, 15480, 11520);
    setWindowState(pf::vbMaximized);
    setBackColor(pf::vbButtonFace);

    // ---- menus: design states -----------------------------------------------------------
    New.setEnabled(false);
    // The save, export and edit menus, and CommandSave further down, all start disabled.
    SaveAs.setEnabled(false);
    Save.setEnabled(false);
    Xwallpaper.setEnabled(false);
    Export.setEnabled(false);
    Edit.setEnabled(false);
    RTBox.setEnabled(false);
    FontNameAndSize.setVisible(false);
    // The undo and redo entries, including the counter, start disabled.
    for (pf::Menu* m : {&UndoToZero, &Undo, &UndoCounter, &Redo, &RedoToMax}) m->setEnabled(false);
    // All five snap-to-grid modes start checked.
    for (pf::Menu* m :
         {&SnapToGridDraw, &SnapToGridMove, &SnapToGridResize, &SnapToGridPaste, &SnapToGridAll})
        m->setChecked(true);
    DiagonalHatch.setChecked(true);
    Black.setChecked(true);
    ConfirmDeletes.setChecked(true);
    PictureAutosize.setChecked(true);
    MaxControlIndex.setVisible(false);
    JPG.setChecked(true);
    Contents.setVisible(false);

    // ---- canvas ------------------------------------------------------------------------
    place(PictureGrid, 0, 0, 15360, 37500);
    // The canvas is 15360 x 37500 against the form's 11520 height, so most of it lies below the
    // window. VScroll1 and HScroll1 are set up further down.
    PictureGrid.setBorderStyle(0);
    PictureGrid.setBackColor(pf::vbWhite);
    ImageWallpaper(0).setVisible(false);
    hidden(Shape1);
    Shape1.setBorderStyle(3);
    // Make_Greyscale_Tint puts the rendering, the tint and the mask into these three boxes.
    // AutoSize lets each take its picture's size, and they stay hidden.
    for (pf::PictureBox* m : {&MergePicture1, &MergePicture2, &MergePicture3}) {
        hidden(*m);
        m->setBorderStyle(0);
        m->setAutoSize(true);
    }
    const std::pair<pf::Image*, const char*> icons[] = {{&ImNew, "ImNew"},
                                                        {&imOpen, "imOpen"},
                                                        {&imSave, "imSave"},
                                                        {&ImBackgroundColour, "ImBackgroundColour"},
                                                        {&ImWallpaper, "ImWallpaper"},
                                                        {&ImNoWallpaper, "ImNoWallpaper"},
                                                        {&ImHeader, "ImHeader"},
                                                        {&ImExit, "ImExit"},
                                                        {&ImCut, "ImCut"},
                                                        {&ImCopy, "ImCopy"},
                                                        {&ImPaste, "ImPaste"},
                                                        {&ImSelectAll, "ImSelectAll"},
                                                        {&ImInternetFonts, "ImInternetFonts"},
                                                        {&ImAllFonts, "ImAllFonts"},
                                                        {&ImFontSize, "ImFontSize"},
                                                        {&ImFontColour, "ImFontColour"},
                                                        {&ImAlignLeft, "ImAlignLeft"},
                                                        {&ImAlignCentre, "ImAlignCentre"},
                                                        {&ImAlignRight, "ImAlignRight"},
                                                        {&ImSnapToGrid, "ImSnapToGrid"},
                                                        {&ImMarquee, "ImMarquee"},
                                                        {&ImPaintBrush, "ImPaintBrush"},
                                                        {&ImInternetHelp, "ImInternetHelp"},
                                                        {&ImAbout, "ImAbout"},
                                                        {&ImCanvasSize, "ImCanvasSize"}};
    float x = 0;
    // Each icon is named and loaded from icons/<name>.gif. When a load fails, the image keeps no
    // picture but is still named and placed.
    for (auto& [image, name] : icons) {
        hidden(*image);
        image->setName(name);
        image->Move(x, 0, 210, 210);
        // Icons are 210 wide on a 240 step, leaving 30 between them: the 25th starts at 5760.
        x += 240;
        if (auto pic = LoadShippedPicture(std::string("icons/") + name + ".gif")) image->setPicture(*pic);
    }

    VScroll1.Move(15105, 15, 255, 10710);
    // The range runs from -1 to 1814 and starts at its minimum. Small and large change are both
    // 120, so an arrow click and a page step move by the same amount.
    VScroll1.setMin(-1);
    VScroll1.setMax(1814);
    VScroll1.setValue(-1);
    VScroll1.setSmallChange(120);
    VScroll1.setLargeChange(120);
    hidden(VScroll1);
    HScroll1.Move(1215, 10470, 13890, 255);
    HScroll1.setSmallChange(120);
    HScroll1.setLargeChange(120);
    hidden(HScroll1);
    // 15105 is VScroll1's left and 10470 is HScroll1's top, so this 375 square covers the corner
    // where the two bars meet.
    place(PictureLittleCover, 15105, 10470, 375, 375);
    PictureLittleCover.setBorderStyle(0);
    hidden(PictureLittleCover);
    // The holder spans 0 to 1215, the exact width left of HScroll1, which starts at 1215.
    place(PictureMouseLocHolder, 0, 10470, 1215, 255);
    PictureMouseLocHolder.setBorderStyle(0);
    place(LabelMouseLoc, 0, 0, 1215, 255);
    LabelMouseLoc.setAlignment(2);
    // The hidden pair has the same place and size as the real location holder and label.
    place(PictureMouseLocFakeHolder, 0, 10470, 1215, 255);
    PictureMouseLocFakeHolder.setBorderStyle(0);
    hidden(PictureMouseLocFakeHolder);
    place(LabelMouseLocFake, 0, 0, 1215, 255);
    LabelMouseLocFake.setAlignment(2);

    // ---- overlay -------------------------------------------------------------------------
    PictureFake.setBorderStyle(0);
    // The overlay matches the canvas width and stops at HScroll1's top, 10470.
    place(PictureFake, 0, 0, 15360, 10470);
    hidden(PictureFake);
    place(FakeShape, 240, -1680, 735, 735);
    FakeShape.setBackStyle(0);
    FakeShape.setBorderStyle(6);
    FakeShape.setFillStyle(7);
    FakeShape.setBorderColor(pf::vbBlack);
    FakeShape.setFillColor(pf::vbBlack);
    // The casts give the initializer list one element type across four different control classes.
    for (pf::Control* c :
         {static_cast<pf::Control*>(&FakeRTB), static_cast<pf::Control*>(&FakePic),
          static_cast<pf::Control*>(&FakeHotspot), static_cast<pf::Control*>(&FakeUniformText)}) {
        c->Move(0, 0, 15, 15);
        hidden(*c);
    }
    FakeHotspot.setBorderStyle(0);
    FakeHotspot.setBackColor(0xFF);
    // This is the same back colour that UniformText(0) gets below, so the two should be changed
    // together.
    FakeUniformText.setBackColor(0xC0FFFF);
    for (pf::PictureBox* p :
         {&PictureWindowCapture, &PictureTemp, &PictureCrosshatch, &PictureCrosshatchCutout}) {
        hidden(*p);
        p->setBorderStyle(0);
    }
    PictureWindowCapture.setBackColor(pf::vbWhite);
    // This runs after the loop gave every box border 0, so PictureTemp alone ends with border 1.
    PictureTemp.setBorderStyle(1);
    PictureCrosshatch.setAutoSize(true);
    PictureCrosshatchCutout.setAutoRedraw(true);

    // ---- control panel ---------------------------------------------------------------------
    place(ControlPanel, 7000, 3120, 4650, 2100);
    ControlPanel.setDragMode(pf::vbAutomatic);
    ControlPanel.setMousePointer(pf::vbSizeAll);
    ControlPanel.setBackColor(0xC0FFC0);
    struct Tool {
        pf::Label* label;
        const char* caption;
        const char* icon;
    };
    const Tool tools[] = {{&LabelRTB, "Text", "icons/ToolText.gif"},
                          {&LabelPic, "Picture", "icons/ToolPicture.gif"},
                          {&LabelHotspot, "Hotspot", "icons/ToolHotspot.gif"},
                          {&LabelLab, "Label", "icons/ToolLabel.gif"}};
    // The tools start at 240 and step 1080 with width 975: 240, 1320, 2400, 3480. The last one
    // ends at 4455, inside the panel's 4650.
    float toolLeft = 240;
    for (const auto& [tool, caption, icon] : tools) {
        place(*tool, toolLeft, 240, 975, 735);
        tool->setCaption(caption);
        // A missing icon leaves the tool label with its caption only.
        if (auto pic = LoadShippedPicture(icon)) tool->setPicture(*pic);
        tool->setAlignment(2);
        tool->setBackColor(pf::vbWhite);
        tool->setMousePointer(pf::vbCustom);
        toolLeft += 1080;
    }
    LabelRTB.setToolTipText(" Text Box ");
    LabelPic.setToolTipText(" Picture ");
    LabelHotspot.setToolTipText(" Hotspot ");
    LabelLab.setToolTipText(" Label ");
    place(CommandSave, 240, 1200, 1335, 615);
    CommandSave.setCaption("Save");
    CommandSave.setEnabled(false);
    CommandSave.setMousePointer(pf::vbCustom);
    place(CommandNormaliseLayerOrder, 1800, 1200, 2610, 615);
    CommandNormaliseLayerOrder.setCaption("Normalise Layer Order");
    CommandNormaliseLayerOrder.setMousePointer(pf::vbCustom);

    // ---- hotspot link dialog -------------------------------------------------------------
    place(PictureHotspotCallSelectorHolder, 240, 240, 6375, 3255);
    PictureHotspotCallSelectorHolder.setBorderStyle(0);
    PictureHotspotCallSelectorHolder.setBackColor(pf::vbWhite);
    PictureHotspotCallSelectorHolder.setMousePointer(pf::vbSizeAll);
    PictureHotspotCallSelectorHolder.setDragMode(pf::vbAutomatic);
    hidden(PictureHotspotCallSelectorHolder);
    LabelHotspotCallBoxTitle.Move(2475, 360);
    LabelHotspotCallBoxTitle.setCaption("HOTSPOT CALL");
    LabelHotspotCallBoxTitle.setFontBold(true);
    LabelHotspotCallBoxTitle.setAlignment(2);
    LabelHotspotCallBoxTitle.setBackStyle(0);
    LabelHotspotCallBoxTitle.setAutoSize(true);
    Label7.Move(720, 480);
    Label7.setCaption("Link:");
    Label7.setBackStyle(0);
    Label7.setAutoSize(true);
    place(TextHotspotLink, 720, 720, 4935, 375);
    TextHotspotLink.setMousePointer(pf::vbIbeam);
    place(PictureHotspotOptionsHolder, 720, 1200, 2775, 1575);
    PictureHotspotOptionsHolder.setBorderStyle(0);
    PictureHotspotOptionsHolder.setBackColor(pf::vbWhite);
    const std::pair<pf::OptionButton*, const char*> kinds[] = {
        {&OptionCallWebPageSameBrowser, "Call Webpage in Same Browser"},
        {&OptionCallWebPageDifferentBrowser, "Call Webpage in Different Browser"},
        {&OptionSendEmail, "Send E-mail"},
        {&OptionPopup, "Call Popup Window"}};
    // The options sit at 0, 360, 720 and 1080; the last ends at 1335, inside the holder's 1575
    // height.
    float kindTop = 0;
    for (auto& [option, caption] : kinds) {
        place(*option, 0, kindTop, 2775, 255);
        option->setCaption(caption);
        option->setBackColor(pf::vbWhite);
        kindTop += 360;
    }
    // The same-browser option starts selected.
    OptionCallWebPageSameBrowser.setValue(true);
    place(CommandHotspotCallCancel, 3720, 2400, 855, 375);
    CommandHotspotCallCancel.setCaption("Cancel");
    place(CommandHotspotCallOK, 4800, 2400, 855, 375);
    CommandHotspotCallOK.setCaption("OK");
    place(PicturePopupOptionsHolder, 0, 3240, 6375, 2895);
    PicturePopupOptionsHolder.setBorderStyle(0);
    PicturePopupOptionsHolder.setBackColor(pf::RGB(192, 255, 192));
    LabelPopupOptions.Move(2400, 120);
    LabelPopupOptions.setCaption("OPTIONS");
    LabelPopupOptions.setFontBold(true);
    LabelPopupOptions.setAutoSize(true);
    LabelPopupOptions.setBackStyle(0);
    LabelPopupLocation.Move(2160, 1680);
    LabelPopupLocation.setCaption("LOCATION AND SIZE");
    LabelPopupLocation.setFontBold(true);
    LabelPopupLocation.setAutoSize(true);
    LabelPopupLocation.setBackStyle(0);
    const struct {
        pf::CheckBox* box;
        const char* caption;
        float left, top;
    } checks[] = {{&CheckToolbar, "toolbar", 360, 480},          {&CheckLocation, "location", 1800, 480},
                  {&CheckDirectories, "directories", 3120, 480}, {&CheckStatus, "status", 4800, 480},
                  {&CheckMenuBar, "menubar", 360, 1080},         {&CheckScrollBars, "scrollbars", 1800, 1080},
                  {&CheckResizable, "resizable", 3120, 1080}};
    // The checks form two rows, at top 480 and 1080, in columns 360, 1800, 3120 and 4800.
    for (const auto& c : checks) {
        place(*c.box, c.left, c.top, 1215, 255);
        c.box->setCaption(c.caption);
        c.box->setBackColor(pf::RGB(192, 255, 192));
    }
    const struct {
        pf::Label* label;
        const char* caption;
        float left;
        pf::TextBox* box;
        const char* text;
        float boxLeft;
        pf::Label* pixels;
    } fields[] = {{&LabelPopupLeft, "Left", 120, &TextPopupLeft, "0", 600, &LabelPixels1},
                  {&LabelPopupTop, "Top", 1440, &TextPopupTop, "0", 2040, &LabelPixels2},
                  {&LabelPopupWidth, "Width", 3240, &TextPopupWidth, "300", 3840, &LabelPixels3},
                  {&LabelPopupHeight, "Height", 4560, &TextPopupHeight, "300", 5400, &LabelPixels4}};
    // Each field is a caption label, a text box with its default, and a "pixels" label. That label
    // sits at 2445, which is 2160 + 285, the box's bottom edge. The defaults are 0, 0, 300 and
    // 300.
    for (const auto& f : fields) {
        f.label->Move(f.left, 2160, 495, 255);
        f.label->setCaption(f.caption);
        f.label->setBackStyle(0);
        place(*f.box, f.boxLeft, 2160, 615, 285);
        f.box->setText(f.text);
        f.box->setMousePointer(pf::vbIbeam);
        place(*f.pixels, f.boxLeft, 2445, 615, 255);
        f.pixels->setCaption("pixels");
        f.pixels->setAlignment(2);
        f.pixels->setForeColor(pf::RGB(0, 192, 0));
        f.pixels->setBackStyle(0);
    }

    // ---- font tray ---------------------------------------------------------------------------
    place(PictureFontChooserTray, 4440, 3600, 6375, 3255);
    PictureFontChooserTray.setMousePointer(pf::vbSizeAll);
    PictureFontChooserTray.setDragMode(pf::vbAutomatic);
    PictureFontChooserTray.setBackColor(0xC0FFC0);
    hidden(PictureFontChooserTray);
    place(ListFontsInternet, 720, 720, 2055, 780);
    place(ListFontsWindows, 3000, 720, 2775, 1500);
    // ListFontsAll overlaps the other lists and starts hidden.
    place(ListFontsAll, 1560, 720, 2175, 450);
    hidden(ListFontsAll);
    // All three font lists keep their entries sorted.
    for (pf::ListBox* l : {&ListFontsInternet, &ListFontsWindows, &ListFontsAll}) l->setSorted(true);
    for (pf::ListBox* l : {&ListFontsInternet, &ListFontsWindows}) {
        l->setFontSize(9.75f);
        l->setFontBold(true);
        l->setMousePointer(pf::vbCustom);
    }
    place(LabelFontSample, 720, 1680, 2055, 615);
    LabelFontSample.setAlignment(2);
    LabelFontSample.setBackStyle(0);
    LabelFontSample.setFontSize(24);
    const struct {
        pf::CommandButton* button;
        const char* caption;
        float left, width;
    } fontButtons[] = {{&CommandFontChoose, "Choose", 720, 1095},
                       {&CommandFontExit, "Exit", 1920, 1095},
                       {&CommandFontChooseAndExit, "Choose and Exit", 3600, 2175}};
    // The buttons share top 2520 and height 375, at left 720, 1920 and 3600.
    for (const auto& b : fontButtons) {
        place(*b.button, b.left, 2520, b.width, 375);
        b.button->setCaption(b.caption);
        b.button->setFontSize(9.75f);
        b.button->setFontBold(true);
        b.button->setMousePointer(pf::vbCustom);
    }

    // ---- header panel ------------------------------------------------------------------
    place(PictureHeaderInfo, 240, 240, 6375, 6735);
    PictureHeaderInfo.setBackColor(0xC0FFC0);
    hidden(PictureHeaderInfo);
    place(Label17, 240, 240, 5895, 255);
    Label17.setCaption("HEADER INFO");
    Label17.setAlignment(2);
    Label18.Move(240, 600, 1935, 255);
    Label18.setCaption("Page Title:");
    place(TextPageTitle, 240, 840, 5655, 285);
    Label19.Move(240, 1440, 1935, 255);
    Label19.setCaption("Page Description:");
    place(TextPageDescription, 240, 1680, 5655, 1095);
    Label20.Move(240, 3000, 1935, 255);
    Label20.setCaption("Keywords:");
    place(TextKeywords, 240, 3240, 5655, 1095);
    place(Label21, 240, 4440, 5655, 255);
    Label21.setCaption("Type in the keywords separated by commas");
    Label21.setAlignment(2);
    // All five header labels are made transparent over the panel's colour.
    for (pf::Label* l : {&Label17, &Label18, &Label19, &Label20, &Label21}) l->setBackStyle(0);
    place(CheckPageScrollbar, 240, 5160, 2055, 375);
    CheckPageScrollbar.setCaption("Page Scrollbar (IE only)");
    // The page scrollbar check starts at value 1.
    CheckPageScrollbar.setValue(1);
    CheckPageScrollbar.setBackColor(0xC0FFC0);
    place(CommandHeaderInfoCancel, 2640, 6000, 975, 375);
    CommandHeaderInfoCancel.setCaption("Cancel");
    place(CommandHeaderInfoOK, 4320, 6000, 1095, 375);
    CommandHeaderInfoOK.setCaption("OK");

    // ---- JPG options box ------------------------------------------------------------------
    place(PictureJPGOptions, 6600, 1560, 1575, 5415);
    PictureJPGOptions.setBackColor(0xC0FFC0);
    hidden(PictureJPGOptions);
    place(LabelJPGQualityTitle, 120, 120, 1335, 255);
    LabelJPGQualityTitle.setCaption("JPG Quality");
    LabelJPGQualityTitle.setFontBold(true);
    LabelJPGQualityTitle.setAlignment(2);
    LabelJPGQualityTitle.setBackStyle(0);
    place(labJPGQuality, 720, 480, 240, 195);
    labJPGQuality.setFontBold(true);
    labJPGQuality.setAlignment(2);
    labJPGQuality.setBackStyle(0);
    // The caption "50" matches the slider's starting value below; a new default needs both
    // changed.
    labJPGQuality.setCaption("50");
    labJPGQuality.setAutoSize(true);
    place(sliJPGQuality, 630, 720, 375, 3495);
    sliJPGQuality.setMin(0);
    sliJPGQuality.setMax(100);
    sliJPGQuality.setValue(50);
    place(chkProgressive, 120, 4320, 1185, 195);
    chkProgressive.setCaption("Progressive");
    chkProgressive.setAlignment(1);
    chkProgressive.setBackColor(0xC0FFC0);
    place(CommandSaveJPG, 600, 4800, 495, 255);
    CommandSaveJPG.setCaption("OK");
    // CommandCancelJPGSave is placed and then hidden.
    place(CommandCancelJPGSave, 0, 3840, 615, 255);
    CommandCancelJPGSave.setCaption("Cancel");
    hidden(CommandCancelJPGSave);

    // ---- Max Control Index dialog ------------------------------------------------------------
    place(PictureMaxControlIndexHolder, 1560, 11160, 3255, 2415);
    PictureMaxControlIndexHolder.setBackColor(0xFFC0C0);
    hidden(PictureMaxControlIndexHolder);
    place(TextMaxControlIndex, 1200, 960, 975, 375);
    // "100" is the starting text of the dialog that belongs to the MaxControlIndex menu, which is
    // hidden above.
    TextMaxControlIndex.setText("100");
    TextMaxControlIndex.setFontSize(12);
    TextMaxControlIndex.setFontBold(true);
    place(CommandMaxControlIndexCancel, 1200, 1800, 735, 375);
    CommandMaxControlIndexCancel.setCaption("Cancel");
    place(CommandMaxControlIndexOK, 2160, 1800, 735, 375);
    CommandMaxControlIndexOK.setCaption("OK");

    // ---- About picture ---------------------------------------------------------------------
    PictureAbout.setBorderStyle(0);
    PictureAbout.setAutoSize(true);
    PictureAbout.Move(6960, 6960, 4800, 3000);
    PictureAbout.setMousePointer(pf::vbCustom);
    // When about.gif does not load, PictureAbout stays empty but keeps its size and pointer.
    if (auto about = LoadShippedPicture("about.gif")) PictureAbout.setPicture(*about);
    hidden(PictureAbout);
    // The help address comes from HelpWebAddress, and the label starts hidden.
    LabelHelpURL.setCaption(std::string(HelpWebAddress));
    hidden(LabelHelpURL);
    place(LabelVersion, 2040, 2040, 735, 255);
    LabelVersion.setCaption("# 1.302");
    LabelVersion.setBackStyle(0);

    // ---- hidden listers --------------------------------------------------------------------
    hidden(Dir1);
    hidden(File1);
    hidden(FileMHTTemp);

    // ---- element templates -------------------------------------------------------------------
    RTB(0).setVisible(false);
    // Visible is set before the bag is loaded, and neither template bag writes a Visible key, so
    // both templates stay hidden.
    RTB(0).LoadFromBag(TextFaceTemplateBag());
    Hotspot(0).setVisible(false);
    Hotspot(0).LoadFromBag(HotspotFaceTemplateBag());
    Pic(0).setVisible(false);
    Pic(0).setBorderStyle(0);
    Pic(0).setAutoRedraw(true);
    Pic(0).setAutoSize(true);
    // Shown as the page shows it: the picture repeated over a box larger than itself.
    Pic(0).setTilePicture(true);
    Pic(0).setMousePointer(pf::vbCustom);
    UniformText(0).setVisible(false);
    UniformText(0).setMultiLine(true);
    UniformText(0).setBackColor(0xC0FFFF);
    UniformText(0).setToolTipText(" Use ALT with right mouse click");
    UniformText(0).setText("");
    RTBReal(0).setVisible(false);
    // 855 x 735 matches the extent that CommonKeys writes into the face templates.
    RTBReal(0).Move(0, 0, 855, 735);
    // Above the canvas's top edge, out of sight until a rendering or the preview moves it.
    WebBrowser1.Move(1680, -3000, 1125, 765);
}

// A missing face gives Missing, and a visible face gives Shown whatever its editor is doing. Under
// a hidden face, a missing editor gives Missing, a visible one Editing and a hidden one
// EditorHidden.
Form1::TextElementState Form1::Text_Element_State(int i) const {
    const SurfaceFace* face = RTB.at(i);
    if (!face) return TextElementState::Missing;
    if (face->Visible()) return TextElementState::Shown;
    const pf::RichTextBox* editor = RTBReal.at(i);
    if (!editor) return TextElementState::Missing;
    return editor->Visible() ? TextElementState::Editing : TextElementState::EditorHidden;
}

// Only Shown and Editing count, so a hidden face whose editor is hidden or missing does not exist
// here.
bool Form1::Text_Element_Exists(int i) const {
    const TextElementState state = Text_Element_State(i);
    return state == TextElementState::Shown || state == TextElementState::Editing;
}

// The search starts at 1, skipping the template at 0. A non-positive index or one past count ends
// it: with hidden faces at 2 and 5 and count 4, only 2 is checked.
bool Form1::Text_Being_Edited(int count) const {
    // Only a hidden face can be edited.
    for (int i = RTB.NextHidden(1); i > 0 && i <= count; i = RTB.NextHidden(i + 1))
        if (Text_Element_State(i) == TextElementState::Editing) return true;
    // Reached when no hidden face up to count has a visible editor, including when there are none
    // at all.
    return false;
}

}  // namespace kelvo
