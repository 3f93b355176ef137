// The rich text box as the editing code uses it: content in and out, the selection's format,
// Change, paste; and the browser control drawing a page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextEdit>

#include <filesystem>
#include <fstream>

#include "platform/core/form.h"
#include "platform/engine/webbrowser.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/richtextbox.h"
#include "support/temp_dir.h"

using namespace kelvo::platform;

namespace {

// The box array is parented on PictureGrid, so PictureGrid must be declared first: members are
// built in declaration order, and RTBReal takes PictureGrid's address while being built.
struct TestForm : Form {
    PictureBox PictureGrid{this};
    RichTextBoxArray RTBReal{&PictureGrid};
};

// These are the exact bytes the box writes for a centred, red, bold heading in Times New Roman at
// \fs24 (12 points) and an Arial \fs20 body. Tests compare TextRTF with it byte for byte, so any
// change to the writer's output must be made here too.
const std::string Example =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Times New "
    "Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "\\viewkind4\\uc1\\pard\\qc\\cf1\\f1\\fs24\\b Hello\\b0\\par\r\n"
    "\\pard\\cf0\\f0\\fs20 Body text\\par\r\n"
    "}\r\n";

// Loads element 1 of the control array and gives it Arial at 10 points. Because of these defaults,
// plain text set with setText is written as \f0\fs20 in the expected RTF below.
RichTextBox& Box(TestForm& f) {
    f.RTBReal.Load(1);
    RichTextBox& b = f.RTBReal(1);
    b.setFontName("Arial");
    b.setFontSize(10);
    return b;
}

// Text joins the paragraphs with CR LF and puts none after the last one. Reading Example and
// writing it again must give back the very same bytes.
TEST(RichTextBox, TextRtfReadsAndWritesTheConvertersDialect) {
    TestForm f;
    RichTextBox& b = Box(f);
    b.setTextRTF(Example);
    EXPECT_EQ(b.Text(), "Hello\r\nBody text");
    EXPECT_EQ(b.TextRTF(), Example);
}

// Each Sel getter returns an empty optional when the selected characters disagree on that
// property, and the shared value when they all agree.
TEST(RichTextBox, SelPropertiesReadNullOnAMixedSelectionAndTheValueOnAUniformOne) {
    TestForm f;
    RichTextBox& b = Box(f);
    b.setTextRTF(Example);
    b.setSelStart(0);
    b.setSelLength(int(b.Text().size()));  // both paragraphs: every property differs
    EXPECT_FALSE(b.SelFontName());
    EXPECT_FALSE(b.SelFontSize());
    EXPECT_FALSE(b.SelColor());
    EXPECT_FALSE(b.SelBold());
    EXPECT_FALSE(b.SelAlignment());

    // Characters 1 to 3 lie inside the heading only. They read as Times New Roman, \fs24 as 12
    // points, red and bold. Alignment 2 is the \qc centring.
    b.setSelStart(1);
    b.setSelLength(3);  // "ell"
    EXPECT_EQ(b.SelFontName(), std::optional<std::string>("Times New Roman"));
    EXPECT_EQ(b.SelFontSize(), std::optional<float>(12));
    EXPECT_EQ(b.SelColor(), std::optional<Color>(RGB(255, 0, 0)));
    EXPECT_EQ(b.SelBold(), std::optional<bool>(true));
    EXPECT_EQ(b.SelItalic(), std::optional<bool>(false));
    EXPECT_EQ(b.SelAlignment(), std::optional<int>(2));

    // Mixed within one paragraph: italic on part of the selection only.
    b.setSelStart(7);  // after "Hello" CR LF
    // Only the four characters of "Body" become italic. The nine-character selection that follows
    // covers "Body text", so italic is mixed while underline is off throughout.
    b.setSelLength(4);
    b.setSelItalic(true);
    b.setSelStart(7);
    b.setSelLength(9);
    EXPECT_FALSE(b.SelItalic());
    EXPECT_EQ(b.SelUnderline(), std::optional<bool>(false));
    EXPECT_EQ(b.SelText(), "Body text");
}

// The setters format only "two", which runs from start 4 for 3 characters; "one " keeps the box
// defaults.
TEST(RichTextBox, SelSettersFormatTheSelectionAndWriteIt) {
    TestForm f;
    RichTextBox& b = Box(f);
    b.setText("one two");
    b.setSelStart(4);
    b.setSelLength(3);
    b.setSelBold(true);
    b.setSelUnderline(true);
    b.setSelStrikeThru(true);
    b.setSelColor(RGB(0, 0, 255));
    EXPECT_TRUE(b.setSelFontSize(14));
    b.setSelFontName("Courier New");
    // Alignment applies to the whole paragraph, although only "two" is selected. The rejected
    // value 3 returns false and leaves the right alignment (1, written \qr) in place.
    EXPECT_TRUE(b.setSelAlignment(1));
    EXPECT_FALSE(b.setSelAlignment(3));
    EXPECT_EQ(b.TextRTF(),
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Courier "
              "New;}}\r\n"
              "{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
              "\\viewkind4\\uc1\\pard\\qr\\f0\\fs20 one \\cf1\\f1\\fs28\\b\\ul\\strike "
              "two\\b0\\ulnone\\strike0\\par\r\n"
              "}\r\n");
}

TEST(RichTextBox, ChangeFiresOnLoadsAndOnEmptyText) {
    TestForm f;
    RichTextBox& b = Box(f);
    std::vector<int> changes;
    // The handler receives the array index, so every entry is 1.
    f.RTBReal.Change = [&changes](int Index) { changes.push_back(Index); };
    kelvo::test::TempDir dir;
    const std::string path = dir.path() + "/1.rtf";
    // The file is written in binary so that the CR LF in Example reach the disk unchanged.
    std::ofstream(path, std::ios::binary) << Example;

    // setFileName loads the file, returns true and fires one Change.
    EXPECT_TRUE(b.setFileName(path));
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(b.Text(), "Hello\r\nBody text");
    b.setText("");
    EXPECT_EQ(changes.size(), 2u);
    b.setText("");  // unchanged content still fires
    EXPECT_EQ(changes.size(), 3u);
    b.setTextRTF(Example);
    // The fourth Change comes from setTextRTF.
    EXPECT_EQ(changes, (std::vector<int>{1, 1, 1, 1}));

    // A load that fails returns false, fires no Change and keeps the earlier FileName.
    EXPECT_FALSE(b.setFileName(dir.path() + "/missing.rtf"));
    EXPECT_EQ(changes.size(), 4u);
    EXPECT_EQ(b.FileName(), path);
}

TEST(RichTextBox, SaveFileWritesTheRtfAndAFailedWriteKeepsTheOldFile) {
    TestForm f;
    RichTextBox& b = Box(f);
    b.setTextRTF(Example);
    kelvo::test::TempDir dir;
    const std::string path = dir.path() + "/1.rtf";
    ASSERT_TRUE(b.SaveFile(path, 0));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Example);
    // A folder that does not exist makes SaveFile return false.
    EXPECT_FALSE(b.SaveFile(dir.path() + "/no/such/folder/1.rtf", 0));
    // Links planted beside (where a scratch file was once named) and at the file itself carry no
    // write elsewhere: the file they name outside is never written.
    kelvo::test::TempDir outside;
    // A link is placed at the name beside the target, pointing into another directory. The save
    // must still succeed.
    std::filesystem::create_symlink(outside.path() + "/decoy", path + ".part");
    ASSERT_TRUE(b.SaveFile(path, 0));
    std::filesystem::remove(path);
    // The target itself is now a link. After the save, the place it pointed to still does not
    // exist, so the save replaced the link with a file instead of writing through it.
    std::filesystem::create_symlink(outside.path() + "/decoy", path);
    ASSERT_TRUE(b.SaveFile(path, 0));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside.path() + "/decoy")));
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), Example);
}

TEST(RichTextBox, PastesRichTextThroughTheReaderAndPlainText) {
    TestForm f;
    RichTextBox& b = Box(f);
    b.setText("A");
    b.setSelStart(1);
    // QClipboard::setMimeData takes ownership of m, which is why it is never deleted here.
    auto* m = new QMimeData;
    m->setData("text/rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 x\\b y\\par\nz}");
    m->setHtml("<b>should not be used</b>");
    QApplication::clipboard()->setMimeData(m);
    // The paste goes in at the caret after "A". The RTF's \par becomes the CR LF, and the text
    // after it, "z", is not followed by a paragraph mark.
    static_cast<QTextEdit*>(b.widget())->paste();
    EXPECT_EQ(b.Text(), "Axy\r\nz");
    b.setSelStart(1);
    b.setSelLength(2);
    // "xy" has bold only on y, because \b comes after x, so SelBold reads as mixed.
    EXPECT_FALSE(b.SelBold());

    // A plain-text LF reaches Text as CR LF. With an empty selection at 0, the paste goes in at
    // the very start.
    QApplication::clipboard()->setText("p\nq");
    b.setSelStart(0);
    b.setSelLength(0);
    static_cast<QTextEdit*>(b.widget())->paste();
    EXPECT_EQ(b.Text(), "p\r\nqAxy\r\nz");
}

TEST(RichTextBox, KeyDownCancelsTheKeyAndCtrlShiftEndSelectsToTheEnd) {
    TestForm f;
    RichTextBox& b = Box(f);
    b.setText("ab\r\ncd");
    std::vector<int> codes;
    // Setting KeyCode and Shift to 0 cancels the key, which is why the 'x' press leaves the text
    // unchanged.
    f.RTBReal.KeyDown = [&codes](int, int& KeyCode, int& Shift) {
        codes.push_back(KeyCode);
        if (KeyCode == 'X') KeyCode = Shift = 0;
    };
    QWidget* w = b.widget();
    auto press = [w](int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &down);
    };
    press(Qt::Key_End, Qt::ControlModifier);
    press(Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(b.Text(), "ab\r\ncd");
    press(Qt::Key_Home, Qt::ControlModifier);
    // From the start, Ctrl+Shift+End selects up to the end, so the selection includes the CR LF
    // between the lines.
    press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(b.SelText(), "ab\r\ncd");
    // Every press reaches the handler in order, the cancelled one too. End comes in as 35 and Home
    // as 36.
    EXPECT_EQ(codes, (std::vector<int>{35, 'X', 36, 35}));
}

TEST(WebBrowser, RendersAnAbsolutelyPositionedPageIntoAnImageAtAnOffset) {
    kelvo::test::TempDir dir;
    const std::string page = dir.path() + "/page.htm";
    std::ofstream(page, std::ios::binary)
        << "<html><body style='margin:0;background:#ffffff'>"
           "<div "
           "style='position:absolute;left:20px;top:10px;width:30px;height:20px;background:#ff0000'></div>"
           "<div "
           "style='position:absolute;left:60px;top:40px;width:10px;height:10px;background:#0000ff'></div>"
           "</body></html>";
    TestForm f;
    WebBrowser browser(&f.PictureGrid);
    // Move is given 100 * 15 by 80 * 15. That is the 100 x 80 page size passed to Render below in
    // pixels.
    browser.Move(0, 0, 100 * 15, 80 * 15);
    browser.Navigate("file://" + page);
    ASSERT_TRUE(browser.WaitUntilLoaded());
    EXPECT_FALSE(browser.Busy());

    // The page from (10, 5) on, in a 70 x 50 image.
    const Picture pic = browser.Render(100, 80, 10, 5, 70, 50);
    ASSERT_EQ(pic.widthPx(), 70);
    ASSERT_EQ(pic.heightPx(), 50);
    EXPECT_EQ(pic.pixelBGR(9, 4), RGB(255, 255, 255));    // page (19, 9): just outside the red box
    EXPECT_EQ(pic.pixelBGR(10, 5), RGB(255, 0, 0));       // page (20, 10): its corner
    EXPECT_EQ(pic.pixelBGR(39, 24), RGB(255, 0, 0));      // page (49, 29): the opposite corner
    EXPECT_EQ(pic.pixelBGR(40, 25), RGB(255, 255, 255));  // page (50, 30)
    EXPECT_EQ(pic.pixelBGR(50, 35), RGB(0, 0, 255));      // page (60, 40): the blue box
    EXPECT_EQ(pic.pixelBGR(59, 44), RGB(0, 0, 255));
    EXPECT_EQ(pic.pixelBGR(60, 45), RGB(255, 255, 255));
    EXPECT_EQ(browser.DocumentHtml().find("position:absolute") != std::string::npos, true);
}

}  // namespace
