// The rich text box's RTF: the writer's dialect, the reader on it and on other programs' RTF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/rtf_to_html.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

using namespace kelvo::platform::rtf;

namespace {

// Builds a CharFormat with only font and size set. halfPoints 20 means 10 points and is written as
// \fs20.
CharFormat Fmt(const std::string& font = "Arial", int halfPoints = 20) {
    CharFormat f;
    f.fontName = font;
    f.halfPoints = halfPoints;
    return f;
}
// Changes a copy and returns it, so each named format below is built from a fresh Fmt() and no
// shared one is altered. The lambdas capture nothing, so each converts to the function pointer.
CharFormat With(CharFormat f, void (*change)(CharFormat&)) {
    change(f);
    return f;
}
// Alignment 0 is left, 1 is right (\qr) and 2 is centred (\qc).
Paragraph Para(std::vector<Run> runs, int alignment = 0) { return Paragraph{alignment, std::move(runs)}; }

struct RoundTrip {
    const char* name;
    Document doc;
};

const CharFormat Bold = With(Fmt(), [](CharFormat& f) { f.bold = true; });
const CharFormat ItalicUnder = With(Fmt(), [](CharFormat& f) { f.italic = f.underline = true; });
// StrikeRed and Blue differ from the default in font, size and colour. Switching between them uses
// both the font table and the colour table.
const CharFormat StrikeRed = With(Fmt("Courier New", 24), [](CharFormat& f) {
    f.strike = true;
    f.color = 0x0000FF;
});
const CharFormat Blue = With(Fmt("Times New Roman", 36), [](CharFormat& f) { f.color = 0xFF0000; });
const CharFormat Super = With(Fmt(), [](CharFormat& f) { f.vertical = 1; });
const CharFormat Sub = With(Fmt(), [](CharFormat& f) { f.vertical = 2; });

// Each document covers one thing the writer must encode and the reader must restore.
// EmptyParagraphsKeepFormat holds runs with empty text, so an empty paragraph's format must
// survive. SpacesKept tests spaces next to control words: RTF takes the one space that ends a
// control word as part of it, so the writer must keep text spaces from being swallowed.
const std::vector<RoundTrip> RoundTrips = {
    {"Plain", Document{{Para({{Fmt(), "Hello world"}})}}},
    {"Empty", Document{{Para({})}}},
    {"Toggles", Document{{Para({{Fmt(), "a "}, {Bold, "bold"}, {ItalicUnder, " both"}, {Fmt(), " plain"}})}}},
    {"FontsColoursSizes", Document{{Para({{StrikeRed, "red struck"}, {Blue, " blue big"}, {Fmt(), " back"}}),
                                    Para({{Blue, "blue again"}, {StrikeRed, "red"}})}}},
    {"SuperSub", Document{{Para({{Fmt(), "x"}, {Super, "2"}, {Fmt(), "+y"}, {Sub, "i"}})}}},
    {"Alignments",
     Document{{Para({{Fmt(), "left"}}), Para({{Fmt(), "centre"}}, 2), Para({{Fmt(), "centre 2"}}, 2),
               Para({{Fmt(), "right"}}, 1), Para({{Fmt(), "left"}}, 0)}}},
    {"EmptyParagraphsKeepFormat",
     Document{{Para({{Blue, ""}}), Para({{Fmt(), "text"}}), Para({{Bold, ""}}), Para({{Fmt(), "end"}})}}},
    {"Escapes", Document{{Para({{Fmt(), "back\\slash {braces}\tand tab"}})}}},
    {"Windows1252",
     Document{{Para({{Fmt(), "caf\xC3\xA9 \xE2\x80\xA6 \xE2\x82\xAC \xC5\xA1 \xE2\x84\xA2"}})}}},
    {"BeyondWindows1252", Document{{Para({{Fmt(), "\xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x98\x80"}})}}},
    {"FontNamesBeyondAscii",
     Document{{Para({{Fmt("Caf\xC3\xA9 Sans"), "a"}, {Fmt(" \xD0\x9F Mono "), "b"}})}}},
    {"SpacesKept", Document{{Para({{Fmt(), "  two leading, two trailing  "}}), Para({{Bold, " "}})}}},
};

class WriterRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The document is written, read and written again. The second write must equal the first byte for
// byte and the plain text must match, so the reader must recover everything the writer encodes.
TEST_P(WriterRoundTrip, ReadsBackToTheSameBytesInTheConvertersDialect) {
    const Document& doc = GetParam().doc;
    const std::string first = Write(doc, "Arial");
    const Document back = Read(first);
    EXPECT_EQ(PlainText(back), PlainText(doc));
    EXPECT_EQ(Write(back, "Arial"), first);

    // The hard rules of the dialect: CR LF only, no blank line, no NUL, "{" ... "}" CR LF.
    EXPECT_EQ(first.front(), '{');
    EXPECT_EQ(first.substr(first.size() - 3), "}\r\n");
    EXPECT_EQ(first.find('\0'), std::string::npos);
    EXPECT_EQ(first.find("\r\n\r\n"), std::string::npos);
    // i - 1 and i + 1 always stay in range. The first byte is '{', so no LF can stand at 0, and
    // the last byte is '\n', so no CR can be last.
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] == '\n') {
            EXPECT_EQ(first[i - 1], '\r') << "bare LF at " << i;
        }
        if (first[i] == '\r') {
            EXPECT_EQ(first[i + 1], '\n') << "bare CR at " << i;
        }
    }
    EXPECT_NE(first.find("\\viewkind4\\uc1\\pard"), std::string::npos);
}

// Each instance takes its case's name, so a failing case is reported by name.
INSTANTIATE_TEST_SUITE_P(Documents, WriterRoundTrip, ::testing::ValuesIn(RoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtfWriter, WritesTheConvertersExampleAndItConvertsToTheExactHtml) {
    CharFormat hello = Fmt("Times New Roman", 24);
    hello.color = 0x0000FF;  // red as &H00BBGGRR
    hello.bold = true;
    // Alignment 2 gives the heading \qc. Its Times New Roman becomes f1 because the default Arial
    // holds f0.
    const Document doc{{Para({{hello, "Hello"}}, 2), Para({{Fmt("Arial", 20), "Body text"}})}};
    const std::string rtf = Write(doc, "Arial");
    EXPECT_EQ(rtf,
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Times New "
              "Roman;}}\r\n"
              "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
              "\\viewkind4\\uc1\\pard\\qc\\cf1\\f1\\fs24\\b Hello\\b0\\par\r\n"
              "\\pard\\cf0\\f0\\fs20 Body text\\par\r\n"
              "}\r\n");
    // The HTML converter gets the writer's output. The colour-table entry \red255\green0\blue0
    // comes out as #FF0000, and the centred heading as a table cell aligned to the centre.
    EXPECT_EQ(
        kelvo::content::RTF_To_HTML(rtf, "+H+G+CR+I"),
        "<table width=100%><tr><td align=\"center\"><font face=\"Times New Roman\" color=\"#FF0000\" "
        "size=3><b>Hello</b></font></td></tr></table><br>\r\n<font face=\"Arial\" size=2>Body text</font>");
}

// Other programs' RTF, one construct each, read to its exact text (UTF-8, CR LF paragraphs).
struct Foreign {
    const char* name;
    // RTF in a form the writer never produces, each case built around one construct.
    std::string rtf;
    // The expected PlainText, in UTF-8, with CR LF between paragraphs and none after the last. So
    // "Hello\par\nWorld\par" reads as "Hello\r\nWorld".
    std::string text;
};

const std::vector<Foreign> ForeignCases = {
    {"LfLineEnds", "{\\rtf1\\ansi Hello\\par\nWorld\\par\n}", "Hello\r\nWorld"},
    {"CrLfInsideText", "{\\rtf1\\ansi one \r\ntwo\r\n three\\par}", "one two three"},
    {"TableCellsAndRows",
     "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell "
     "B\\cell\\row\\trowd\\cellx1000\\pard\\intbl "
     "C\\cell\\row\\pard D\\par}",
     "A\tB\r\nC\r\nD"},
    {"NonBreakingSpace", "{\\rtf1\\ansi a\\~b}",
     "a\xC2\xA0"
     "b"},
    {"OptionalHyphen", "{\\rtf1\\ansi hy\\-phen}", "hyphen"},
    {"NonBreakingHyphen", "{\\rtf1\\ansi non\\_breaking}", "non-breaking"},
    {"Quotes", "{\\rtf1\\ansi \\lquote x\\rquote  \\ldblquote y\\rdblquote }",
     "\xE2\x80\x98x\xE2\x80\x99 \xE2\x80\x9Cy\xE2\x80\x9D"},
    {"Dashes", "{\\rtf1\\ansi a\\emdash b\\endash c}",
     "a\xE2\x80\x94"
     "b\xE2\x80\x93"
     "c"},
    {"Line", "{\\rtf1\\ansi one\\line two}", "one\r\ntwo"},
    {"AnsiCodePage", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "\xD0\x9F\xD1\x80\xD0\xB8"},
    {"FontCharset",
     "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset238 Arial CE;}}\\f1 \\'9c}",
     "\xC5\x9B"},
    {"UpperCaseHex", "{\\rtf1\\ansi caf\\'E9}", "caf\xC3\xA9"},
    {"BinInPicture", "{\\rtf1\\ansi A{\\pict\\wmetafile8\\bin4 }{}x}B}", "AB"},
    {"FieldKeepsResult",
     "{\\rtf1\\ansi see {\\field{\\*\\fldinst{HYPERLINK \"http://x.example/\"}}{\\fldrslt{\\ul link}}} now}",
     "see link now"},
    {"IgnorableDestination", "{\\rtf1\\ansi A{\\*\\generator Writer 1.0;}B}", "AB"},
    {"PictureHex", "{\\rtf1\\ansi A{\\pict\\pngblip\\picw10 89504e470d0a1a0a}B}", "AB"},
    {"UnknownWordsAndGroupsKeepText", "{\\rtf1\\ansi A\\frobnicate3 {\\gizmo B}C}", "ABC"},
    {"UnicodeWithFallback", "{\\rtf1\\ansi\\uc1 \\u8364?\\uc2 \\u-3913\\'3f\\'3f}",
     "\xE2\x82\xAC\xEF\x82\xB7"},
    {"BackslashNewlineIsParagraph", "{\\rtf1\\ansi one\\\ntwo}", "one\r\ntwo"},
    {"TablesOfTheHeaderSkipped",
     "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}{\\colortbl;\\red255\\green255\\blue255;}"
     "{\\stylesheet{\\s1 Heading;}}{\\info{\\title T}}\\f0 body}",
     "body"},
    {"ControlCharactersAreNotText",
     "{\\rtf1\\ansi a\x01"
     "b\\'7f\\'02c}",
     "abc"},
    {"UnbalancedBraces", "{\\rtf1\\ansi {open {deeper", "open deeper"},
    {"BinPastTheEnd", "{\\rtf1\\ansi A\\bin999 xyz", "A"},
};

class ReadsForeign : public ::testing::TestWithParam<Foreign> {};

// Only the plain text is compared. The formatting of foreign RTF is checked in the test below.
TEST_P(ReadsForeign, ToItsExactText) { EXPECT_EQ(PlainText(Read(GetParam().rtf)), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Constructs, ReadsForeign, ::testing::ValuesIn(ForeignCases),
                         [](const auto& info) { return std::string(info.param.name); });

// \plain resets the character format before each paragraph and \pard resets alignment. The colour
// table's leading ';' makes entry 0 the default, so \cf1 is the green entry.
TEST(RtfReader, ForeignFormattingArrivesInTheBoxsDialect) {
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}"
        "{\\colortbl;\\red0\\green128\\blue0;}\n"
        "\\pard\\qc\\plain\\f1\\fs28\\cf1\\b\\i Title\\par\n"
        "\\pard\\plain\\f0\\fs24 {\\ul under}{\\strike struck}\\par\n}";
    const Document d = Read(rtf);
    ASSERT_EQ(d.paragraphs.size(), 2u);
    EXPECT_EQ(d.paragraphs[0].alignment, 2);
    const CharFormat& title = d.paragraphs[0].runs.at(0).format;
    EXPECT_EQ(title.fontName, "Arial");
    EXPECT_EQ(title.halfPoints, 28);
    // \red0\green128\blue0 stored as 0x00BBGGRR gives 0x008000.
    EXPECT_EQ(title.color, std::optional<std::uint32_t>(0x008000));
    EXPECT_TRUE(title.bold && title.italic);
    EXPECT_EQ(d.paragraphs[1].alignment, 0);
    // A brace group ends its formatting at its closing brace. So the two groups give two runs, and
    // the struck run carries no underline from the group before it.
    ASSERT_EQ(d.paragraphs[1].runs.size(), 2u);
    EXPECT_TRUE(d.paragraphs[1].runs[0].format.underline);
    EXPECT_TRUE(d.paragraphs[1].runs[1].format.strike);
    EXPECT_FALSE(d.paragraphs[1].runs[1].format.underline);
    EXPECT_EQ(d.paragraphs[1].runs[1].format.fontName, "Times");
}

}  // namespace
