#include "output/escape.h"

#include "shared/picture_url.h"

namespace kelvo::output {

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string HtmlEscapeUnquoted(std::string_view text) {
    std::string out;
    for (char c : HtmlEscape(text)) {
        if (c == ' ') out += "&#32;";
        else if (c == '\t') out += "&#9;";
        else out += c;
    }
    return out;
}

std::string EscapeRtfForComment(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '>') {
            const std::string_view before = line.substr(0, i);
            if (before.ends_with("--") || before.ends_with("--!")) {
                out += "\\'3e";
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string PageUrlEncode(std::string_view path) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : UrlEncodePath(path)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || c == '#' || c == '?' || c == '"') {
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string PageFileUrl(std::string_view absolutePath) {
    return std::string(FileUrlPrefix) + PageUrlEncode(absolutePath);
}

}  // namespace kelvo::output
