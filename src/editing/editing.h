#pragma once
// Element content editing: text elements edited in place in their rich text box RTBReal(n),
// the commit that renders the text into the face RTB(n), the hotspot link dialog and its link
// record, the Text menu and the font chooser tray.
//
// The handlers are Form1 members (RTB_DblClick, RTBReal_DblClick, Hotspot_DblClick,
// CommandHotspotCallOK_Click, ...), defined in this folder and connected by Install. The module
// procedures below work on Forms().Form1() and S() as the handlers do. None throws: a missing
// control-array member is passed over, and failures are reported with the program's messages.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvo {
class Form1;
}
namespace kelvo::platform {
class Picture;
class RichTextBox;
struct SamplePage;
}  // namespace kelvo::platform

namespace kelvo::editing {

// Connects the handlers this subsystem owns and fills in the canvas's text-editor hook.
void Install(Form1& f);

// ---- opening, commit and rendering ----------------------------------------------------------

// Opens text element Index for editing as a double-click on its face does, but leaves its
// content exactly as it stands: the format carried over from the last commit is meant for the
// user's next opening, not for a text shown again from its stored rich text (a rebuild).
// A text not open yet has its RTFs/<n>.rtf kept as it stands, for the steps taken until it is
// committed (snapshots::Set_Committed_Rich_Texts). The editor, or nullptr when the element has
// no face.
platform::RichTextBox* Open_Text_Editor(int Index);

// Commits text element Index as a double-click in its editor does (Form1::RTBReal_DblClick).
// A face the browser engine could not draw (it failed, or is given up until the user's next
// gesture: platform::BrowserEngineFailed) shows the text drawn plainly in a grey frame, and takes
// the clicks any text takes; the user is told once per run what that frame means. The text
// itself is kept, and drawn by the engine at its next commit; in a run whose engine cannot be had
// at all (platform::BrowserEngineUnavailable) not before the editor starts again, as the user is
// told. From its start to its step, the user's input is refused (platform::RefuseUserInput): the
// drawing dispatches events, and a command would act on the text neither edited nor stored. Not
// so for the commits of a page load or an undo rebuild.
void Commit(int Index);
// Writes `bytes` as text element n's file `name` (RTFs/<n>.rtf, .htm, .bmp), beside and
// renamed. One that cannot be written (a full disk) is kept and written again before the next
// step (snapshots::Keep_Unwritten_File), which is not stored until it is: false then.
bool Write_Text_File(int n, const std::string& name, std::string bytes);
// Converts the editor of CurrentTextIndex into CurrentTextHtml and App.Path/temp.htm (one line;
// a scratch copy, written beside and left as it was when it cannot be: faces are drawn from
// CurrentTextHtml). A converter failure leaves the fragment empty (never another element's).
void Write_Current_Text_As_Temp_HTM();
// Renders CurrentTextIndex again after a drop: the face gets the new picture (drawn plainly
// when the engine cannot draw it, as in a commit); RTFs/<n>.htm and .bmp, rtb_options.txt, the
// menus and the snapshots are left alone. The user's input is refused while the face is drawn, as
// in a commit.
void Render_Text_Box_Image();

// Starts the browser engine, which draws a sample page in the format of a new text box and in
// each web font once it has started, and reads and shows the tint picture, so that the first
// commit of a session does not wait for either: both take the better part of a second, and go
// on elsewhere (the engine in the page drawer, the tint on a thread of its own). That commit is
// still slower than the ones after it (two to four times, a few tens of ms): the engine draws
// its first frame at the face's size, and the commit's own steps run for the first time. For
// the program to call once its window is up.
void Prepare_Rendering();

// Draws the faces of text elements `indices` in one go, each as its commit would draw it now,
// and keeps them for those commits: a commit that comes next in this order, with the same page
// and size, takes its face from here instead of drawing it; the first commit that does not match
// drops what is left. For a caller that commits many texts in a row (a page load): drawing N
// faces together costs little more than drawing one. Nothing is kept while a stand-in renderer
// is set (Renderer()). `drawn` (may be empty) is told how many faces are drawn so far as they come.
void Prepare_Text_Faces(const std::vector<int>& indices,
                        const std::function<void(std::size_t drawn)>& drawn = {});

// A page as a commit draws it, with a line in a new text box's format and a line in each web
// font, each plain, bold and italic: the browser engine draws it once when it starts
// (Prepare_Rendering), so that the first commit finds the faces it is likely to use ready.
platform::SamplePage Sample_Text_Page();

// The page the rendering shows and RTFs/<n>.htm keeps: seven head lines, the fragment's lines,
// "</BODY>", "</HTML>", each ended by CR LF.
std::string Text_Box_Page(const std::string& fragment);

// The renderer: lays `page` (the text's page, Windows-1252) out at the address `url` (App.Path/
// temp.htm, which need not hold it) in a viewport of viewWidthPx x viewHeightPx and, once it
// has loaded and painted, draws it into an image of widthPx x heightPx from the page's top-left
// corner. nullopt when it failed. The default uses the main window's browser control; tests
// may put their own in.
using PageRenderer = std::function<std::optional<platform::Picture>(
    const std::string& url, const std::string& page, int viewWidthPx, int viewHeightPx, int widthPx,
    int heightPx)>;
PageRenderer& Renderer();

// ---- greyscale tint and blend -----------------------------------------------------------------

// A bitmap's pixels, 4 bytes each (blue, green, red, reserved), rows from the top.
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
    std::uint8_t* at(int x, int y) { return &bgra[(std::size_t(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &bgra[(std::size_t(y) * width + x) * 4]; }
};
PixelBuffer ToPixels(const platform::Picture& p);
platform::Picture ToPicture(const PixelBuffer& b);

// The grey of every pixel of `rendering` in each colour byte (white 255, black 0), same size.
PixelBuffer Make_Greyscale_Mask(const PixelBuffer& rendering);
// Rewrites A: per colour byte, min(255, round((A*m + B*(256-m)) / 255)), m the mask's blue
// byte (255 - it when Invert is -1). B and M are read at A's coordinates; where they do not
// reach, B counts as white and m as 0 (the background). A's reserved byte is kept.
void Merge_Pictures_Through_Mask(PixelBuffer& A, const PixelBuffer& B, const PixelBuffer& M,
                                 std::int16_t Invert);
// The rendering (opaque, as temp.bmp holds it) -> its mask in temp2.bmp (written whole under
// another name, then renamed) and the blend with green.bmp; the result is left in MergePicture1.
void Make_Greyscale_Tint(const platform::Picture& rendering);

// ---- hotspot link record ---------------------------------------------------------------------

struct PopupOptions {
    int toolbar = 0, location = 0, directories = 0, status = 0, menubar = 0, scrollbars = 0, resizable = 0;
    std::string left = "0", top = "0", width = "300", height = "300";
};
// The most characters a hotspot's link may have, blanks around it left out: what the link box
// holds (a single-line text box).
inline constexpr std::size_t HotspotLinkMaxChars = 32767;
// The one rule for what a hotspot's link may be, the link dialog's OK and the page reader alike:
// the link as recorded, the text trimmed and lower-cased, "http://" taken off for the web kinds.
// nullopt when the link is refused: no "." for a web kind, no "@" or "." for "email", a double
// quote (the record cannot hold one), or, trimmed, more than HotspotLinkMaxChars characters (the
// box would keep only a cut link).
std::optional<std::string> Checked_Hotspot_Link(const std::string& kind, const std::string& typed);
// The bytes of hotspots/<n>.txt: kind and link, and for "popup" the flags and the four texts.
std::string Hotspot_Link_Record(const std::string& kind, const std::string& link, const PopupOptions& popup);

// ---- font chooser tray -----------------------------------------------------------------------

// ListFontsAll := the installed fonts (Screen.Fonts).
void Fill_All_Fonts_List();
// The web fonts the tray and the Text menu offer.
std::vector<std::string> Web_Font_Names();
// Writes internet_fonts.txt with the web fonts of the installed list, fills ListFontsInternet.
void Build_Internet_Font_List();

}  // namespace kelvo::editing
