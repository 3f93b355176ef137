/*
 * Converts text between Windows-1252 bytes and UTF-8 through single code points. The 32-entry
 * table covers only bytes 0x80..0x9F, because every other byte already equals its code point. A
 * strict decoder accepts just well-formed UTF-8, and the public conversions build on it.
 * Utf8ToCp1252 turns what the decoder rejects into a replacement byte, while NextCharacter reads
 * it as one Windows-1252 byte. AppendUtf8 is the single encoder they all share.
 */
#include "shared/cp1252.h"

#include <utility>

namespace kelvo {

namespace {
// 0x80..0x9F; the undefined bytes keep the C1 control of the same number.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// The range of cp picks 1 to 4 bytes, each with its lead or continuation prefix: U+20AC is below
// 0x10000, so it becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// The code point of the well-formed UTF-8 sequence at `i`, and its length; length 0 when the
// bytes there are no such sequence.
std::pair<char32_t, std::size_t> Utf8At(std::string_view utf8, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    std::size_t len;
    // The lead byte's high bits fix the sequence length and keep its payload bits.
    if (c < 0x80) return {c, 1};
    if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
    } else {
        return {0, 0};
    }
    // A sequence cut short by the end of the text counts as malformed, not as a shorter one.
    if (i + len > utf8.size()) return {0, 0};
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
        if ((cc & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms and surrogates are malformed.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length, so C0 80, which decodes to 0 in two bytes, is rejected as
    // overlong.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, len};
}

}  // namespace

char32_t Cp1252ToCodePoint(unsigned char byte) {
    // Only 0x80..0x9F differ from Latin-1; ASCII and 0xA0..0xFF are their own code points.
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

int CodePointToCp1252(char32_t cp) {
    // The table is searched linearly, so a C1 control such as U+0081 finds its own byte and the
    // undefined bytes round-trip.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto [cp, len] = Utf8At(utf8, i);
        // A bad byte consumes only itself, so decoding resynchronises at the next byte.
        if (len == 0) {
            out += replacement;
            ++i;
            continue;
        }
        const int b = CodePointToCp1252(cp);
        out += b < 0 ? replacement : static_cast<char>(b);
        i += len;
    }
    return out;
}

char32_t NextCharacter(std::string_view text, std::size_t& i) {
    const auto [cp, len] = Utf8At(text, i);
    // The caller must keep i below text.size(); the fallback always advances exactly one byte.
    if (len == 0) return Cp1252ToCodePoint(static_cast<unsigned char>(text[i++]));
    i += len;
    return cp;
}

std::string ToWellFormedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextCharacter(text, i));
    return out;
}

}  // namespace kelvo
