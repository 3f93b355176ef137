/*
 * Escapes text for HTML one byte at a time through AppendEscaped. HtmlEscape passes other bytes
 * through as they are, bytes above 0x7F included. HtmlEscapeAscii instead reads whole characters
 * with NextCharacter and writes each one above ASCII as a decimal reference.
 */
#include "shared/html_escape.h"

#include "shared/cp1252.h"

namespace kelvo {

namespace {

void AppendEscaped(std::string& out, char c) {
    switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Control bytes become decimal references: a tab (9) gives "&#9;".
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
            else
                out += c;
    }
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendEscaped(out, c);
    return out;
}

std::string HtmlEscapeAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCharacter(text, i);
        // Below 0x80 the usual escapes apply; a character of value 233 is written as "&#233;".
        if (c < 0x80)
            AppendEscaped(out, static_cast<char>(c));
        else
            out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    }
    return out;
}

}  // namespace kelvo
