// The compatibility check of pages and archives.

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "reader/fixtures.h"
#include "reader/reader_p.h"
#include "shared/file_ops.h"
#include "support/temp_dir.h"

namespace kelvo::test {
namespace {

using reader::Archive_Check;
using reader::Page_Check;

// Gives n empty lines. The hotspot cases use it to put the anchor 999 or 1000 lines after its div,
// one line on each side of the limit Page_Check keeps.
std::vector<std::string> Blanks(int n) { return std::vector<std::string>(static_cast<std::size_t>(n), ""); }

// Joins line lists in the order given, so one case can mix single lines, fixture blocks and runs
// of blanks.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The anchor line that hotspot cases use. It carries the transparent picture, and the case "an
// anchor without the transparent picture" shows that a page without it is refused.
const std::string Anchor = "<a href='www.example.com'>" + Img();

// Each row is a page written out whole and the result Page_Check should give for it. The row name
// says which rule the row tests.
TEST(PageCheck, Table) {
    struct Case {
        const char* name;
        std::string page;
        bool compatible;
    } cases[] = {
        {"no blocks: read again for </body>", Page(BodyLine(""), {}), true},
        {"body line without background", Lines({"<html>", "<body bgcolor='FFFFFF'>", "</body>", "</html>"}),
         false},
        {"no body line", Lines({"<html>", "</body>", "</html>"}), false},
        {"blank lines before the body and capitals",
         Lines({"", "", "<HTML>", "<BODY BGCOLOR='FFFFFF' BACKGROUND=''>", "",
                "<DIV ID='PICTURE1a' "
                "style='background-image:url(p/a.jpg); LEFT:1px;TOP:2px;WIDTH:3px;HEIGHT:4px;'></DIV>",
                "</BODY>", "</HTML>"}),
         true},
        {"every kind of block",
         Page(BodyLine("pictures/w.gif"), Join({{PictureLine(1, "pictures/a.jpg")},
                                                TextBlock(1, {"{\\rtf1 x}"}),
                                                HotspotBlock(1, Anchor)})),
         true},
        {"a text whose RTF holds lines of a page",
         Page(BodyLine(""), TextBlock(1, {"{\\rtf1 x\\par", "<div>hello</div>\\par",
                                          "<div id='picture1a'>\\par", "</body>\\par", "</html>\\par", "}"})),
         true},
        {"an RTF comment that is never closed",
         Lines({BodyLine(""), "<div id='text1a' style='left:1px;top:1px;width:1px;height:1px;'>", "</div>",
                "<!--", "x", "</body>", "</html>"}),
         false},
        {"a label block",
         Page(BodyLine(""), {"<div id='label1' style='left:1px;top:1px;width:1px;height:1px;'>"}), false},
        {"a picture without height",
         Page(BodyLine(""), {"<div id='picture1a' style='left:1px;top:1px;width:1px;'>"}), false},
        {"a text block whose next line is blank",
         Page(BodyLine(""), {"<div id='text1a' style='left:1px;top:1px;width:1px;height:1px;'>", ""}), true},
        {"a text block without its </div>",
         Lines({"<body bgcolor='FFFFFF' background=''>",
                "<div id='text1a' style='left:1px;top:1px;width:1px;height:1px;'>", "x", "y"}),
         false},
        {"999 blanks before the hotspot anchor",
         Page(BodyLine(""), Join({{HotspotDiv(1)}, Blanks(999), {Anchor, "</div>", "</a>"}})), true},
        {"1000 blanks before the hotspot anchor",
         Page(BodyLine(""), Join({{HotspotDiv(1)}, Blanks(1000), {Anchor, "</div>", "</a>"}})), false},
        {"an anchor without the transparent picture",
         Page(BodyLine(""), {HotspotDiv(1), "<a href='x.htm'>", "</div>", "</a>"}), false},
        {"the file ends after a hotspot line", Lines({BodyLine(""), HotspotDiv(1)}), false},
        {"no </html>", Lines({BodyLine(""), "</body>"}), false},
        {"a lone LF does not end a line", "<body bgcolor='FFFFFF' background=''>\n</body>\n</html>\n", false},
    };
    // All rows are written to the same path in one temporary folder, and each is checked right
    // after it is written.
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir / "page.htm";
        ASSERT_TRUE(WriteWholeFile(path, c.page));
        // The row name goes into the failure message, so a failing row can be found in the table.
        EXPECT_EQ(Page_Check(path), c.compatible) << c.name;
    }
}

// A file that is missing and a folder with a page's name are both refused, not read as an empty
// page.
TEST(PageCheck, AFileThatCannotBeReadIsNotCompatible) {
    TempDir dir;
    EXPECT_FALSE(Page_Check(dir / "missing.htm"));
    std::filesystem::create_directory(dir / "folder.htm");
    EXPECT_FALSE(Page_Check(dir / "folder.htm"));
}

// The file is 2 * MaxLineBytes + 10 bytes with no line end. Page_Check refuses it, and PageFile
// gives back one line of exactly MaxLineBytes and then no more lines, because the rest of that run
// is never returned as a line.
TEST(PageCheck, AHugeBinaryLineIsCappedAndRefused) {
    TempDir dir;
    const std::string path = dir / "binary.htm";
    std::string bytes(reader::MaxLineBytes * 2 + 10, '\x01');
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    EXPECT_FALSE(Page_Check(path));
    reader::PageFile f(path);
    std::string line;
    ASSERT_TRUE(f.Next(line));
    EXPECT_EQ(line.size(), reader::MaxLineBytes);
    EXPECT_FALSE(f.Next(line));
}

// Line ends as Line Input reads them, and CRs before a CR LF (a page converted twice) as one line
// end with it; read line by line, in place and in pieces alike, across the reading blocks. A line
// longer than a block is read in place by its start, and whole in pieces.
TEST(PageFileLines, LineEnds) {
    // This is 65536 bytes, which makes the "longer than a block" rows and the cut line ends below.
    const std::string longLine(std::size_t(1) << 16, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"a CR alone", "a\rb\r", {"a", "b"}},
        {"a LF alone stays", "a\nb\r\n", {"a\nb"}},
        {"CR CR LF", "a\r\r\nb\r\r\n\r\r\nc", {"a", "b", "", "c"}},
        {"CR CR CR LF", "a\r\r\r\nb", {"a", "b"}},
        {"two CRs alone", "a\r\rb", {"a", "", "b"}},
        {"CR CR at the end", "a\r\r", {"a", ""}},
        {"lines longer than a block",
         longLine + "yz\r\r\n" + longLine + longLine + "\nw",
         {longLine + "yz", longLine + longLine + "\nw"}},
    };
    TempDir dir;
    const std::string path = dir / "lines.htm";
    // A long line is shown by its length.
    auto shown = [](std::string_view line) {
        // Lines over 20 bytes are compared and printed by their length. For example, longLine +
        // "yz" shows as "<65538 bytes>".
        return line.size() > 20 ? "<" + std::to_string(line.size()) + " bytes>" : std::string(line);
    };
    // Reads the same file three ways. Next gives whole lines, NextView gives each line cut to its
    // first ReadAheadBytes, and NextPiece gives pieces of at most ReadAheadBytes that are joined
    // until ends is set.
    auto expect = [&](const std::string& bytes, const std::vector<std::string>& lines,
                      const std::string& name) {
        ASSERT_TRUE(WriteWholeFile(path, bytes));
        std::vector<std::string> want, wantViewed, got, viewed, pieced;
        for (const auto& line : lines) {
            want.push_back(shown(line));
            // NextView gives only the start of a line, as much as fits in the read-ahead, so the
            // expected line is cut the same way.
            wantViewed.push_back(shown(line.substr(0, reader::ReadAheadBytes)));
        }
        // Three separate readers, so each way starts from the beginning of the file.
        reader::PageFile f(path), g(path), h(path);
        for (std::string line; f.Next(line);) got.push_back(shown(line));
        // After the last line, Tell must equal the file size. This shows the reader has used every
        // byte, including a trailing CR or CR CR LF.
        EXPECT_EQ(f.Tell(), static_cast<long long>(bytes.size())) << name;
        for (std::string_view line; g.NextView(line);) viewed.push_back(shown(line));
        std::string line;
        bool ends = false;
        for (std::string_view piece; h.NextPiece(piece, ends);) {
            EXPECT_LE(piece.size(), reader::ReadAheadBytes) << name;
            line += piece;
            // std::exchange hands over the joined line and leaves it empty for the next line.
            if (ends) pieced.push_back(shown(std::exchange(line, std::string())));
        }
        EXPECT_EQ(got, want) << name;
        EXPECT_EQ(viewed, wantViewed) << name;
        EXPECT_EQ(pieced, want) << name;
    };
    for (const auto& c : cases) expect(c.bytes, c.lines, c.name);
    // A line end cut by the end of a block, at each of its bytes.
    for (std::size_t cut = 0; cut < 3; ++cut) {
        const std::string head = longLine.substr(cut + 1);
        // head is 65535, 65534 or 65533 bytes long, so the three bytes of CR CR LF start 1, 2 or 3
        // bytes before offset 65536.
        expect(head + "\r\r\nnext\r\n", {head, "next"}, "CR CR LF across blocks " + std::to_string(cut));
    }
}

TEST(ArchiveCheck, Table) {
    // The archive as the fixture writes it: an empty page and no parts. Each row changes one
    // header line of it.
    const std::string html = Page(BodyLine(""), {});
    std::string good = Archive(html, {});
    // from must appear in good. If it did not, find would return npos and replace would throw
    // out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* name;
        std::string archive;
        bool compatible;
    } cases[] = {
        {"as written", good, true},
        {"content type in capitals", replaced("Content-Type: text/html;", "CONTENT-TYPE: TEXT/HTML;"), false},
        {"a trailing blank on the boundary line",
         replaced("    boundary=\"----=_NextPart_message\";", "    boundary=\"----=_NextPart_message\"; "),
         false},
        {"one blank in the transfer encoding",
         replaced("Content-Transfer-Encoding:  7bit", "Content-Transfer-Encoding: 7bit"), false},
        {"no closing boundary", replaced("------=_NextPart_message--", ""), false},
        {"the type line indented by blanks only counts exactly",
         replaced("    type=\"text/html\"", "\ttype=\"text/html\""), false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir / "a.mht";
        ASSERT_TRUE(WriteWholeFile(path, c.archive));
        // Every archive still passes as a page, so each false result comes from Archive_Check
        // alone: letter case, a trailing blank, the number of blanks, a tab in place of blanks, or
        // a missing closing boundary.
        EXPECT_TRUE(Page_Check(path)) << c.name;
        EXPECT_EQ(Archive_Check(path), c.compatible) << c.name;
    }
}

}  // namespace
}  // namespace kelvo::test
