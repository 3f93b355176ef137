#include "rtf_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "shared/vbstring.h"

namespace kelvo::content {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Value of a colour component text the way Basic's Val reads it: leading blanks, a sign, digits, a fraction.
double ComponentValue(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    double sign = 1;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        if (s[i] == '-') sign = -1;
        ++i;
    }
    double v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) v += (s[i] - '0') * scale;
    }
    return sign * v;
}

// Basic's Hex of a whole number: negative values in 16-bit two's complement (they are never below -32768
// here).
std::string HexText(double value) {
    auto n = static_cast<std::int64_t>(std::nearbyint(value));
    std::uint64_t u = n >= 0 ? static_cast<std::uint64_t>(n)
                             : static_cast<std::uint64_t>(n) & (n >= -32768 ? 0xFFFFu : 0xFFFFFFFFu);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02llX", static_cast<unsigned long long>(u));
    return buf;
}

// The three characters after a colour word: the first always, the next two where they are digits.
std::string ComponentHex(std::string_view group, std::size_t at) {
    std::string text;
    if (at < group.size()) text += group[at];
    for (std::size_t i = at + 1; i <= at + 2 && i < group.size(); ++i)
        if (Is_Digit(group.substr(i, 1))) text += group[i];
    return HexText(ComponentValue(text));
}

}  // namespace

std::string_view Trim_Line_Breaks(std::string_view text) {
    text = TrimView(text);
    while (!text.empty() && IsLineEnd(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsLineEnd(text.back())) text.remove_suffix(1);
    return text;
}

std::string Extract_RTF_Group(std::string& doc, std::size_t p) {
    const std::size_t n = doc.size();
    if (n < 2 || p >= n) return {};
    std::size_t s = 1;  // no opening brace: the group starts at the second character
    int depth = 1;
    for (std::size_t i = p; i-- > 0;) {
        if (doc[i] == '}')
            ++depth;
        else if (doc[i] == '{' && --depth == 0) {
            s = i;
            break;
        }
    }
    std::size_t e = n - 2;  // no closing brace: the group ends at the last but one character
    depth = 1;
    for (std::size_t i = p + 1; i + 1 < n; ++i) {
        if (doc[i] == '{')
            ++depth;
        else if (doc[i] == '}' && --depth == 0) {
            e = i;
            break;
        }
    }
    if (e < s) return {};
    std::string group = doc.substr(s, e - s + 1);
    doc.erase(s, e - s + 1);
    // CR LF CR LF becomes CR LF, left to right, in place.
    std::size_t out = doc.find("\r\n\r\n");
    if (out != std::string::npos) {
        std::size_t in = out;
        while (in < doc.size()) {
            if (doc.compare(in, 4, "\r\n\r\n") == 0) {
                doc[out++] = '\r';
                doc[out++] = '\n';
                in += 4;
            } else {
                doc[out++] = doc[in++];
            }
        }
        doc.resize(out);
    }
    return group;
}

std::vector<std::string> Parse_Colour_Table(std::string_view group) {
    std::vector<std::string> table(1);
    const std::size_t word = group.find("\\colortbl");
    if (word == std::string_view::npos) return table;
    const std::size_t first = group.find(';', word);
    if (first == std::string_view::npos) return table;
    const std::size_t end = group.find(";}", first + 1);
    if (end == std::string_view::npos) return table;
    std::size_t at = first;
    for (;;) {
        const std::size_t red = group.find("\\red", at);
        if (red == std::string_view::npos || red > end) break;
        const std::size_t green = group.find("\\green", red + 4);
        if (green == std::string_view::npos) break;
        const std::size_t blue = group.find("\\blue", green + 6);
        if (blue == std::string_view::npos) break;
        table.push_back(ComponentHex(group, red + 4) + ComponentHex(group, green + 6) +
                        ComponentHex(group, blue + 5));
        at = blue + 5;
    }
    return table;
}

std::vector<std::string> Parse_Font_Table(std::string_view group) {
    const std::size_t word = group.find("\\fonttbl");
    if (word == std::string_view::npos) return {};
    std::vector<std::string> table(1);
    const std::size_t end = group.find(";}}", word);
    if (end == std::string_view::npos) return table;
    std::size_t from = word;
    for (std::size_t k = 0;; ++k) {
        const std::size_t at = group.find("\\f" + std::to_string(k), from);
        if (at == std::string_view::npos || at > end) break;
        // The name follows the first space outside nested groups; a "}" closing such a group counts as that
        // space.
        std::size_t space = std::string_view::npos;
        int depth = 0;
        for (std::size_t i = at; i < group.size(); ++i) {
            const char c = group[i];
            if (c == '{')
                ++depth;
            else if (c == '}') {
                if (--depth == 0) {
                    space = i;
                    break;
                }
            } else if (c == ' ' && depth <= 0) {
                space = i;
                break;
            }
        }
        if (space == std::string_view::npos) break;
        const std::size_t semi = group.find(';', space + 1);
        if (semi == std::string_view::npos) break;
        table.resize(k + 1);
        table[k] = std::string(group.substr(space + 1, semi - space - 1));
        from = space + 1;
    }
    return table;
}

std::string RTF_Hex_Char(std::string_view hh) {
    if (hh.size() != 2) return {};
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;  // upper-case hex digits are not recognised
    };
    const int hi = nibble(hh[0]), lo = nibble(hh[1]);
    if (hi < 0 || lo < 0) return {};
    const int code = hi * 16 + lo;
    if (code == 0x00) return " ";
    if (code == 0x85) return "...";
    if (code == 0x99) return std::string(kRtfSnippetPrefix) + "\\super TM\\nosupersub";
    if (code == 0x9A || code == 0x9E || (code >= 0xA1 && code <= 0xFF && code != 0xAE))
        return std::string(1, static_cast<char>(code));
    // The rest of Windows-1252 above 0x7F: written as references so that no character is lost.
    static constexpr std::uint16_t kHigh[32] = {
        8364, 0,    8218, 402,  8222, 0,    8224, 8225, 710, 8240, 352, 8249, 338, 0, 381, 0,
        0,    8216, 8217, 8220, 8221, 8226, 8211, 8212, 732, 0,    0,   8250, 339, 0, 0,   376};
    int ref = 0;
    if (code >= 0x80 && code <= 0x9F)
        ref = kHigh[code - 0x80];
    else if (code == 0xA0 || code == 0xAE)
        ref = code;
    return ref ? "&#" + std::to_string(ref) + ";" : std::string();
}

std::string Replace_Text(std::string_view text, std::string_view find, std::string_view replacement) {
    if (text.empty() || find.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(find, from)) != std::string_view::npos; from = at + find.size())
        out.append(text, from, at - from).append(replacement);
    out.append(text, from, std::string_view::npos);
    return out;
}

bool Is_Digit(std::string_view ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }

}  // namespace kelvo::content
