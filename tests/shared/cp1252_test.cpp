// Windows-1252 <-> UTF-8 at the edge of the text boxes.

#include <gtest/gtest.h>

#include "shared/cp1252.h"

namespace kelvo {
namespace {

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, KnownCharacters) {
    struct Case {
        const char* cp1252;
        const char* utf8;
    } cases[] = {
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80", "\xE2\x82\xAC"},                    // euro sign
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},  // curly quotes
        {"\x96\x97", "\xE2\x80\x93\xE2\x80\x94"},    // dashes
        {"\xAE\xA0", "\xC2\xAE\xC2\xA0"},            // registered sign, no-break space
        {"\x9F", "\xC5\xB8"},                        // Y with diaeresis
        {"a\r\nb", "a\r\nb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Cp1252, UnmappableAndMalformedBecomeTheReplacement) {
    EXPECT_EQ(Utf8ToCp1252("x\xE2\x86\x92y"), "x?y");       // arrow: no byte for it
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80", '_'), "_");  // emoji
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");                 // cut short
    EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");              // overlong
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???");         // surrogate
    EXPECT_EQ(CodePointToCp1252(0x2192), -1);
    EXPECT_EQ(CodePointToCp1252(0x20AC), 0x80);
}

// A text file that holds UTF-8, or Windows-1252 where a byte is no part of well-formed UTF-8.
TEST(Cp1252, WellFormedUtf8FromEitherEncoding) {
    struct Case {
        const char* text;
        const char* utf8;
    } cases[] = {
        {"caf\xC3\xA9 \xF0\x9F\x8E\x89", "caf\xC3\xA9 \xF0\x9F\x8E\x89"},  // UTF-8 stays
        {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},                      // Windows-1252
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                  // overlong
        {"\xE6\xBC", "\xC3\xA6\xC2\xBC"},                                  // cut short
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},                  // surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(ToWellFormedUtf8(c.text), c.utf8) << c.text;
}

}  // namespace
}  // namespace kelvo
