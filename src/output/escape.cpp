#include "output/escape.h"

#include "shared/cp1252.h"
#include "shared/picture_url.h"
#include "shared/vbstring.h"

namespace kelvo::output {

namespace {
constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

void PutHex(std::string& out, const char* lead, char c) {
    const auto b = static_cast<unsigned char>(c);
    out += lead;
    out += HexDigits[b >> 4];
    out += HexDigits[b & 15];
}
}  // namespace

std::string AsciiReferences(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            out += "&#" + std::to_string(static_cast<unsigned long>(Cp1252ToCodePoint(b))) + ";";
    }
    return out;
}

std::string ScriptStringEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (IsControl(c) || c == ' ' || c == '\\' || c == '\'' || c == '"' || c == '&' || c == '<' ||
            c == '>' || c == '=' || c == '`')
            PutHex(out, "\\x", c);
        else
            out += c;
    }
    return out;
}

std::string PlaceValue(std::string_view text) {
    text = TrimView(text);
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size() || text.size() - i > 9) return "0";
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return "0";
    return std::string(text);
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
    std::string out;
    for (char c : UrlEncodePath(path)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || c == '#' || c == '?' || c == '"' || c == '&' || c == '<' || c == '>')
            PutHex(out, "%", c);
        else
            out += c;
    }
    return out;
}

std::string PictureFolderUrl(std::string_view folder, bool webAddress) {
    if (!webAddress) return PageUrlEncode(folder);
    // The address as typed, with each of its %hh kept rather than encoded a second time.
    std::string out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (folder[i] != '%' || i + 2 >= folder.size() || !IsAsciiHexDigit(folder[i + 1]) ||
            !IsAsciiHexDigit(folder[i + 2]))
            continue;
        out += PageUrlEncode(folder.substr(from, i - from));
        out += folder.substr(i, 3);
        from = i + 3;
        i += 2;
    }
    out += PageUrlEncode(folder.substr(from));
    return out;
}

std::string PageFileUrl(std::string_view absolutePath) {
    return std::string(FileUrlPrefix) + PageUrlEncode(absolutePath);
}

}  // namespace kelvo::output
