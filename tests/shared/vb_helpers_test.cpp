// VB string and number helpers: the edge cases the program's statements run into.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shared/vbstring.h"

namespace kelvo {
namespace {

TEST(VbNumbers, CIntAndCLngRoundHalvesToEven) {
    struct Case {
        double in;
        std::optional<int16_t> cint;
        std::optional<int32_t> clng;
    } cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 2},
        {2.5, 2, 2},
        {-0.5, 0, 0},
        {-1.5, -2, -2},
        {-2.5, -2, -2},
        {2.4999, 2, 2},
        {2.5001, 3, 3},
        {32767.4, 32767, 32767},
        {32767.5, std::nullopt, 32768},
        {-32768.5, -32768, -32768},
        {-32769, std::nullopt, -32769},
        {2147483647.5, std::nullopt, std::nullopt},
        {std::nan(""), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TryCInt(c.in), c.cint);
        EXPECT_EQ(TryCLng(c.in), c.clng);
    }
    EXPECT_EQ(CInt(1e9), 32767);  // saturating form
    EXPECT_EQ(CInt(-1e9), -32768);
    EXPECT_EQ(CLng(std::nan("")), 0);
}

TEST(VbNumbers, Val) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {
        {"12b", 12},
        {" 1 2", 12},
        {"\t-3.5x", -3.5},
        {"abc", 0},
        {"", 0},
        {".5", 0.5},
        {"1e3", 1000},
        {"1E", 1},
        {"2d2", 200},
        {"&HFF", 255},
        {"&hff", 255},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&HFFFFFF", 16777215},
        {"&HFFFFFFFF", -1},
        {"&O17", 15},
        {"+7", 7},
        {"--7", 0},
        {"1.2.3", 1.2},
        {"12px;", 12},
        {"-", 0},
        {"1,000", 1},
        {"\r\n5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(Val(c.in), c.out);
    }
}

TEST(VbNumbers, StrAndCStr) {
    struct Case {
        double in;
        bool single;
        const char* str;
        const char* cstr;
    } cases[] = {
        {5, false, " 5", "5"},
        {-5, false, "-5", "-5"},
        {0, false, " 0", "0"},
        {1.5, false, " 1.5", "1.5"},
        {0.5, false, " .5", "0.5"},
        {-0.25, false, "-.25", "-0.25"},
        {1200, true, " 1200", "1200"},
        {0.1, true, " .1", "0.1"},
        {1.0 / 3, true, " .3333333", "0.3333333"},
        {1.0 / 3, false, " .333333333333333", "0.333333333333333"},
        {1e16, false, " 1E+16", "1E+16"},
        {123456789012345, false, " 123456789012345", "123456789012345"},
        {1.5e-7, false, " 1.5E-07", "1.5E-07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        if (c.single) {
            EXPECT_EQ(Str(static_cast<float>(c.in)), c.str);
            EXPECT_EQ(CStr(static_cast<float>(c.in)), c.cstr);
        } else {
            EXPECT_EQ(Str(c.in), c.str);
            EXPECT_EQ(CStr(c.in), c.cstr);
        }
    }
    EXPECT_EQ(Str(42LL), " 42");
    EXPECT_EQ(CStr(-42LL), "-42");
}

TEST(VbNumbers, FixIntDivisionAndHex) {
    EXPECT_EQ(Fix(-2.7), -2);
    EXPECT_EQ(Int(-2.7), -3);
    EXPECT_EQ(Fix(2.7), 2);
    // a \ b rounds both operands first: 2.5 \ 1 is 2, 3.5 \ 1 is 4, 7 \ 2.5 is 7 \ 2.
    EXPECT_EQ(IntDiv(2.5, 1), 2);
    EXPECT_EQ(IntDiv(3.5, 1), 4);
    EXPECT_EQ(IntDiv(7, 2.5), 3);
    EXPECT_EQ(IntDiv(-7, 2), -3);
    EXPECT_EQ(IntDiv(1199, 15), 79);  // twips to pixels
    EXPECT_EQ(TryIntDiv(5, 0.4), std::nullopt);
    EXPECT_EQ(IntDiv(5, 0), 0);
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(16777215), "FFFFFF");
    EXPECT_EQ(Hex(-1), "FFFFFFFF");
    EXPECT_EQ(Hex(0), "0");
}

// The C library's classes as the C locale has them, whatever locale the process runs in.
TEST(VbCharacters, AsciiClassesAndCase) {
    for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(IsAsciiSpace(c)) << int(c);
    for (char c : {'\b', '\x0E', '\x1F'}) EXPECT_FALSE(IsAsciiSpace(c)) << int(c);
    for (char c : {'0', '9', 'a', 'f', 'A', 'F'}) EXPECT_TRUE(IsAsciiHexDigit(c)) << c;
    for (char c : {'/', ':', '`', 'g', '@', 'G'}) EXPECT_FALSE(IsAsciiHexDigit(c)) << c;
    for (char c : {'@', '[', '`', '{'}) EXPECT_FALSE(IsAsciiLetter(c)) << c;
    EXPECT_TRUE(IsAsciiLetter('a') && IsAsciiLetter('Z') && !IsAsciiDigit('/') && IsAsciiDigit('9'));
    EXPECT_EQ(UpperAscii('z'), 'Z');
    EXPECT_EQ(LowerAscii('A'), 'a');
    // Windows-1252 bytes above 127 (letters, the no-break space 0xA0, NEL 0x85) are in no class
    // and keep their case.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char c = char(b);
        EXPECT_FALSE(IsAsciiLetter(c) || IsAsciiDigit(c) || IsAsciiHexDigit(c) || IsAsciiSpace(c)) << b;
        EXPECT_EQ(UpperAscii(c), c) << b;
        EXPECT_EQ(LowerAscii(c), c) << b;
    }
}

TEST(VbStrings, PositionsOutOfRangeGiveEmptyOrZero) {
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 4), "def");
    EXPECT_EQ(Mid("abcdef", 5, 99), "ef");
    EXPECT_EQ(Mid("abcdef", 7), "");
    EXPECT_EQ(Mid("abcdef", 0, 2), "");
    EXPECT_EQ(Mid("abcdef", -3), "");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Left("abc", -1), "");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", 9), "abc");
    EXPECT_EQ(Right("abc", -2), "");

    EXPECT_EQ(InStr("download\\a.jpg)", ")"), 15);
    EXPECT_EQ(InStr("abcabc", "c"), 3);
    EXPECT_EQ(InStr(4, "abcabc", "c"), 6);
    EXPECT_EQ(InStr(7, "abcabc", "c"), 0);
    EXPECT_EQ(InStr(0, "abcabc", "c"), 0);
    EXPECT_EQ(InStr("abc", "x"), 0);
    EXPECT_EQ(InStr("", "x"), 0);
    EXPECT_EQ(InStr(2, "abc", ""), 2);
    EXPECT_EQ(InStrRev("a\\b\\c.htm", "\\"), 4);
    EXPECT_EQ(InStrRev("abcabc", "bc", 4), 2);
    EXPECT_EQ(InStrRev("abcabc", "bc", 5), 2);
    EXPECT_EQ(InStrRev("abcabc", "bc", 6), 5);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    EXPECT_EQ(InStrRev("abc", "a", 9), 0);
    EXPECT_EQ(InStrRev("abc", "abcd"), 0);
}

TEST(VbStrings, TrimCaseAndReplace) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");  // blanks only
    EXPECT_EQ(LTrim("  x "), "x ");
    EXPECT_EQ(RTrim("  x "), "  x");
    EXPECT_EQ(LCase("AbC\xC9"), "abc\xC9");  // ASCII only
    EXPECT_EQ(UCase("abc"), "ABC");
    EXPECT_EQ(Replace("my wall.gif", " ", "%20"), "my%20wall.gif");
    EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    EXPECT_TRUE(EqualsNoCase("PICTURE.JPG", "picture.jpg"));
    EXPECT_TRUE(StartsWithNoCase("<BODY bgcolor='", "<body"));
    EXPECT_TRUE(EndsWithNoCase("x.BMP", ".bmp"));
    EXPECT_FALSE(EndsWithNoCase("bmp", ".bmp"));
}

}  // namespace
}  // namespace kelvo
