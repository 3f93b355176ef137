#include "rtf_to_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo::content {
namespace {

constexpr const char* kOpts = "+H+G+CR+I";

// A document as the rich text box writes it: font 0 Arial, font 1 Times New Roman, colour 1 red.
std::string Doc(const std::string& body) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New "
           "Roman;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
           "\\viewkind4\\uc1" +
           body + "\r\n}\r\n";
}

struct Case {
    const char* name;
    std::string rtf;
    std::string html;
    const char* options = kOpts;
};

class Converts : public ::testing::TestWithParam<Case> {};

TEST_P(Converts, ToExactHtml) {
    const Case& c = GetParam();
    EXPECT_EQ(RTF_To_HTML(c.rtf, c.options), c.html);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

const std::string kArial2 = "<font face=\"Arial\" size=2>";
const std::string kCentre = "<table width=100%><tr><td align=\"center\">";
const std::string kRight = "<table width=100%><tr><td align=\"right\">";

INSTANTIATE_TEST_SUITE_P(
    Examples, Converts,
    ::testing::Values(
        Case{"WorkedExample",
             "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times "
             "New Roman;}}\r\n"
             "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
             "\\viewkind4\\uc1\\pard\\qc\\cf1\\f1\\fs24 Hello \\b world\\b0 !\\par\r\n"
             "}",
             kCentre + "<font face=\"Times New Roman\" color=\"#FF0000\" size=3>Hello "
                       "<b>world</b>!</font></td></tr></table>"},
        Case{"TwoParagraphsAsTheEditorWritesThem",
             Doc("\\pard\\qc\\cf1\\f1\\fs24\\b Hello\\b0\\par\r\n\\pard\\cf0\\f0\\fs20 Body text\\par"),
             kCentre +
                 "<font face=\"Times New Roman\" color=\"#FF0000\" "
                 "size=3><b>Hello</b></font></td></tr></table><br>\r\n" +
                 kArial2 + "Body text</font>"},
        Case{"ElementsSwitchedOnTogetherNest", Doc("\\pard\\f0\\fs20 Hello \\b\\i world\\b0\\i0  again\\par"),
             kArial2 + "Hello <b><i>world</i></b> again</font>"},
        Case{"ClosingAnOuterElementReopensTheInnerOne",
             Doc("\\pard\\f0\\fs20 zero \\b one \\i two\\b0 three\\i0 four\\par"),
             kArial2 + "zero <b>one <i>two</i></b><i>three</i>four</font>"},
        Case{"ParagraphBreakBetweenParagraphsOnly", Doc("\\pard\\f0\\fs20 Hello\\par World\\par\\par\\par"),
             kArial2 + "Hello<br>\r\nWorld</font>"},
        Case{"LineBreaksWithoutCrOption", Doc("\\pard\\f0\\fs20 Hello\\par World\\par"),
             kArial2 + "Hello<br>World</font>", "+H"},
        Case{"GroupEndResetsTheFont", Doc("\\pard\\f0\\fs20 a {\\b bold} plain\\par"),
             kArial2 + "a <b>bold</b></font> plain"},
        Case{"RightAlignmentStaysOpenUntilPard", Doc("\\pard\\qr right\\par next\\par\\pard plain\\par"),
             kRight + "right<br>\r\nnext</td></tr></table><br>\r\nplain"},
        Case{"ColourChangeWithinText", Doc("\\pard\\f0\\fs20 a\\cf1 b\\cf0 c\\par"),
             kArial2 + "a</font><font face=\"Arial\" color=\"#FF0000\" size=2>b</font>" + kArial2 +
                 "c</font>"},
        Case{"StrikeUnderlineSubscript",
             Doc("\\pard\\strike s\\strike0\\ul u\\ulnone x\\sub 2\\nosupersub y\\par"),
             "<s>s</s><u>u</u>x<sub>2</sub>y"},
        Case{"BulletList",
             Doc("\\pard\\f0\\fs20 Intro\\par\r\n"
                 "{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360 "
                 "one\\par\r\n"
                 "{\\pntext\\f1\\'b7\\tab}two\\par\r\n"
                 "\\pard after\\par"),
             kArial2 + "Intro</font><br>\r\n<li>" + kArial2 + "one</font></li>\r\n<li>" + kArial2 +
                 "two</font></li>\r\n" + kArial2 + "after</font>"},
        Case{"PicturesAndStarDestinationsAreSkipped",
             Doc("\\pard {\\*\\generator Writer 1.0;}a{\\pict\\wmetafile8 0102{\\x}03}b\\par"), "ab"},
        Case{"ColourRestatedPerParagraphDoesNotNest",
             Doc("\\pard\\cf1\\fs20 a\\par\r\n\\pard\\cf1\\fs20 b\\par\r\n\\pard\\cf1\\fs20 c\\par"),
             "<font face=\"Arial\" color=\"#FF0000\" size=2>a<br>\r\nb<br>\r\nc</font>"},
        Case{"ColourRestatedInsideBold", Doc("\\pard\\cf1 a\\b\\cf1 b\\b0 c\\par"),
             "<font face=\"Arial\" color=\"#FF0000\">a<b>b</b>c</font>"},
        Case{"InfoAndStylesheetGroupsAreDropped",
             "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}\r\n\\pard text\\par\r\n}", "text"}),
    CaseName);

// Paragraph, alignment and list rules.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, Converts,
    ::testing::Values(Case{"AlignmentWithinAParagraphWaitsForTheNext", "\\pard a\\qc b\\par c",
                           "ab<br>\r\n" + kCentre + "c</td></tr></table>"},
                      Case{"PardClosesTheTableAndReopensWhatWasInside", "\\pard\\qr\\b a\\pard b",
                           kRight + "<b>a</b></td></tr></table><b>b</b>"},
                      Case{"PlainKeepsTheAlignmentTable", "\\pard\\qc\\b a\\plain b\\par",
                           kCentre + "<b>a</b>b</td></tr></table>"},
                      Case{"GroupEndKeepsTheAlignmentTable", "\\pard\\qc a{\\b b}c\\par",
                           kCentre + "a<b>b</b>c</td></tr></table>"},
                      Case{"SuperscriptNotQueuedAgainWhileOutermost", "\\super\\strike a\\strike b\\super c",
                           "<sup><s>a<s>bc</s></s></sup>"},
                      Case{"PardDropsAQueuedListItem", "\\bullet a\\bullet\\pard b", "<li>a</li>\r\nb"},
                      Case{"WithAListTablePardKeepsAQueuedListItem",
                           "{\\*\\listtable{\\list\\listid1}}\\bullet a\\bullet\\pard b",
                           "<li>a</li>\r\n<li>b</li>"},
                      Case{"BulletTextAfterPntxtaIsSkipped", "a\\pntxta\\'b7 b", "a b"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    TextAndTokens, Converts,
    ::testing::Values(Case{"Empty", "", ""}, Case{"PlainLine", "just a line of text", "just a line of text"},
                      Case{"MarkupCharactersUnchanged", "a<b&c>", "a<b&c>"},
                      Case{"LinesLoseLeadingSpacesKeepTrailing", "  lead  \r\nx", "lead  x"},
                      Case{"TabConsumesItsSpace", "x\\tab y", "x\ty"},
                      Case{"EscapedSymbols", "a\\\\b\\{c\\}d", "a\\b{c}d"},
                      Case{"HexEscape", "a\\'e4b",
                           "a\xE4"
                           "b"},
                      Case{"UpperCaseHexDropped", "a\\'E4b", "ab"}, Case{"Ellipsis", "wait\\'85", "wait..."},
                      Case{"TradeMarkAsSuperscript", "x\\'99 y", "x<sup>TM</sup> y"},
                      Case{"UnknownWordsIgnoredWithTheirSpace", "\\lang1033\\kerning0 a\\expndtw10 b", "ab"},
                      Case{"BoldWithNumberDoesNothing", "\\b1 a\\ul1 b", "ab"},
                      Case{"BlankRunWritesNoTags", "\\b   \\b0 x", "  x"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Sizes, Converts,
    ::testing::Values(
        Case{"Half72", Doc("\\pard\\fs72 a"), "<font face=\"Arial\" size=8>a</font>"},
        Case{"Half56", Doc("\\pard\\fs56 a"), "<font face=\"Arial\" size=8>a</font>"},
        Case{"Half13", Doc("\\pard\\fs13 a"), "<font face=\"Arial\" size=1>a</font>"},
        Case{"Half28", Doc("\\pard\\fs28 a"), "<font face=\"Arial\" size=4>a</font>"},
        // A font name from the document's table cannot end its attribute.
        Case{"FontNameIsAnAttributeValue",
             "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial\"><img src=x onerror='y'>&;}}\r\n\\pard\\f0\\fs20 "
             "a\\par\r\n}",
             "<font face=\"Arial&quot;&gt;&lt;img src=x onerror=&#39;y&#39;&gt;&amp;\" size=2>a</font>"},
        Case{"DefaultSizeLeftOut", Doc("\\pard\\fs20 a\\fs24 b"),
             "<font face=\"Arial\">a</font><font face=\"Arial\" size=3>b</font>", "+F=2"},
        Case{"FacesNotApplied", Doc("\\pard\\f1\\fs20 a"), kArial2 + "a</font>", "-FF"},
        Case{"FaceFromTheTable", Doc("\\pard\\f1 a"), "<font face=\"Times New Roman\">a</font>"}),
    CaseName);

// Characters the escape table of old dropped come out as character references.
INSTANTIATE_TEST_SUITE_P(
    CharacterReferences, Converts,
    ::testing::Values(Case{"Euro", "\\'80 5", "&#8364; 5"},
                      Case{"CurlyQuotes", "\\'91a\\'92 \\'93b\\'94", "&#8216;a&#8217; &#8220;b&#8221;"},
                      Case{"Dashes", "a\\'96b\\'97c", "a&#8211;b&#8212;c"},
                      Case{"RegisteredAndNoBreakSpace", "R\\'ae\\'a0x", "R&#174;&#160;x"},
                      Case{"UnicodeWithFallbackInTheWord", "\\u8364?abc def", "&#8364;abc def"},
                      Case{"UnicodeWithFallbackAfterTheSpace", "\\u233 ey", "&#233;y"},
                      Case{"UnicodeWithEscapedFallback", "\\u8364\\'80 after", "&#8364; after"},
                      Case{"UnicodeFallbackThenSpace", "x\\u8211? y", "x&#8211; y"},
                      Case{"UnicodeNegative", "\\u-4064?", "&#61472;"},
                      Case{"UnicodeWithoutFallback", "\\uc0\\u233 x", "&#233;x"},
                      Case{"UnicodeSurrogatePair", "\\u-10179?\\u-8704?!", "&#128512;!"},
                      Case{"UnicodeInsideFormatting", Doc("\\pard\\b \\u8364?\\b0 x"), "<b>&#8364;</b>x"}),
    CaseName);

// Broken input still gives HTML and keeps the text it holds.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Converts,
    ::testing::Values(
        Case{"UnclosedGroup", "{\\b bold", "<b>bold</b>"},
        Case{"ExtraClosingBraces", "\\b bold}}}} tail", "<b>bold</b> tail"}, Case{"OnlyBraces", "{{{{}}", ""},
        Case{"LoneBackslash", "\\", ""}, Case{"TextThenTruncatedWord", "abc\\", "abc\\"},
        Case{"TruncatedEscape", "abc\\'e", "abc"},
        Case{"UnclosedFontTable", "{\\rtf1{\\fonttbl{\\f0 Arial;}\\f0\\fs20 x", ""},
        Case{"FontNumberOutsideTheTable", Doc("\\pard\\f7\\fs20 x"), kArial2 + "x</font>"},
        Case{"FontWordWithoutAnyTable", "\\f0\\fs20 x", kArial2 + "x</font>"},
        Case{"ColourOutsideTheTable", Doc("\\pard\\cf9 x"), "<font face=\"Arial\">x</font>"},
        Case{"HugeNumbers", "\\cf99999999999999\\fs99999999999999999999 a\\f99999999999999999 b\\f-1 c",
             "<font face=\"Arial\" size=8>abc</font>"},
        Case{"HugeDefaultSize", "\\fs20 a", "<font face=\"Arial\" size=2>a</font>", "+F=9999999999999"},
        Case{"NulAndControlBytes", std::string("a\0b\x01\x7f\xff", 6), std::string("a\0b\x01\x7f\xff", 6)},
        Case{"UnclosedSkippedGroup", "a{\\*\\x never closed", "a"}),
    CaseName);

TEST(RtfToHtml, LongDocumentsConvertWhole) {
    // Past 32767 characters: an empty line far into the document and many trailing paragraph breaks.
    const std::string text(40000, 'a');
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\r\n\\pard " + text + "\r\n\r\nb";
    for (int i = 0; i < 7000; ++i) rtf += "\\par";
    rtf += "}";
    EXPECT_EQ(RTF_To_HTML(rtf, kOpts), text + "b");
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(RtfToHtml, ManyParagraphsKeepTheirFormatting) {
    std::string body;
    for (int i = 0; i < 1000; ++i) body += "\\pard\\qc\\cf1\\f1\\fs24 p\\b bold\\b0  \\i it\\i0\\par\r\n";
    const std::string html = RTF_To_HTML(Doc(body), kOpts);
    EXPECT_EQ(Count(html, "<b>bold </b>"), 1000);
    EXPECT_EQ(Count(html, "<i>it</i>"), 1000);
    EXPECT_EQ(Count(html, "<table"), 1000);
    EXPECT_EQ(Count(html, "</td></tr></table>"), 1000);
    EXPECT_EQ(Count(html, "<font"), Count(html, "</font>"));
    EXPECT_LE(Count(html, "<font"), 1000);
}

TEST(RtfToHtml, WordsThatQueueAnElementEveryTimeDoNotPileUpWithoutEnd) {
    for (const std::string unit : {"\\bullet x", "\\qc x", "\\cf1 x"}) {
        std::string rtf;
        for (int i = 0; i < 2000; ++i) rtf += unit;
        const std::string html = RTF_To_HTML(rtf, kOpts);
        EXPECT_EQ(Count(html, "x"), 2000) << unit;
        EXPECT_LE(html.size(), 2000 + 256 * 32) << unit;
    }
}

TEST(RtfToHtml, NothingCarriesOverIntoTheNextConversion) {
    // A document ending right after "\pntxtb" must not eat the first word of the next one.
    RTF_To_HTML("x\\pntxtb", kOpts);
    EXPECT_EQ(RTF_To_HTML("hello", kOpts), "hello");
    // Neither the colour table nor the default size of an earlier document applies to a later one.
    RTF_To_HTML(Doc("\\pard x"), "+F=2");
    EXPECT_EQ(RTF_To_HTML("\\cf1\\fs20 y", kOpts), "<font face=\"Arial\" size=2>y</font>");
    // Stacks, queues and pending breaks start empty.
    RTF_To_HTML("\\b\\i\\qc\\bullet unclosed\\par\\par", kOpts);
    EXPECT_EQ(RTF_To_HTML("plain", kOpts), "plain");
}

}  // namespace
}  // namespace kelvo::content
