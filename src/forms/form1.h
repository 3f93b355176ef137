/*
 * Declares the main window as one class whose members are its menus and controls, each built with
 * the address of its parent (the form itself, a menu or a container picture), followed by the
 * event handlers and three text-element queries. C++ builds members in declaration order and
 * destroys them in reverse. Every parent here is declared above its children, so each child's
 * constructor gets a parent that is already built, and each child is destroyed before its parent.
 * Mouse handlers take Button, Shift, X and Y. Handlers of element arrays put the element Index
 * first. Key handlers take KeyCode and Shift by reference. Two local macros stamp out the drag
 * handlers for the floating panels, their contents and the canvas.
 */
#pragma once
// Form1, the main window: every control and menu declared in one place, as a form designer
// file would, grouped by area, with its design settings (form1.cpp) and no behaviour.
//
// Handlers are public members with VB-shaped arguments, because the program calls them from
// code with made-up arguments. Each subsystem defines the handlers it owns in its own folder
// (src/app/options.cpp defines Form1::JPG_Click) and connects them to their events in its
// Install call; tests/program/installations_test.cpp checks that every handler declared here
// is connected.

#include <cstdint>
#include <string>

#include "forms/surface_face.h"
#include "platform/core/control_array.h"
#include "platform/core/form.h"
#include "platform/core/interaction.h"
#include "platform/core/menu.h"
#include "platform/engine/webbrowser.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/richtextbox.h"

namespace kelvo {

namespace pf = kelvo::platform;

class Form1 : public pf::Form {
public:
    // Takes no arguments. Every menu and control member is built, in declaration order, before the
    // body runs, so the body can already use any of them.
    Form1();
    // Overrides the virtual destructor of pf::Form, so deleting the window through a Form pointer
    // still runs it. The members are destroyed after the body, last declared first: the browser
    // and element arrays go before the canvas, and the menus go after all the controls.
    ~Form1() override;

    // =====================================================================================
    // Menus, in menu-bar order
    // =====================================================================================
    pf::Menu File{this, "&File"};
    // Each item takes its parent's address, so File must be declared above its items. A submenu
    // moved above its parent would be handed a menu that is not yet built. Items captioned "-" are
    // the Division entries, and none of them has a handler below.
    pf::Menu New{&File, "New"};
    pf::Menu LoadWebpage{&File, "Load Webpage..."};
    pf::Menu Division1{&File, "-"};
    pf::Menu SaveAs{&File, "Save Webpage as HTM..."};
    pf::Menu Save{&File, "Save"};
    pf::Menu Division2{&File, "-"};
    pf::Menu WebpageBackgroundColour{&File, "Webpage Background Colour..."};
    pf::Menu Division3{&File, "-"};
    pf::Menu Wallpaper{&File, "Wallpaper..."};
    pf::Menu Xwallpaper{&File, "No Wallpaper"};
    pf::Menu Division4{&File, "-"};
    pf::Menu Header{&File, "Header..."};
    pf::Menu Division5{&File, "-"};
    pf::Menu Export{&File, "Export as MHT..."};
    pf::Menu Division6{&File, "-"};
    pf::Menu Division7{&File, "-"};
    pf::Menu Exit{&File, "Exit"};

    // The object is named Edit while its caption reads RTEdit. Its items are handled by Cut_Click,
    // Copy_Click, Paste_Click and SelectAll_Click.
    pf::Menu Edit{this, "RTEdit"};
    pf::Menu Cut{&Edit, "Cut"};
    pf::Menu Copy{&Edit, "Copy"};
    pf::Menu DivisionE1{&Edit, "-"};
    pf::Menu Paste{&Edit, "Paste"};
    pf::Menu DivisionE2{&Edit, "-"};
    pf::Menu SelectAll{&Edit, "Select All"};

    // The Text menu's object is named RTBox. It is separate from the RTB element array declared
    // further down.
    pf::Menu RTBox{this, "Text"};
    pf::Menu FontNameAndSize{&RTBox, "Font Name and Size..."};
    // InternetFonts has no Click handler of its own; only its five font items do. The same holds
    // for FontSize further down. FontName carries the caption All Fonts... and is handled by
    // FontName_Click.
    pf::Menu InternetFonts{&RTBox, "Internet Fonts"};
    pf::Menu FontArial{&InternetFonts, "Arial"};
    pf::Menu FontCourierNew{&InternetFonts, "Courier New"};
    pf::Menu FontGeorgia{&InternetFonts, "Georgia"};
    pf::Menu FontTimesNewRoman{&InternetFonts, "Times New Roman"};
    pf::Menu FontVerdana{&InternetFonts, "Verdana"};
    pf::Menu FontName{&RTBox, "All Fonts..."};
    pf::Menu DivisionT1{&RTBox, "-"};
    pf::Menu FontSize{&RTBox, "Font Size"};
    // The seven size items have captions 1 to 7. Each has its own handler, FontSizeOne_Click to
    // FontSizeSeven_Click, rather than sharing one indexed handler.
    pf::Menu FontSizeOne{&FontSize, "1"};
    pf::Menu FontSizeTwo{&FontSize, "2"};
    pf::Menu FontSizeThree{&FontSize, "3"};
    pf::Menu FontSizeFour{&FontSize, "4"};
    pf::Menu FontSizeFive{&FontSize, "5"};
    pf::Menu FontSizeSix{&FontSize, "6"};
    pf::Menu FontSizeSeven{&FontSize, "7"};
    pf::Menu DivisionT2{&RTBox, "-"};
    pf::Menu FontColour{&RTBox, "Font Colour..."};
    pf::Menu DivisionT3{&RTBox, "-"};
    pf::Menu Bold{&RTBox, "Bold"};
    pf::Menu Italic{&RTBox, "Italic"};
    pf::Menu Underline{&RTBox, "Underline"};
    pf::Menu Strikethrough{&RTBox, "Strikethrough"};
    pf::Menu DivisionT4{&RTBox, "-"};
    pf::Menu BackgroundColour{&RTBox, "Editing Box Background Colour..."};
    pf::Menu DivisionT5{&RTBox, "-"};
    pf::Menu AlignLeft{&RTBox, "Align Left"};
    pf::Menu AlignCentre{&RTBox, "Align Centre"};
    pf::Menu AlignRight{&RTBox, "Align Right"};

    // These five items take this as parent, so they sit directly on the menu bar rather than in a
    // drop-down. UndoCounter starts with the caption 0 and, alone among the five, has no Click
    // handler declared.
    pf::Menu UndoToZero{this, "<<"};
    pf::Menu Undo{this, "< Undo"};
    pf::Menu UndoCounter{this, "0"};
    pf::Menu Redo{this, "Re-Do >"};
    pf::Menu RedoToMax{this, ">>"};

    pf::Menu Preview{this, "Preview"};

    pf::Menu Options{this, "Options"};
    // SnapToGrid is both a submenu and a clicked item. SnapToGrid_Click is declared alongside the
    // handlers of its Draw, Move, Re-Size, Paste, All and None items.
    pf::Menu SnapToGrid{&Options, "Snap to Grid"};
    pf::Menu SnapToGridDraw{&SnapToGrid, "Draw"};
    pf::Menu SnapToGridMove{&SnapToGrid, "Move"};
    pf::Menu SnapToGridResize{&SnapToGrid, "Re-Size"};
    pf::Menu SnapToGridPaste{&SnapToGrid, "Paste"};
    pf::Menu DivisionS1{&SnapToGrid, "-"};
    pf::Menu SnapToGridAll{&SnapToGrid, "      All"};
    pf::Menu DivisionS2{&SnapToGrid, "-"};
    pf::Menu SnapToGridNone{&SnapToGrid, "      None"};
    pf::Menu DivisionO1{&Options, "-"};
    // Marquee holds three style items and three colour items, split by DivisionM1. Marquee itself
    // has no handler; each of its six items does.
    pf::Menu Marquee{&Options, "Marquee"};
    pf::Menu DashedContour{&Marquee, "Dashed Contour"};
    pf::Menu DiagonalHatch{&Marquee, "Diagonal Hatch"};
    pf::Menu Solid{&Marquee, "Solid"};
    pf::Menu DivisionM1{&Marquee, "-"};
    pf::Menu Black{&Marquee, "Black"};
    pf::Menu White{&Marquee, "White"};
    pf::Menu Coloured{&Marquee, "Coloured..."};
    pf::Menu DivisionO2{&Options, "-"};
    pf::Menu ConfirmDeletes{&Options, "Confirm Deletes"};
    pf::Menu DivisionO3{&Options, "-"};
    pf::Menu PictureAutosize{&Options, "Picture Autosize"};
    pf::Menu MaxControlIndex{&Options, "Max Control Index..."};
    pf::Menu DivisionO4{&Options, "-"};
    // SaveBMPsAs has no handler of its own. Each of its four format items, JPG, GIF, PNG and BMP,
    // has its own Click handler.
    pf::Menu SaveBMPsAs{&Options, "Save BMPs As"};
    pf::Menu JPG{&SaveBMPsAs, "JPG"};
    pf::Menu GIF{&SaveBMPsAs, "GIF"};
    pf::Menu PNG{&SaveBMPsAs, "PNG"};
    pf::Menu BMP{&SaveBMPsAs, "BMP"};

    pf::Menu Help{this, "Help"};
    pf::Menu Internet{&Help, "Contents..."};
    pf::Menu Contents{&Help, "Contents..."};
    pf::Menu DivisionH1{&Help, "-"};
    pf::Menu About{&Help, "About..."};

    // Quit sits on the menu bar itself with the caption Exit. It is separate from File's Exit item
    // and has its own handler, Quit_Click, apart from Exit_Click.
    pf::Menu Quit{this, "Exit"};

    // =====================================================================================
    // Canvas: the page surface, its scroll bars and readouts
    // =====================================================================================
    pf::PictureBox PictureGrid{this};  // 15360 x 37500 twips
    // An indexed array parented to the canvas, like the element arrays below. Unlike them, it has
    // no handlers declared here.
    pf::ControlArray<pf::Image> ImageWallpaper{&PictureGrid};
    pf::Shape Shape1{&PictureGrid};  // outline of a label held on the canvas
    // MergePicture1 to MergePicture3 are children of PictureGrid, so their positions are on the
    // canvas. None of them has a handler here.
    pf::PictureBox MergePicture1{&PictureGrid};
    pf::PictureBox MergePicture2{&PictureGrid};
    pf::PictureBox MergePicture3{&PictureGrid};
    // Menu pictures: hidden 14 x 14 pixel images on the canvas.
    pf::Image ImNew{&PictureGrid}, imOpen{&PictureGrid}, imSave{&PictureGrid},
        ImBackgroundColour{&PictureGrid}, ImWallpaper{&PictureGrid}, ImNoWallpaper{&PictureGrid},
        ImHeader{&PictureGrid}, ImExit{&PictureGrid}, ImCut{&PictureGrid}, ImCopy{&PictureGrid},
        ImPaste{&PictureGrid}, ImSelectAll{&PictureGrid}, ImInternetFonts{&PictureGrid},
        ImAllFonts{&PictureGrid}, ImFontSize{&PictureGrid}, ImFontColour{&PictureGrid},
        ImAlignLeft{&PictureGrid}, ImAlignCentre{&PictureGrid}, ImAlignRight{&PictureGrid},
        ImSnapToGrid{&PictureGrid}, ImMarquee{&PictureGrid}, ImPaintBrush{&PictureGrid},
        ImInternetHelp{&PictureGrid}, ImAbout{&PictureGrid}, ImCanvasSize{&PictureGrid};

    // Both scroll bars are children of the form, not of PictureGrid. Each is handled by a Change
    // and Scroll pair declared with the canvas handlers.
    pf::VScrollBar VScroll1{this};
    pf::HScrollBar HScroll1{this};
    pf::PictureBox PictureLittleCover{this};
    // LabelMouseLoc and LabelMouseLocFake each live inside their own holder picture. The Fake pair
    // is a separate set of controls, not the first label moved elsewhere.
    pf::PictureBox PictureMouseLocHolder{this};
    pf::Label LabelMouseLoc{&PictureMouseLocHolder};
    pf::PictureBox PictureMouseLocFakeHolder{this};
    pf::Label LabelMouseLocFake{&PictureMouseLocFakeHolder};

    // =====================================================================================
    // Overlay: the frozen capture of the window and the outlines drawn on it
    // =====================================================================================
    pf::PictureBox PictureFake{this};
    // These are named after Shape1 and after the element arrays below (RTB, Pic, Hotspot,
    // UniformText). They are parented to PictureFake, so they sit on the overlay and not on the
    // canvas. None of them has a handler declared.
    pf::Shape FakeShape{&PictureFake};
    pf::PictureBox FakeRTB{&PictureFake};
    pf::PictureBox FakePic{&PictureFake};
    pf::PictureBox FakeHotspot{&PictureFake};
    pf::TextBox FakeUniformText{&PictureFake};

    // Work pictures, all hidden.
    pf::PictureBox PictureWindowCapture{this};
    pf::PictureBox PictureTemp{this};
    pf::PictureBox PictureCrosshatch{this};
    pf::PictureBox PictureCrosshatchCutout{this};

    // =====================================================================================
    // Trays and panels
    // =====================================================================================
    // The floating control panel with the palette.
    pf::PictureBox ControlPanel{this};
    // Each of the four palette labels has a Click handler and a drag relay pair, as do the two
    // buttons beneath them.
    pf::Label LabelRTB{&ControlPanel};
    pf::Label LabelPic{&ControlPanel};
    pf::Label LabelHotspot{&ControlPanel};
    pf::Label LabelLab{&ControlPanel};
    pf::CommandButton CommandSave{&ControlPanel};
    pf::CommandButton CommandNormaliseLayerOrder{&ControlPanel};

    // The hotspot link dialog.
    pf::PictureBox PictureHotspotCallSelectorHolder{this};
    // The dialog nests two holders. PictureHotspotOptionsHolder carries the four link options, and
    // PicturePopupOptionsHolder carries the popup window settings. Only the dialog frame, its
    // title, Label7, the link box, the two buttons and the first holder with its options appear in
    // the drag relay list.
    pf::Label LabelHotspotCallBoxTitle{&PictureHotspotCallSelectorHolder};
    pf::Label Label7{&PictureHotspotCallSelectorHolder};
    pf::TextBox TextHotspotLink{&PictureHotspotCallSelectorHolder};
    pf::PictureBox PictureHotspotOptionsHolder{&PictureHotspotCallSelectorHolder};
    // Each of the four options has a Click handler, a MouseMove handler and a drag relay pair.
    pf::OptionButton OptionCallWebPageSameBrowser{&PictureHotspotOptionsHolder};
    pf::OptionButton OptionCallWebPageDifferentBrowser{&PictureHotspotOptionsHolder};
    pf::OptionButton OptionSendEmail{&PictureHotspotOptionsHolder};
    pf::OptionButton OptionPopup{&PictureHotspotOptionsHolder};
    pf::CommandButton CommandHotspotCallCancel{&PictureHotspotCallSelectorHolder};
    pf::CommandButton CommandHotspotCallOK{&PictureHotspotCallSelectorHolder};
    pf::PictureBox PicturePopupOptionsHolder{&PictureHotspotCallSelectorHolder};
    pf::Label LabelPopupOptions{&PicturePopupOptionsHolder};
    pf::Label LabelPopupLocation{&PicturePopupOptionsHolder};
    pf::CheckBox CheckToolbar{&PicturePopupOptionsHolder};
    pf::CheckBox CheckLocation{&PicturePopupOptionsHolder};
    pf::CheckBox CheckDirectories{&PicturePopupOptionsHolder};
    pf::CheckBox CheckStatus{&PicturePopupOptionsHolder};
    pf::CheckBox CheckMenuBar{&PicturePopupOptionsHolder};
    pf::CheckBox CheckScrollBars{&PicturePopupOptionsHolder};
    pf::CheckBox CheckResizable{&PicturePopupOptionsHolder};
    pf::Label LabelPopupLeft{&PicturePopupOptionsHolder};
    pf::Label LabelPopupTop{&PicturePopupOptionsHolder};
    pf::Label LabelPopupWidth{&PicturePopupOptionsHolder};
    pf::Label LabelPopupHeight{&PicturePopupOptionsHolder};
    pf::TextBox TextPopupLeft{&PicturePopupOptionsHolder};
    pf::TextBox TextPopupTop{&PicturePopupOptionsHolder};
    pf::TextBox TextPopupWidth{&PicturePopupOptionsHolder};
    pf::TextBox TextPopupHeight{&PicturePopupOptionsHolder};
    pf::Label LabelPixels1{&PicturePopupOptionsHolder};
    pf::Label LabelPixels2{&PicturePopupOptionsHolder};
    pf::Label LabelPixels3{&PicturePopupOptionsHolder};
    pf::Label LabelPixels4{&PicturePopupOptionsHolder};

    // The font tray (lies on the canvas and scrolls with it).
    pf::PictureBox PictureFontChooserTray{&PictureGrid};
    // Of the three lists, only ListFontsInternet and ListFontsWindows have MouseDown handlers and
    // drag relays. ListFontsAll has neither.
    pf::ListBox ListFontsInternet{&PictureFontChooserTray};
    pf::ListBox ListFontsWindows{&PictureFontChooserTray};
    pf::ListBox ListFontsAll{&PictureFontChooserTray};
    pf::Label LabelFontSample{&PictureFontChooserTray};
    pf::CommandButton CommandFontChoose{&PictureFontChooserTray};
    pf::CommandButton CommandFontExit{&PictureFontChooserTray};
    pf::CommandButton CommandFontChooseAndExit{&PictureFontChooserTray};

    // The header panel.
    pf::PictureBox PictureHeaderInfo{this};
    // Label17 to Label21 carry no handlers. Only the OK and Cancel buttons of this panel are
    // handled, and the panel is not in the drag relay list.
    pf::Label Label17{&PictureHeaderInfo};
    pf::Label Label18{&PictureHeaderInfo};
    pf::TextBox TextPageTitle{&PictureHeaderInfo};
    pf::Label Label19{&PictureHeaderInfo};
    pf::TextBox TextPageDescription{&PictureHeaderInfo, true};
    pf::Label Label20{&PictureHeaderInfo};
    pf::TextBox TextKeywords{&PictureHeaderInfo, true};
    pf::Label Label21{&PictureHeaderInfo};
    pf::CheckBox CheckPageScrollbar{&PictureHeaderInfo};
    pf::CommandButton CommandHeaderInfoCancel{&PictureHeaderInfo};
    pf::CommandButton CommandHeaderInfoOK{&PictureHeaderInfo};

    // The JPG options box.
    pf::PictureBox PictureJPGOptions{this};
    // The slider's Change handler and the Click handlers of the two buttons are declared under the
    // option boxes group. The labels and chkProgressive have none.
    pf::Label LabelJPGQualityTitle{&PictureJPGOptions};
    pf::Label labJPGQuality{&PictureJPGOptions};
    pf::Slider sliJPGQuality{&PictureJPGOptions, true};
    pf::CheckBox chkProgressive{&PictureJPGOptions};
    pf::CommandButton CommandSaveJPG{&PictureJPGOptions};
    pf::CommandButton CommandCancelJPGSave{&PictureJPGOptions};

    // The Max Control Index dialog.
    pf::PictureBox PictureMaxControlIndexHolder{this};
    // The OK and Cancel buttons are handled in the option boxes group, next to the JPG box. The
    // text box has no handler of its own.
    pf::TextBox TextMaxControlIndex{&PictureMaxControlIndexHolder};
    pf::CommandButton CommandMaxControlIndexCancel{&PictureMaxControlIndexHolder};
    pf::CommandButton CommandMaxControlIndexOK{&PictureMaxControlIndexHolder};

    // The About picture.
    pf::PictureBox PictureAbout{this};
    // PictureAbout takes MouseDown and LabelVersion takes Click. LabelHelpURL has no handler.
    pf::Label LabelHelpURL{&PictureAbout};
    pf::Label LabelVersion{&PictureAbout};

    // Hidden listers and the shared common dialog.
    pf::DirListBox Dir1{this};
    // File1 is a file lister. It is distinct from the File menu at the top.
    pf::FileListBox File1{this};
    pf::FileListBox FileMHTTemp{this};
    // The only member here built without a parent argument.
    pf::CommonDialog CommonDialog1;

    // =====================================================================================
    // Element arrays (member 0 of each is the hidden template)
    // =====================================================================================
    pf::ControlArray<SurfaceFace> RTB{&PictureGrid};  // text element faces
    // RTB(i) and RTBReal(i) with the same index form one text element, as Text_Element_State reads
    // them. Index 0 is the template in each array, so text elements start at 1, matching
    // Text_Being_Edited's range of 1 to count.
    pf::RichTextBoxArray RTBReal{&PictureGrid};       // text element editors
    pf::ControlArray<pf::PictureBox> Pic{&PictureGrid};
    // Hotspot uses the same face type as RTB but has no editor array beside it.
    pf::ControlArray<SurfaceFace> Hotspot{&PictureGrid};
    // Of the element handlers, UniformText has only MouseDown and MouseUp. It has no MouseMove,
    // DblClick or KeyDown.
    pf::ControlArray<pf::TextBox> UniformText{&PictureGrid};
    // The browser control: renders text elements and shows the preview (canvas twips).
    pf::WebBrowser WebBrowser1{&PictureGrid};

    // =====================================================================================
    // Form events (subsystem 1)
    // =====================================================================================
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Form_GotFocus();
    // KeyCode and Shift are references, as in every KeyDown handler here. Code that raises one of
    // them must pass variables, not literals, and the caller sees any value the handler writes
    // back.
    void Form_KeyDown(int& KeyCode, int& Shift);
    void Disable_Window_Close_Button();

    // ---- File menu -----------------------------------------------------------------------
    void New_Click();
    void LoadWebpage_Click();
    void SaveAs_Click();
    void Save_Click();
    void WebpageBackgroundColour_Click();
    void Wallpaper_Click();
    void Xwallpaper_Click();
    void Header_Click();
    void Export_Click();
    void Exit_Click();

    // ---- RTEdit menu ---------------------------------------------------------------------
    void Cut_Click();
    void Copy_Click();
    void Paste_Click();
    void SelectAll_Click();

    // ---- Text menu -----------------------------------------------------------------------
    void FontNameAndSize_Click();
    void FontArial_Click();
    void FontCourierNew_Click();
    void FontGeorgia_Click();
    void FontTimesNewRoman_Click();
    void FontVerdana_Click();
    void FontName_Click();
    void FontSizeOne_Click();
    void FontSizeTwo_Click();
    void FontSizeThree_Click();
    void FontSizeFour_Click();
    void FontSizeFive_Click();
    void FontSizeSix_Click();
    void FontSizeSeven_Click();
    void FontColour_Click();
    void Bold_Click();
    void Italic_Click();
    void Underline_Click();
    void Strikethrough_Click();
    void BackgroundColour_Click();
    void AlignLeft_Click();
    void AlignCentre_Click();
    void AlignRight_Click();

    // ---- undo menus, Preview, Exit ---------------------------------------------------------
    void UndoToZero_Click();
    void Undo_Click();
    void Redo_Click();
    void RedoToMax_Click();
    void Preview_Click();
    void Quit_Click();

    // ---- Options menu ----------------------------------------------------------------------
    void SnapToGrid_Click();
    void SnapToGridDraw_Click();
    void SnapToGridMove_Click();
    void SnapToGridResize_Click();
    void SnapToGridPaste_Click();
    void SnapToGridAll_Click();
    void SnapToGridNone_Click();
    void DashedContour_Click();
    void DiagonalHatch_Click();
    void Solid_Click();
    void Black_Click();
    void White_Click();
    void Coloured_Click();
    void ConfirmDeletes_Click();
    void PictureAutosize_Click();
    void MaxControlIndex_Click();
    void JPG_Click();
    void GIF_Click();
    void PNG_Click();
    void BMP_Click();

    // ---- Help menu and About -----------------------------------------------------------
    void Internet_Click();
    void Contents_Click();
    void About_Click();
    void PictureAbout_MouseDown(int Button, int Shift, float X, float Y);
    void LabelVersion_Click();

    // ---- option boxes --------------------------------------------------------------------
    void sliJPGQuality_Change();
    void CommandSaveJPG_Click();
    void CommandCancelJPGSave_Click();
    void CommandMaxControlIndexOK_Click();
    void CommandMaxControlIndexCancel_Click();

    // ---- control panel ---------------------------------------------------------------------
    void LabelRTB_Click();
    void LabelPic_Click();
    void LabelHotspot_Click();
    void LabelLab_Click();
    void CommandSave_Click();
    void CommandNormaliseLayerOrder_Click();

    // ---- canvas, overlay, scroll bars (subsystem 3) ---------------------------------------
    void PictureGrid_MouseDown(int Button, int Shift, float X, float Y);
    void PictureGrid_MouseMove(int Button, int Shift, float X, float Y);
    void PictureGrid_MouseUp(int Button, int Shift, float X, float Y);
    void PictureGrid_KeyDown(int& KeyCode, int& Shift);
    void PictureFake_MouseDown(int Button, int Shift, float X, float Y);
    void PictureFake_MouseMove(int Button, int Shift, float X, float Y);
    void PictureFake_MouseUp(int Button, int Shift, float X, float Y);
    // The names follow VB, which raised Scroll while the thumb was dragged and Change once the
    // value was set.
    void VScroll1_Change();
    void VScroll1_Scroll();
    void HScroll1_Change();
    void HScroll1_Scroll();

    // ---- element arrays ----------------------------------------------------------------------
    void Pic_MouseDown(int Index, int Button, int Shift, float X, float Y);
    void Pic_MouseMove(int Index, int Button, int Shift, float X, float Y);
    void Pic_MouseUp(int Index, int Button, int Shift, float X, float Y);
    void Pic_DblClick(int Index);
    void Pic_KeyDown(int Index, int& KeyCode, int& Shift);
    void RTB_MouseDown(int Index, int Button, int Shift, float X, float Y);
    void RTB_MouseMove(int Index, int Button, int Shift, float X, float Y);
    void RTB_MouseUp(int Index, int Button, int Shift, float X, float Y);
    void RTB_DblClick(int Index);
    void RTB_KeyDown(int Index, int& KeyCode, int& Shift);
    // The editor array has DblClick, Change, KeyDown and MouseDown but no MouseMove or MouseUp.
    // Its face, RTB, takes the full mouse set.
    void RTBReal_DblClick(int Index);
    void RTBReal_Change(int Index);
    void RTBReal_KeyDown(int Index, int& KeyCode, int& Shift);
    void RTBReal_MouseDown(int Index, int Button, int Shift, float X, float Y);
    void Hotspot_MouseDown(int Index, int Button, int Shift, float X, float Y);
    void Hotspot_MouseMove(int Index, int Button, int Shift, float X, float Y);
    void Hotspot_MouseUp(int Index, int Button, int Shift, float X, float Y);
    void Hotspot_DblClick(int Index);
    void Hotspot_KeyDown(int Index, int& KeyCode, int& Shift);
    void UniformText_MouseDown(int Index, int Button, int Shift, float X, float Y);
    void UniformText_MouseUp(int Index, int Button, int Shift, float X, float Y);

    // ---- hotspot link dialog (subsystem 5) -------------------------------------------------
    void CommandHotspotCallOK_Click();
    void CommandHotspotCallCancel_Click();
    void OptionCallWebPageSameBrowser_Click();
    void OptionCallWebPageDifferentBrowser_Click();
    void OptionSendEmail_Click();
    void OptionPopup_Click();
    void OptionCallWebPageSameBrowser_MouseMove(int Button, int Shift, float X, float Y);
    void OptionCallWebPageDifferentBrowser_MouseMove(int Button, int Shift, float X, float Y);
    void OptionSendEmail_MouseMove(int Button, int Shift, float X, float Y);
    void OptionPopup_MouseMove(int Button, int Shift, float X, float Y);
    void PictureHotspotCallSelectorHolder_MouseMove(int Button, int Shift, float X, float Y);
    void PicturePopupOptionsHolder_MouseMove(int Button, int Shift, float X, float Y);
    void TextPopupLeft_KeyDown(int& KeyCode, int& Shift);
    void TextPopupTop_KeyDown(int& KeyCode, int& Shift);
    void TextPopupWidth_KeyDown(int& KeyCode, int& Shift);

    // ---- font tray and header panel (subsystems 5 and 6) ---------------------------------
    void ListFontsInternet_MouseDown(int Button, int Shift, float X, float Y);
    void ListFontsWindows_MouseDown(int Button, int Shift, float X, float Y);
    void CommandFontChoose_Click();
    void CommandFontExit_Click();
    void CommandFontChooseAndExit_Click();
    void CommandHeaderInfoOK_Click();
    void CommandHeaderInfoCancel_Click();

    // ---- floating panel drag relays (subsystem 1) -----------------------------------------
#define KELVO_DRAG_RELAY(Name)                                              \
    void Name##_DragOver(pf::Control& Source, float X, float Y, int State); \
    void Name##_DragDrop(pf::Control& Source, float X, float Y);
// The array variant puts the element Index before the drag arguments, like the other element-array
// handlers. Both macros are undefined after the list, so neither name leaks into files that
// include this header.
#define KELVO_DRAG_RELAY_ARRAY(Name)                                                   \
    void Name##_DragOver(int Index, pf::Control& Source, float X, float Y, int State); \
    void Name##_DragDrop(int Index, pf::Control& Source, float X, float Y);
    // Each entry expands to a Name_DragOver and a Name_DragDrop declaration. A name added here
    // therefore adds two handlers, and both must be defined and connected in the owning
    // subsystem's Install. The list covers the control panel, the hotspot dialog down to its
    // options, the font tray with two of its lists, and the canvas with its four element arrays.
    KELVO_DRAG_RELAY(ControlPanel)
    KELVO_DRAG_RELAY(LabelRTB)
    KELVO_DRAG_RELAY(LabelPic)
    KELVO_DRAG_RELAY(LabelHotspot)
    KELVO_DRAG_RELAY(LabelLab)
    KELVO_DRAG_RELAY(CommandSave)
    KELVO_DRAG_RELAY(CommandNormaliseLayerOrder)
    KELVO_DRAG_RELAY(PictureHotspotCallSelectorHolder)
    KELVO_DRAG_RELAY(LabelHotspotCallBoxTitle)
    KELVO_DRAG_RELAY(Label7)
    KELVO_DRAG_RELAY(TextHotspotLink)
    KELVO_DRAG_RELAY(CommandHotspotCallOK)
    KELVO_DRAG_RELAY(CommandHotspotCallCancel)
    KELVO_DRAG_RELAY(PictureHotspotOptionsHolder)
    KELVO_DRAG_RELAY(OptionCallWebPageSameBrowser)
    KELVO_DRAG_RELAY(OptionCallWebPageDifferentBrowser)
    KELVO_DRAG_RELAY(OptionSendEmail)
    KELVO_DRAG_RELAY(OptionPopup)
    KELVO_DRAG_RELAY(PictureFontChooserTray)
    KELVO_DRAG_RELAY(ListFontsInternet)
    KELVO_DRAG_RELAY(ListFontsWindows)
    KELVO_DRAG_RELAY(LabelFontSample)
    KELVO_DRAG_RELAY(CommandFontChoose)
    KELVO_DRAG_RELAY(CommandFontExit)
    KELVO_DRAG_RELAY(CommandFontChooseAndExit)
    KELVO_DRAG_RELAY(PictureGrid)
    KELVO_DRAG_RELAY_ARRAY(RTB)
    KELVO_DRAG_RELAY_ARRAY(Pic)
    KELVO_DRAG_RELAY_ARRAY(Hotspot)
    KELVO_DRAG_RELAY_ARRAY(UniformText)
#undef KELVO_DRAG_RELAY
#undef KELVO_DRAG_RELAY_ARRAY

    // What the main loop's scan finds at text element i.
    enum class TextElementState {
        Shown,         // the face RTB(i) exists and is visible
        EditorHidden,  // otherwise: the editor RTBReal(i) exists and is hidden
        Editing,       // both exist, the face hidden and the editor shown
        Missing        // RTB(i) or RTBReal(i) does not exist
    };
    // Takes the index i shared by RTB and RTBReal and only reports. Being const, it cannot change
    // Form1's members, so a scan may call it on every element.
    TextElementState Text_Element_State(int i) const;
    // Text element i is on the page: its face shown, or hidden under its open editor. What a
    // step, a page and every pass over the page's texts take in. A face hidden for a pick-up is
    // not (its gesture shows it again), nor one that does not exist.
    bool Text_Element_Exists(int i) const;
    // True when one of the text elements 1 to `count` (TextCount) is being edited.
    bool Text_Being_Edited(int count) const;

private:
    // Private, unlike every handler and query above, so code outside Form1 cannot reapply the
    // design settings.
    void applyDesign();
};

}  // namespace kelvo
