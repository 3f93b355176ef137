// Committing a text element: the editor's formatting kept for the next edit, the RTF made sure
// of, converted into the element's little page, rendered by the browser engine into an image
// of the cut-out size, tinted through its greyscale mask, and set as the face; then the menus
// and one snapshot. The re-render after a drop shares the rendering steps.

#include <algorithm>
#include <deque>
#include <optional>
#include <string>

#include "content/rtf_to_html.h"
#include "editing/editing.h"
#include "editing/editing_state.h"
#include "editing/rich_text.h"
#include "platform/core/input_gate.h"
#include "platform/core/interaction.h"
#include "platform/engine/webbrowser.h"
#include "platform/pictures/picture.h"
#include "shared/app_path.h"
#include "shared/elements.h"
#include "shared/file_ops.h"
#include "shared/record_file.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo::editing {

EditingState& Editing() {
    static EditingState state;
    return state;
}

namespace {

constexpr std::int32_t RenderedFace = 0xC7FFC7;
constexpr std::int32_t EmptyFace = 0xFFFFFF;
constexpr float BrowserMargin = 60;  // the browser's frame around the editor's size
constexpr float CutOffset = 30;      // the page starts this far inside the browser

constexpr const char* PageHead[] = {
    "<HTML>",
    "<HEAD>",
    "<TITLE>",
    "Zentrow MHT Edit",
    "</TITLE>",
    "</HEAD>",
    ("<BODY scroll=no leftmargin='0' rightmargin='0' topmargin='0' bottommargin='0' marginheight='0' "
     "marginwidth='0'>")};

int Px(float twips) { return std::max(1, int(twips) / platform::TwipsPerPixel); }

// A face drawn plainly is the engine's failure, not the text's: the user is told once what the
// frame means, and when the text is drawn properly again: at its next commit, or, with an engine
// that cannot be had in this run at all, not before the editor is started again.
void Tell_Once_Faces_Are_Drawn_Plainly() {
    static bool told = false;
    if (told) return;
    told = true;
    platform::MsgBox(
        platform::BrowserEngineUnavailable()
            ? "The browser engine cannot be loaded in this run of the editor, so text boxes are "
              "shown plainly, in a grey frame, until the editor is started again with its browser "
              "engine in place. The text is kept and saved with the page."
            : "The browser engine could not draw a text box, so its text is shown plainly, in a "
              "grey frame. The text is kept and saved with the page; the box is drawn again the "
              "next time it is committed.",
        platform::vbOKOnly | platform::vbExclamation);
}

// The browser's address becomes the page's, and the page is drawn in one load and no script; the
// control itself does not load it.
std::optional<platform::Picture> Browser_Render(const std::string& url, const std::string& page, int viewW,
                                                int viewH, int w, int h) {
    platform::Picture p = Forms().Form1().WebBrowser1.RenderPage(url, viewW, viewH, w, h, page);
    if (p.empty()) return std::nullopt;
    return p;
}

// Faces drawn ahead by Prepare_Text_Faces, in the order their commits come.
struct PreparedFace {
    std::string page;
    int viewW, viewH, w, h;
    platform::Picture picture;
};
std::deque<PreparedFace>& PreparedFaces() {
    static std::deque<PreparedFace> faces;
    return faces;
}

// The next prepared face when it is this page at this size. A face out of line leaves none; one
// that was not drawn gives none but keeps the faces after it.
std::optional<platform::Picture> Take_Prepared_Face(const std::string& page, int viewW, int viewH, int w,
                                                    int h) {
    std::deque<PreparedFace>& faces = PreparedFaces();
    if (faces.empty()) return std::nullopt;
    PreparedFace next = std::move(faces.front());
    faces.pop_front();
    if (next.page == page && next.viewW == viewW && next.viewH == viewH && next.w == w && next.h == h) {
        // A face the engine failed to draw is drawn alone; the faces after it still line up.
        if (next.picture.empty()) return std::nullopt;
        return next.picture;
    }
    faces.clear();
    return std::nullopt;
}

RecordItem Item(const std::optional<std::string>& v) { return v ? RecordItem(*v) : RecordItem::Null(); }
RecordItem Item(const std::optional<float>& v) { return v ? RecordItem(*v) : RecordItem::Null(); }
RecordItem Item(const std::optional<bool>& v) { return v ? RecordItem(*v) : RecordItem::Null(); }
RecordItem Item(const std::optional<int>& v) { return v ? RecordItem(*v) : RecordItem::Null(); }
RecordItem Item(const std::optional<platform::Color>& v) {
    return v ? RecordItem(long(*v)) : RecordItem::Null();
}

void Write_Rtb_Options(const RichTextBox& box) {
    VbWriter w;
    for (const RecordItem& item :
         {Item(box.SelFontName()), Item(box.SelFontSize()), Item(box.SelColor()), Item(box.SelBold()),
          Item(box.SelItalic()), Item(box.SelUnderline()), Item(box.SelStrikeThru()),
          RecordItem(long(std::int32_t(box.BackColor()))), Item(box.SelAlignment())})
        w.Write({item});
    w.SaveTo(AppPath("rtb_options.txt"));
}

// The browser's size over an editor: a frame larger, and the editor's part no larger than the
// canvas, so that a face is never drawn larger than the canvas can show.
struct BrowserSize {
    float width, height;
};
BrowserSize Browser_Size(const Form1& f, const RichTextBox& box) {
    const platform::PictureBox& canvas = f.PictureGrid;
    return {std::min(box.Width(), canvas.Width()) + BrowserMargin,
            std::min(box.Height(), canvas.Height()) + BrowserMargin};
}

// The browser over the editor, a frame larger.
void Lay_Browser_Over_Editor(Form1& f, const RichTextBox& box) {
    platform::WebBrowser& web = f.WebBrowser1;
    const BrowserSize size = Browser_Size(f, box);
    web.Move(box.Left(), box.Top(), size.width, size.height);
    web.setVisible(true);
    web.ZOrder(0);
}

// The browser a frame larger than the editor, at the canvas's top-left corner, where a commit
// draws. Placed there before it is shown: a shown browser moved costs the window system a pass
// over every element on the canvas.
void Lay_Browser_At_Corner(Form1& f, const RichTextBox& box) {
    platform::WebBrowser& web = f.WebBrowser1;
    const BrowserSize size = Browser_Size(f, box);
    web.Move(0, 0, size.width, size.height);
    web.setVisible(true);
    web.ZOrder(0);
}

// The scratch pages are written for whoever reads them; nothing of ours does (a face is drawn
// from the page itself), so a full disk only leaves them as they were, never cut.
void Write_Scratch(const std::string& name, const std::string& bytes) {
    ReplaceFileBeside(AppPath(name), bytes, LinkAtTarget::Replace);
}

void Write_Text_Box_Page() {
    const std::string fragmentFile = AppPath("temp.htm");
    CopyFileBeside(fragmentFile, AppPath("temp2.htm"), LinkAtTarget::Replace);
    Write_Scratch("temp.htm", Text_Box_Page(S().CurrentTextHtml));
}

// The sizes a rendering takes from the browser laid `width` x `height` twips: the page's
// viewport (the editor's size) and the cut-out (browser size less the frame's 30 twips).
struct CutSizes {
    int viewW, viewH, w, h;
};
CutSizes Cut_Sizes(float width, float height) {
    return {Px(width - BrowserMargin), Px(height - BrowserMargin), Px(width - CutOffset),
            Px(height - CutOffset)};
}

// The address every face is drawn at: what a text's page names is found beside it.
std::string Face_Address() { return "file://" + AppPath("temp.htm"); }

// The grey of the frame a face drawn plainly has: it shows where the box lies, and takes clicks
// as its letters do.
constexpr std::uint8_t PlainFrameGrey = 0x60;
// The surface's single border, on each side: a face shows its picture inside it.
constexpr int FaceBorderPx = 2;

// The text of `box` drawn plainly into the cut-out (`box` may be null: the frame alone), for a
// face the engine could not draw, framed along the edges of what `face` shows of it.
platform::Picture Plain_Face(const RichTextBox* box, const SurfaceFace* face, const CutSizes& c) {
    const platform::Picture drawn = box ? box->DrawnPlainly(c.viewW, c.viewH, c.w, c.h) : platform::Picture();
    PixelBuffer plain = ToPixels(drawn.empty() ? platform::Picture::Filled(c.w, c.h, 0xFFFFFF) : drawn);
    const int inset = face && face->BorderStyle() == 1 ? 2 * FaceBorderPx : 0;
    const int right = std::min(c.viewW - inset, plain.width) - 1;
    const int bottom = std::min(c.viewH - inset, plain.height) - 1;
    const auto grey = [&](int x, int y) {
        std::uint8_t* px = plain.at(x, y);
        px[0] = px[1] = px[2] = PlainFrameGrey;
    };
    for (int x = 0; x <= right && bottom >= 0; ++x) {
        grey(x, 0);
        grey(x, bottom);
    }
    for (int y = 0; y <= bottom && right >= 0; ++y) {
        grey(0, y);
        grey(right, y);
    }
    return ToPicture(plain);
}

// A face's cut-out, and whether it is the text drawn plainly.
struct CutOut {
    platform::Picture picture;
    bool plain = false;
};

// The page of CurrentTextHtml (the text of `box`, for `face`) rendered into the cut-out of the
// browser (the page's top-left), saved as temp.bmp and returned as it is stored there. The page
// is drawn as it is in memory, not from temp.htm, which a full disk may have kept from an earlier
// text. A rendering that failed gives the text drawn plainly in a frame (Plain_Face).
CutOut Render_Cut_Out(Form1& f, const RichTextBox* box, const SurfaceFace* face) {
    platform::WebBrowser& web = f.WebBrowser1;
    const CutSizes c = Cut_Sizes(web.Width(), web.Height());
    const std::string url = Face_Address();
    const std::string page = Text_Box_Page(S().CurrentTextHtml);
    PageRenderer& render = Renderer();
    auto cut = render ? render(url, page, c.viewW, c.viewH, c.w, c.h)
                      : Take_Prepared_Face(page, c.viewW, c.viewH, c.w, c.h);
    if (!cut && !render) cut = Browser_Render(url, page, c.viewW, c.viewH, c.w, c.h);
    const bool plain = !cut;
    if (plain) cut = Plain_Face(box, face, c);
    f.PictureTemp.setPicture(*cut);
    Write_Scratch("temp.bmp", platform::BmpBytes(*cut));
    return {*cut, plain};
}

// The tinted cut-out, cropped to the capture box (browser size less 30 by less 60 twips).
platform::Picture Tinted_Face_Picture(Form1& f, const platform::Picture& rendering) {
    platform::WebBrowser& web = f.WebBrowser1;
    Make_Greyscale_Tint(rendering);
    web.setVisible(false);
    platform::PictureBox& capture = f.PictureWindowCapture;
    capture.setWidth(web.Width() - CutOffset);
    capture.setHeight(web.Height() - BrowserMargin);
    capture.setPicture(f.MergePicture1.picture());
    return capture.Image();
}

void Show_Rendered_Face(SurfaceFace& face, const platform::Picture& picture, const RichTextBox* box) {
    if (box && !Trim(box->Text()).empty()) {
        face.setBackStyle(0);
        face.setMaskPicture(picture);
        face.setPicture(picture);
    }
    face.setMaskColor(RenderedFace);
}

// A rendering under way for as long as it lives, also when the rendering throws: a flag left
// standing would hold every later rendering for good.
struct Rendering {
    Rendering() { Editing().rendering = true; }
    ~Rendering() { Editing().rendering = false; }
    Rendering(const Rendering&) = delete;
    Rendering& operator=(const Rendering&) = delete;
};

// While a text the user changed is drawn and stored, events are dispatched (its face is drawn by
// another process and the window keeps drawing), and no command of the user's may act in the
// middle: it would meet the text neither edited nor a step, or take it away from under the
// drawing. The user's input is refused for as long as one lives. The commits of a page load or an
// undo rebuild bring back what is stored already, and leave the input alone: Exit may end them.
class UsersInputRefused {
public:
    UsersInputRefused() {
        if (S().PageLoadPending == 0 && S().UndoRebuildBusy == 0) refused_.emplace();
    }

private:
    std::optional<platform::RefuseUserInput> refused_;
};

// Runs the renderings asked for while the last one ran, in order.
void Run_Pending_Renders() {
    EditingState& e = Editing();
    while (!e.rendering && !e.pendingRenders.empty()) {
        std::function<void()> job = std::move(e.pendingRenders.front());
        e.pendingRenders.pop_front();
        job();
    }
}

bool Queued_Behind_Rendering(std::function<void()> job) {
    EditingState& e = Editing();
    if (!e.rendering) return false;
    e.pendingRenders.push_back(std::move(job));
    return true;
}

void Update_Menus_After_Commit(Form1& f) {
    for (int i = 1; i <= S().TextCount; ++i) {
        const RichTextBox* box = f.RTBReal.at(i);
        if (box && box->Visible()) {
            f.RTBox.setEnabled(true);
            f.Edit.setEnabled(true);
            return;
        }
    }
    f.RTBox.setEnabled(false);
    f.Edit.setEnabled(false);
    f.File.setEnabled(true);
    f.Preview.setEnabled(true);
    f.Options.setEnabled(true);
}

void Render_Committed(Form1& f, int n) {
    RichTextBox* box = f.RTBReal.at(n);
    SurfaceFace* face = f.RTB.at(n);
    if (box) Lay_Browser_At_Corner(f, *box);
    if (box && !FileExists(AppPath(TextRtfFileName(n))))
        Write_Text_File(n, TextRtfFileName(n), box->TextRTF());
    Write_Current_Text_As_Temp_HTM();
    Write_Text_Box_Page();
    if (box) box->setVisible(false);
    Write_Text_File(n, TextHtmFileName(n), Text_Box_Page(S().CurrentTextHtml));
    if (face) {
        face->setPicture({});
        face->setMaskPicture({});
    }
    // Without an editor the browser goes to the corner as it is.
    f.WebBrowser1.setLeft(0);
    f.WebBrowser1.setTop(0);
    const CutOut rendering = Render_Cut_Out(f, box, face);
    Write_Text_File(n, TextBmpFileName(n), platform::BmpBytes(rendering.picture));
    const platform::Picture picture = Tinted_Face_Picture(f, rendering.picture);
    if (!face) return;
    Show_Rendered_Face(*face, picture, box);
    if (S().CurrentTextHtml.empty()) {
        face->setMaskColor(EmptyFace);
        if (const auto green = platform::LoadPicture(AppPath("green.bmp"))) {
            face->setPicture(*green);
            face->setMaskPicture(*green);
        }
    }
    face->setVisible(true);
    if (rendering.plain) Tell_Once_Faces_Are_Drawn_Plainly();
}

void Render_Dropped(int n) {
    if (Queued_Behind_Rendering([n] { Render_Dropped(n); })) return;
    Form1& f = Forms().Form1();
    RichTextBox* box = f.RTBReal.at(n);
    SurfaceFace* face = f.RTB.at(n);
    if (!box || !face) return;
    const UsersInputRefused refused;
    box->Move(face->Left(), face->Top(), face->Width(), face->Height());
    {
        const Rendering rendering;
        Lay_Browser_Over_Editor(f, *box);
        const std::int16_t current = S().CurrentTextIndex;
        S().CurrentTextIndex = std::int16_t(n);
        Write_Current_Text_As_Temp_HTM();
        S().CurrentTextIndex = current;
        Write_Text_Box_Page();
        box->setVisible(false);
        f.ControlPanel.setVisible(false);
        const CutOut cut = Render_Cut_Out(f, box, face);
        Show_Rendered_Face(*face, Tinted_Face_Picture(f, cut.picture), box);
        face->setVisible(true);
        if (S().BlockShiftRunning == 0) f.ControlPanel.setVisible(true);
        if (cut.plain) Tell_Once_Faces_Are_Drawn_Plainly();
    }
    Run_Pending_Renders();
}

}  // namespace

bool Write_Text_File(int n, const std::string& name, std::string bytes) {
    const std::string path = AppPath(name);
    if (ReplaceFileBeside(path, bytes, LinkAtTarget::Replace)) {
        snapshots::Forget_Unwritten_File(path);
        return true;
    }
    snapshots::Keep_Unwritten_File(path, std::move(bytes), [n] { return Forms().Form1().RTB.exists(n); });
    return false;
}

PageRenderer& Renderer() {
    static PageRenderer renderer;
    return renderer;
}

std::string Text_Box_Page(const std::string& fragment) {
    VbWriter page;
    for (const char* line : PageHead) page.Print(line);
    page.Print(fragment);
    page.Print("</BODY>");
    page.Print("</HTML>");
    return page.bytes();
}

platform::SamplePage Sample_Text_Page() {
    // A new text box's format (the form's font, 8.5 points), then the web fonts.
    std::vector<std::string> fonts{"MS Sans Serif"};
    for (const std::string& name : Web_Font_Names()) fonts.push_back(name);
    std::string table, lines;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const std::string f = "\\f" + std::to_string(i);
        table += "{" + f + "\\fnil\\fcharset0 " + fonts[i] + ";}";
        lines += f + " Text \\b bold\\b0  \\i italic\\b  both\\b0\\i0\\par\r\n";
    }
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl" + table + "}\r\n\\viewkind4\\uc1\\pard\\fs17 " + lines + "}\r\n";
    constexpr float LineTwips = 300;
    const CutSizes c = Cut_Sizes(4500 + BrowserMargin, LineTwips * float(fonts.size()) + BrowserMargin);
    return {Text_Box_Page(content::RTF_To_HTML(rtf, content::kTextElementOptions)), c.viewW, c.viewH};
}

namespace {

// The fragment of a text element's editor; empty when the converter fails (never another's).
std::string Text_Fragment(const RichTextBox* box) {
    if (!box) return {};
    try {
        return content::RTF_To_HTML(box->TextRTF(), content::kTextElementOptions);
    } catch (...) {
        return {};
    }
}

}  // namespace

void Write_Current_Text_As_Temp_HTM() {
    State& s = S();
    s.CurrentTextHtml = Text_Fragment(Forms().Form1().RTBReal.at(s.CurrentTextIndex));
    Write_Scratch("temp.htm", PrintLine(s.CurrentTextHtml));
}

void Prepare_Text_Faces(const std::vector<int>& indices,
                        const std::function<void(std::size_t drawn)>& drawn) {
    std::deque<PreparedFace>& faces = PreparedFaces();
    faces.clear();
    if (Renderer()) return;
    Form1& f = Forms().Form1();
    std::vector<platform::PageShot> shots;
    for (int n : indices) {
        const RichTextBox* box = f.RTBReal.at(n);
        if (!box) continue;
        const BrowserSize size = Browser_Size(f, *box);
        const CutSizes c = Cut_Sizes(size.width, size.height);
        faces.push_back({Text_Box_Page(Text_Fragment(box)), c.viewW, c.viewH, c.w, c.h, {}});
        // At the address of the commits' own drawings, from memory: nothing is written.
        shots.push_back({Face_Address(), c.viewW, c.viewH, c.w, c.h, faces.back().page});
    }
    const std::vector<platform::Picture> pictures = platform::RenderPages(shots, drawn);
    for (std::size_t i = 0; i < faces.size() && i < pictures.size(); ++i) faces[i].picture = pictures[i];
}

void Commit(int Index) {
    if (Queued_Behind_Rendering([Index] { Commit(Index); })) return;
    const UsersInputRefused refused;
    Form1& f = Forms().Form1();
    State& s = S();
    s.UndoStepped = 0;
    if (const RichTextBox* box = f.RTBReal.at(Index)) Write_Rtb_Options(*box);
    s.CurrentTextIndex = std::int16_t(Index);
    {
        const Rendering rendering;
        Render_Committed(f, Index);
    }
    // Its step takes the rich text just written, no longer the one before the edit.
    Editing().committedRtf.erase(Index);
    Run_Pending_Renders();
    const bool quiet = s.UndoRebuildBusy != 0 || s.EditBusy != 0 || s.PageLoadPending != 0;
    f.ControlPanel.setVisible(!quiet);
    Update_Menus_After_Commit(f);
    snapshots::Take_Snapshot();
}

void Render_Text_Box_Image() { Render_Dropped(S().CurrentTextIndex); }

}  // namespace kelvo::editing

namespace kelvo {

void Form1::RTBReal_DblClick(int Index) { editing::Commit(Index); }

}  // namespace kelvo
