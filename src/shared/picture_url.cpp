#include "shared/picture_url.h"

namespace kelvo {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDrivePath(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}
}  // namespace

std::string UrlEncodePath(std::string_view path) {
    std::string out;
    out.reserve(path.size() + 8);
    for (char c : path) {
        switch (c) {
            case ' ':
                out += "%20";
                break;
            case '%':
                out += "%25";
                break;
            case '\'':
                out += "%27";
                break;
            case '(':
                out += "%28";
                break;
            case ')':
                out += "%29";
                break;
            case '\\':
                out += "%5C";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UrlDecodePath(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The check i + 2 < size needs both hex digits inside the text. A '%' in the last two
        // places, or one followed by a non-hex digit, is copied as it is: "a%2" stays "a%2", while
        // "a%41" gives "aA".
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string FileUrlRestToPath(std::string_view rest) {
    std::string decoded = UrlDecodePath(rest);
    // Only a letter and ':' at the start count as a drive. So "C:%5Cx/y" decodes to "C:\x/y", and
    // the '/' the encoder left is then turned to '\', giving C:\x\y.
    if (IsDrivePath(decoded)) {
        for (char& c : decoded)
            if (c == '/') c = '\\';
        return decoded;
    }
    return "/" + decoded;
}

}  // namespace kelvo
