#include "rtf_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo::content {
namespace {

TEST(RtfText, TrimLineBreaks) {
    struct Case {
        std::string in, out;
    };
    for (const auto& c :
         std::vector<Case>{{"\r\n  abc\r", "  abc"},  // spaces uncovered by the line-end step stay
                           {"  abc  ", "abc"},
                           {" \r\n\n\rx y\n\r\n ", "x y"},
                           {"\r\n", ""},
                           {"", ""}})
        EXPECT_EQ(Trim_Line_Breaks(c.in), c.out) << c.in;
}

TEST(RtfText, ExtractGroupTakesTheEnclosingGroupOut) {
    std::string doc = "ab{\\fonttbl{\\f0 Arial;}}cd";
    EXPECT_EQ(Extract_RTF_Group(doc, doc.find("\\fonttbl")), "{\\fonttbl{\\f0 Arial;}}");
    EXPECT_EQ(doc, "abcd");

    // The blank line left where the group was collapses to one line break.
    doc = "x\r\n{\\info{\\title t}}\r\n\r\ny";
    EXPECT_EQ(Extract_RTF_Group(doc, doc.find("\\info")), "{\\info{\\title t}}");
    EXPECT_EQ(doc, "x\r\n\r\ny");

    // A closing brace that is the very last character stays behind; no opening brace: from the second
    // character.
    doc = "{\\colortbl ;}";
    EXPECT_EQ(Extract_RTF_Group(doc, 1), "{\\colortbl ;");
    EXPECT_EQ(doc, "}");
    doc = "\\colortbl;\\red1;}x";
    EXPECT_EQ(Extract_RTF_Group(doc, 0), "colortbl;\\red1;}");
    EXPECT_EQ(doc, "\\x");
}

TEST(RtfText, ExtractGroupBeyondSixteenBitPositions) {
    const std::string filler(40000, 'a');
    std::string doc = filler + "{\\stylesheet{x}}\r\n\r\n" + filler + "\r\n\r\nz";
    EXPECT_EQ(Extract_RTF_Group(doc, doc.find("\\stylesheet")), "{\\stylesheet{x}}");
    EXPECT_EQ(doc, filler + "\r\n" + filler + "\r\nz");
}

TEST(RtfText, ColourTable) {
    EXPECT_EQ(Parse_Colour_Table("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"),
              (std::vector<std::string>{"", "FF0000", "008000"}));
    EXPECT_EQ(Parse_Colour_Table("{\\colortbl ;\\red255\\green128\\blue0;}"),
              (std::vector<std::string>{"", "FF8000"}));
    // Colour 0 written out is not an entry; a table without its ";}" end gives no colours.
    EXPECT_EQ(Parse_Colour_Table("{\\colortbl\\red0\\green0\\blue0;\\red1\\green2\\blue3;}"),
              (std::vector<std::string>{"", "010203"}));
    EXPECT_EQ(Parse_Colour_Table("{\\colortbl ;\\red255\\green0\\blue0"), (std::vector<std::string>{""}));
}

TEST(RtfText, FontTable) {
    EXPECT_EQ(Parse_Font_Table(
                  "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}"),
              (std::vector<std::string>{"Arial", "Times New Roman"}));
    // A nested group before the name is passed over; numbering stops at the first gap.
    EXPECT_EQ(Parse_Font_Table("{\\fonttbl{\\f0\\fnil{\\*\\panose 020b0604}Verdana;}{\\f2 Gap;}}"),
              (std::vector<std::string>{"Verdana"}));
    EXPECT_EQ(Parse_Font_Table("{\\fonttbl{\\f0 Arial;}"), (std::vector<std::string>{""}));
    EXPECT_TRUE(Parse_Font_Table("{\\colortbl ;}").empty());
}

TEST(RtfText, HexCharacters) {
    struct Case {
        std::string hh, text;
    };
    for (const auto& c :
         std::vector<Case>{{"e9", "\xE9"},
                           {"e4", "\xE4"},
                           {"a1", "\xA1"},
                           {"ff", "\xFF"},
                           {"ad", "\xAD"},
                           {"00", " "},
                           {"85", "..."},
                           {"9a", "\x9A"},
                           {"9e", "\x9E"},
                           {"99", "<rtf>:\\super TM\\nosupersub"},
                           {"E9", ""},
                           {"5c", ""},
                           {"7b", ""},
                           {"e", ""},
                           {"", ""},
                           {"zz", ""},
                           {"81", ""},
                           // Characters the escape table of old dropped: written as character references.
                           {"80", "&#8364;"},
                           {"91", "&#8216;"},
                           {"92", "&#8217;"},
                           {"93", "&#8220;"},
                           {"94", "&#8221;"},
                           {"96", "&#8211;"},
                           {"97", "&#8212;"},
                           {"ae", "&#174;"},
                           {"a0", "&#160;"},
                           {"8c", "&#338;"}})
        EXPECT_EQ(RTF_Hex_Char(c.hh), c.text) << c.hh;
}

TEST(RtfText, ReplaceText) {
    EXPECT_EQ(Replace_Text("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(Replace_Text("aaa", "", "x"), "aaa");
    EXPECT_EQ(Replace_Text("\r\n\r\n\r\n", "\r\n\r\n", "\r\n"), "\r\n\r\n");
    const std::string longText = std::string(40000, 'x') + "<br>";
    EXPECT_EQ(Replace_Text(longText, "<br>", ""), std::string(40000, 'x'));
}

TEST(RtfText, IsDigit) {
    EXPECT_FALSE(Is_Digit(""));
    EXPECT_TRUE(Is_Digit("7"));
    EXPECT_TRUE(Is_Digit("0"));
    EXPECT_FALSE(Is_Digit("a"));
    EXPECT_FALSE(Is_Digit("12"));
}

}  // namespace
}  // namespace kelvo::content
