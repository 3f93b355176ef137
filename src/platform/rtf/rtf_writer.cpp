/*
 * Turns a Document into RTF text in two passes. The constructor cleans and merges each paragraph's
 * runs. It also registers every font and colour in order of first use, so both tables are complete
 * before Write emits them ahead of the body. While writing, the Writer remembers the last
 * alignment, colour, font, size and toggles, and emits only the control words that change.
 * spaceDue_ records whether a control word still needs a space before literal text can follow it.
 */
#include "platform/rtf/rtf_writer.h"

#include <algorithm>

#include "shared/cp1252.h"
#include "shared/vbstring.h"

namespace kelvo::platform::rtf {

namespace {

constexpr const char* CRLF = "\r\n";

// A face name as the table holds it: Windows-1252 bytes without ";", braces, backslashes or
// control characters (the converter ends the name at the first of them), and without the
// spaces at its ends that a reader drops.
std::string CleanFontName(const std::string& utf8) {
    std::string out;
    for (char c : Utf8ToCp1252(utf8))
        if (c != ';' && c != '{' && c != '}' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) out += c;
    return std::string(TrimView(out));
}

// Adjacent runs of one format become one; empty runs go unless the paragraph has no text, and
// then one run carries the format typing would start with.
// Control characters other than TAB are not text.
std::string Writable(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) out += c;
    return out;
}

// Runs are cleaned before merging, so a run that cleans to nothing never splits its neighbours.
// Bold "a", plain "\x01" and bold "b" become one bold run "ab".
std::vector<Run> NormalRuns(const Paragraph& p) {
    std::vector<Run> out;
    for (const Run& r : p.runs) {
        const std::string text = Writable(r.text);
        if (text.empty()) continue;
        if (!out.empty() && out.back().format == r.format)
            out.back().text += text;
        else
            out.push_back(Run{r.format, text});
    }
    if (out.empty()) out.push_back(Run{p.runs.empty() ? CharFormat{} : p.runs.front().format, ""});
    return out;
}

// Decodes one UTF-8 sequence starting at s[i] (i must be below s.size()) and advances i past it. A
// stray continuation byte, or a sequence cut short, gives U+FFFD; a bad continuation byte is left
// to be read next. For C3 A9: extra is 1, the lead gives 0x03, and (0x03 << 6) | 0x29 is 0xE9.
char32_t NextCodePoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

class Writer {
public:
    // Font 0 is the cleaned default name, or Arial when that is empty. FontIndex maps empty names
    // and the default's own name to 0.
    Writer(const Document& doc, const std::string& defaultFont) : doc_(doc) {
        std::string def = CleanFontName(defaultFont);
        fonts_.push_back(def.empty() ? "Arial" : def);
        for (const Paragraph& p : doc_.paragraphs) runs_.push_back(NormalRuns(p));
        for (const auto& runs : runs_)
            for (const Run& r : runs) {
                FontIndex(r.format.fontName);
                if (r.format.color) ColorIndex(*r.format.color);
            }
    }

    std::string Write() {
        // \deff0 makes font 0 the font of text that names none.
        out_ = "{\\rtf1\\ansi\\deff0{\\fonttbl";
        for (size_t k = 0; k < fonts_.size(); ++k)
            out_ += "{\\f" + std::to_string(k) + "\\fnil\\fcharset0 " + fonts_[k] + ";}";
        out_ += std::string("}") + CRLF;
        if (!colors_.empty()) {
            // The leading ";" is the automatic entry. This is why ColorIndex counts from 1 and
            // \cf0 means no colour.
            out_ += "{\\colortbl ;";
            // Colours are held as 0x00BBGGRR, so 0x0000FF writes \red255\green0\blue0.
            for (std::uint32_t c : colors_)
                out_ += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
                        "\\blue" + std::to_string((c >> 16) & 0xFF) + ";";
            out_ += std::string("}") + CRLF;
        }
        out_ += "\\viewkind4\\uc1";
        for (size_t k = 0; k < doc_.paragraphs.size(); ++k) WriteParagraph(k);
        out_ += std::string("}") + CRLF;
        return out_;
    }

private:
    int FontIndex(const std::string& name) {
        std::string clean = CleanFontName(name);
        if (clean.empty()) return 0;
        auto it = std::find(fonts_.begin(), fonts_.end(), clean);
        if (it != fonts_.end()) return int(it - fonts_.begin());
        fonts_.push_back(clean);
        return int(fonts_.size() - 1);
    }
    int ColorIndex(std::uint32_t c) {
        auto it = std::find(colors_.begin(), colors_.end(), c);
        if (it != colors_.end()) return int(it - colors_.begin()) + 1;
        colors_.push_back(c);
        return int(colors_.size());
    }

    // A control word ends at the next non-letter. The delimiting space is therefore put off until
    // a literal character follows, and an escape, \'hh or line end makes it unnecessary.
    void Word(const std::string& w) {
        out_ += w;
        spaceDue_ = true;
    }

    void WriteParagraph(size_t k) {
        const Paragraph& p = doc_.paragraphs[k];
        // Alignment values other than 1 and 2 are written as left. \pard already resets to left,
        // so left needs no word of its own.
        const int align = p.alignment == 1 || p.alignment == 2 ? p.alignment : 0;
        // The first paragraph always gets \pard, even when it is left-aligned.
        if (k == 0 || align != align_) {
            Word("\\pard");
            if (align == 2) Word("\\qc");
            if (align == 1) Word("\\qr");
            align_ = align;
        }
        bool hasText = false;
        for (const Run& r : runs_[k]) {
            SwitchTo(r.format);
            Text(r.text);
            hasText = hasText || !r.text.empty();
        }
        // Toggles close before the paragraph mark; an empty paragraph keeps its format.
        if (hasText) {
            CharFormat off = state_;
            off.bold = off.italic = off.underline = off.strike = false;
            off.vertical = 0;
            SwitchTo(off);
        }
        out_ += std::string("\\par") + CRLF;
        // The CR LF after \par ends that word, so no space is owed.
        spaceDue_ = false;
    }

    // font_ and size_ start at -1, so the first run always writes \f and \fs. cf_ starts at 0, so
    // uncoloured text never writes \cf0.
    void SwitchTo(const CharFormat& f) {
        const int cf = f.color ? ColorIndex(*f.color) : 0;
        if (cf != cf_) Word("\\cf" + std::to_string(cf));
        cf_ = cf;
        const int fi = FontIndex(f.fontName);
        if (fi != font_) Word("\\f" + std::to_string(fi));
        font_ = fi;
        // The size is clamped, so 0 half-points writes \fs1 and 5000 writes \fs3276.
        const int hp = std::clamp(f.halfPoints, 1, 3276);
        if (hp != size_) Word("\\fs" + std::to_string(hp));
        size_ = hp;
        if (f.bold != state_.bold) Word(f.bold ? "\\b" : "\\b0");
        if (f.italic != state_.italic) Word(f.italic ? "\\i" : "\\i0");
        if (f.underline != state_.underline) Word(f.underline ? "\\ul" : "\\ulnone");
        if (f.strike != state_.strike) Word(f.strike ? "\\strike" : "\\strike0");
        if (f.vertical != state_.vertical)
            Word(f.vertical == 1 ? "\\super" : f.vertical == 2 ? "\\sub" : "\\nosupersub");
        state_ = f;
    }

    void Literal(char c) {
        if (spaceDue_) out_ += ' ';
        spaceDue_ = false;
        out_ += c;
    }

    // Writable has already removed control characters other than TAB. U+00E9 maps to Windows-1252
    // byte 0xE9 and is written as \'e9. A code point without a byte of 0x80 or above goes to
    // WriteUnicode.
    void Text(const std::string& utf8) {
        static const char* hex = "0123456789abcdef";
        for (size_t i = 0; i < utf8.size();) {
            const char32_t cp = NextCodePoint(utf8, i);
            if (cp == '\t') {
                Word("\\tab");
            } else if (cp == '\\' || cp == '{' || cp == '}') {
                out_ += '\\';
                out_ += char(cp);
                spaceDue_ = false;
            } else if (cp >= 0x20 && cp < 0x7F) {
                Literal(char(cp));
            } else if (int b = CodePointToCp1252(cp); b >= 0x80) {
                out_ += "\\'";
                out_ += hex[b >> 4];
                out_ += hex[b & 15];
                spaceDue_ = false;
            } else {
                WriteUnicode(cp);
            }
        }
    }

    void WriteUnicode(char32_t cp) {
        auto one = [this](unsigned unit) {
            out_ += "\\u" + std::to_string(unit >= 0x8000 ? int(unit) - 0x10000 : int(unit)) + "?";
            spaceDue_ = false;
        };
        if (cp > 0xFFFF && cp <= 0x10FFFF) {
            cp -= 0x10000;
            one(0xD800 + (cp >> 10));
            one(0xDC00 + (cp & 0x3FF));
        } else if (cp <= 0xFFFF) {
            one(unsigned(cp));
        }
    }

    const Document& doc_;
    std::vector<std::vector<Run>> runs_;
    std::vector<std::string> fonts_;
    std::vector<std::uint32_t> colors_;
    std::string out_;
    bool spaceDue_ = false;
    int align_ = 0, cf_ = 0, font_ = -1, size_ = -1;
    // The format of the last written run. The toggles are compared against it.
    CharFormat state_;
};

}  // namespace

std::string Write(const Document& doc, const std::string& defaultFont) {
    // The document is copied, so an empty one can be given its one empty paragraph without
    // touching the caller's.
    Document d = doc;
    if (d.paragraphs.empty()) d.paragraphs.emplace_back();
    return Writer(d, defaultFont).Write();
}

}  // namespace kelvo::platform::rtf
