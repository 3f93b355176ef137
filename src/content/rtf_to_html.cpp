#include "rtf_to_html.h"

#include "shared/html_escape.h"
#include "shared/vbstring.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "rtf_text.h"
#include "tag_stacks.h"

namespace kelvo::content {
namespace {

constexpr std::string_view kAlignTagStart = "<table width=100%><tr><td align=";

bool IsBrace(char c) { return c == '{' || c == '}'; }
bool IsEscapedSymbol(std::string_view t) {
    return t.size() >= 2 && t[0] == '\\' && (t[1] == '\\' || t[1] == '{' || t[1] == '}');
}

// A decimal number as the tail of a control word ("24", "-360", "1.5"); anything else is not one.
bool ParseNumber(std::string_view s, double& value) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) digits = true;
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
        if (j == s.size() || s[j] < '0' || s[j] > '9') return false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        i = j;
    }
    if (i != s.size()) return false;
    value = std::strtod(std::string(s).c_str(), nullptr);
    return std::isfinite(value);
}

// The tail of a control word as a whole number, rounded halves to even; false when it is not numeric.
bool WordNumber(std::string_view word, std::string_view prefix, double& n) {
    if (!word.starts_with(prefix) || !ParseNumber(word.substr(prefix.size()), n)) return false;
    n = std::nearbyint(n);
    return true;
}

class Converter {
public:
    std::string Run(std::string_view rtf, std::string_view options);

private:
    // Input.
    bool Next_Input_Line();
    bool Next_RTF_Token();
    void PutInFrontOfLine(std::string_view text);
    void SkipFallbackCharacters(long count);

    // Tokens.
    void Convert_RTF_Token();
    bool ConvertControlWord(std::string_view word);
    void ConvertTextRun(std::string_view text);
    void Off(std::string_view closing, bool openedOnly);
    void ColourChange(double n);
    void SizeChange(double n);
    void FaceChange(double n);
    void AlignmentChange(std::string_view value);
    void UnicodeCharacter(std::string_view word);
    std::string Build_Font_Tag();
    void Reset_Font_State();

    TagStacks tags_;
    std::vector<std::string> colourTable_{1};
    std::vector<std::string> fontTable_;

    std::string doc_;  // the document text; lines are cut off its front by moving docBegin_
    std::size_t docBegin_ = 0, docEnd_ = 0;
    std::string line_;  // CurrentLine is line_[lineBegin_...]; room in front of it takes text put back
    std::size_t lineBegin_ = 0;
    std::string token_;
    bool tokenAteSpace_ = false;

    std::string output_, pendingClosing_, pendingBreak_, pendingOpening_;
    std::string lineBreak_;
    std::string fontFace_, fontColour_, fontSizeText_, fontTag_, alignTag_;
    long fontSizeNumber_ = 0;
    long defaultFontSize_ = 0;
    bool applyFontFaces_ = true;
    bool hasListTable_ = false;
    bool paragraphStart_ = false;
    long skipDepth_ = 0;
    long skipTokens_ = 0;
    long unicodeSkip_ = 1;        // fallback characters that follow a \uN
    unsigned highSurrogate_ = 0;  // first half of a \uN pair waiting for its second
};

std::string Converter::Run(std::string_view rtf, std::string_view options) {
    tags_.Reset_Tag_Stacks();

    lineBreak_ = options.find("+CR") != std::string_view::npos ? "\r\n" : "";
    if (const auto f = options.find("+F="); f != std::string_view::npos) {
        defaultFontSize_ = 0;
        for (std::size_t i = f + 3; i < options.size() && Is_Digit(options.substr(i, 1)); ++i)
            defaultFontSize_ = std::min(defaultFontSize_ * 10 + (options[i] - '0'), 1000000L);
    }
    applyFontFaces_ = options.find("-FF") == std::string_view::npos;

    std::string_view text = Trim_Line_Breaks(rtf);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
    doc_.assign(text);
    output_.reserve(text.size() + text.size() / 2);
    hasListTable_ = doc_.find("\\list\\") != std::string::npos;

    if (const auto p = doc_.find("\\colortbl"); p != std::string::npos)
        colourTable_ = Parse_Colour_Table(Extract_RTF_Group(doc_, p));
    if (const auto p = doc_.find("\\fonttbl"); p != std::string::npos)
        fontTable_ = Parse_Font_Table(Extract_RTF_Group(doc_, p));
    for (std::string_view word : {"\\stylesheet", "\\info", "\\listtable", "\\listoverridetable"})
        if (const auto p = doc_.find(word); p != std::string::npos) Extract_RTF_Group(doc_, p);

    docBegin_ = 0;
    docEnd_ = doc_.size();
    skipDepth_ = 0;
    while (Next_Input_Line()) {
        while (Next_RTF_Token()) {
            const std::string_view word = TrimView(token_);
            if (skipDepth_ <= 0) {
                // Pictures and "\*" destinations are skipped whole; a bullet's "\pntext" group too, after its
                // word.
                if (word == "\\pict" || word == "\\*") {
                    skipDepth_ = 1;
                    continue;
                }
                if (word == "\\pntext") skipDepth_ = 1;
            } else {
                if (token_ == "{")
                    ++skipDepth_;
                else if (token_ == "}")
                    --skipDepth_;
                continue;
            }
            if (!token_.empty()) Convert_RTF_Token();
        }
    }

    const std::string closing = tags_.All_Close_Tags();
    // Paragraph breaks after the last text write nothing.
    pendingBreak_ = Replace_Text(Replace_Text(pendingBreak_, "<br>", ""), "\r\n", "");
    std::string result = std::move(output_);
    result += pendingClosing_;
    result += pendingBreak_;
    result += closing;
    return result;
}

bool Converter::Next_Input_Line() {
    const std::string_view rest(doc_.data() + docBegin_, docEnd_ - docBegin_);
    if (rest.empty()) return false;
    const std::size_t crlf = rest.find("\r\n");
    std::string_view line;
    if (crlf == std::string_view::npos) {
        line = Trim_Line_Breaks(rest);
        docBegin_ = docEnd_;
    } else {
        line = Trim_Line_Breaks(rest.substr(0, crlf + 1));
        const std::string_view after = Trim_Line_Breaks(rest.substr(crlf));
        docBegin_ = after.empty() ? docEnd_ : static_cast<std::size_t>(after.data() - doc_.data());
        docEnd_ = docBegin_ + after.size();
    }
    line_.assign(line);
    lineBegin_ = 0;
    return true;
}

void Converter::PutInFrontOfLine(std::string_view text) {
    if (text.empty()) return;
    if (lineBegin_ < text.size()) {
        // Room in front, as large as what remains, keeps putting text back linear overall.
        const std::size_t rest = line_.size() - lineBegin_;
        const std::size_t room = text.size() + rest + 64;
        std::string grown(room, '\0');
        grown.append(line_, lineBegin_, std::string::npos);
        line_ = std::move(grown);
        lineBegin_ = room;
    }
    lineBegin_ -= text.size();
    std::memcpy(line_.data() + lineBegin_, text.data(), text.size());
}

bool Converter::Next_RTF_Token() {
    const std::string_view line(line_.data() + lineBegin_, line_.size() - lineBegin_);
    if (line.empty()) return false;
    tokenAteSpace_ = false;
    std::size_t length;
    if (IsBrace(line[0])) {
        length = 1;
    } else if (line.size() >= 2 && line[0] == '\\' && line[1] == '\'') {
        length = std::min<std::size_t>(4, line.size());
    } else if (IsEscapedSymbol(line)) {
        length = 2;
    } else {
        // The last character of the line is never examined; a control word also ends at a space.
        const bool word = line[0] == '\\';
        length = line.size();
        for (std::size_t i = 1; i + 1 < line.size(); ++i) {
            const char c = line[i];
            if (c == '\\' || IsBrace(c) || (word && c == ' ')) {
                length = i;
                break;
            }
        }
        while (length > 1 && IsBrace(line[length - 1])) --length;
        token_.assign(line.substr(0, length));
        lineBegin_ += length;
        if (lineBegin_ < line_.size() && line_[lineBegin_] == ' ') {
            ++lineBegin_;
            tokenAteSpace_ = true;
        }
        return true;
    }
    token_.assign(line.substr(0, length));
    lineBegin_ += length;
    return true;
}

void Converter::Convert_RTF_Token() {
    if (skipTokens_ >= 1) {
        --skipTokens_;
        return;
    }
    const std::string_view t = token_;
    if ((t[0] == '\\' || IsBrace(t[0])) && !IsEscapedSymbol(t)) {
        ConvertControlWord(TrimView(t));
        return;
    }
    if (IsEscapedSymbol(t))
        ConvertTextRun(t.substr(1, 1));
    else
        ConvertTextRun(t);
}

void Converter::Off(std::string_view closing, bool openedOnly) {
    if (tags_.Is_Tag_Open(closing, openedOnly)) {
        tags_.Requeue_Tags_Inside(closing);
        tags_.Close_Open_Tags(closing, TagState::None);
    }
    if (tags_.Is_Pending_Close(closing)) tags_.Remove_Pending(closing);
}

bool Converter::ConvertControlWord(std::string_view w) {
    auto toggle = [&](std::string_view closing, std::string_view opening) {
        if (!tags_.Is_Tag_Open(closing, true)) tags_.Push_Pending(closing, opening);
    };
    auto pushUnlessOutermost = [&](std::string_view closing, std::string_view opening) {
        const auto& entries = tags_.Entries();
        if (entries.empty() || entries.back().Closing != closing || entries.back().Opening.empty())
            tags_.Push_Pending(closing, opening);
    };
    auto closeListItem = [&] {
        tags_.Close_Open_Tags(kListItemClose, TagState::None);
        tags_.Remove_Pending(kListItemClose);
    };
    auto queueListItem = [&] {
        if (!tags_.Is_Pending_Close(kListItemClose)) tags_.Push_Pending(kListItemClose, kListItemOpen);
    };
    double n = 0;

    if (w == "}") {
        tags_.Close_Open_Tags("*", TagState::G);
        tags_.Drop_Pending_Before(kListItemClose);
        Reset_Font_State();
        return true;
    }
    if (w.size() < 2 || w[0] != '\\') return false;
    switch (w[1]) {
        case '\'': {
            const std::string s = RTF_Hex_Char(w.substr(2, 2));
            if (s.starts_with(kRtfSnippetPrefix)) {
                PutInFrontOfLine(" ");
                PutInFrontOfLine(std::string_view(s).substr(kRtfSnippetPrefix.size()));
            } else {
                PutInFrontOfLine(s);
            }
            return true;
        }
        case 'b':
            if (w == "\\b")
                toggle("</b>", "<b>");
            else if (w == "\\b0")
                Off("</b>", false);
            else if (w == "\\bullet")
                tags_.Push_Pending(kListItemClose, kListItemOpen);
            else
                return false;
            return true;
        case 'c':
            if (w == "\\cf0") {
                fontColour_.clear();
                fontTag_ = Build_Font_Tag();
            } else if (WordNumber(w, "\\cf", n)) {
                ColourChange(n);
            } else {
                return false;
            }
            return true;
        case 'f':
            if (WordNumber(w, "\\fs", n))
                SizeChange(n);
            else if (WordNumber(w, "\\f", n))
                FaceChange(n);
            else
                return false;
            return true;
        case 'i':
            if (w == "\\i")
                toggle("</i>", "<i>");
            else if (w == "\\i0")
                Off("</i>", false);
            else
                return false;
            return true;
        case 'n':
            if (w != "\\nosupersub") return false;
            Off("</sub>", true);
            Off("</sup>", true);
            return true;
        case 'p':
            if (w == "\\par") {
                if (tags_.Is_Tag_Open(kListItemClose, false)) {
                    closeListItem();
                } else {
                    pendingBreak_ += "<br>";
                    pendingBreak_ += lineBreak_;
                }
                paragraphStart_ = true;
            } else if (w == "\\pard") {
                tags_.Close_Paragraph_Level_Tags();
                if (!hasListTable_ && tags_.Is_Tag_Open(kListItemClose, false)) closeListItem();
                paragraphStart_ = true;
            } else if (w == "\\plain") {
                tags_.Close_Open_Tags("*", TagState::G);
                Reset_Font_State();
            } else if (w == "\\pnlvlblt") {
                queueListItem();
            } else if (w == "\\pntext") {
                queueListItem();
                // No entry carries "</table>": every entry still open is queued again, then all are closed.
                tags_.Requeue_Tags_Inside("</table>");
                tags_.Close_Open_Tags("*", TagState::None);
            } else if (w == "\\pntxta" || w == "\\pntxtb") {
                skipTokens_ = 1;
            } else {
                return false;
            }
            return true;
        case 'q':
            if (w == "\\qc")
                AlignmentChange("center");
            else if (w == "\\qr")
                AlignmentChange("right");
            else
                return false;
            return true;
        case 's':
            if (w == "\\strike")
                pushUnlessOutermost("</s>", "<s>");
            else if (w == "\\super")
                pushUnlessOutermost("</sup>", "<sup>");
            else if (w == "\\sub")
                pushUnlessOutermost("</sub>", "<sub>");
            else if (w == "\\strike0")
                Off("</s>", false);
            else
                return false;
            return true;
        case 't':
            if (w != "\\tab") return false;
            PutInFrontOfLine("\t");
            return true;
        case 'u':
            if (w == "\\ul")
                toggle("</u>", "<u>");
            else if (w == "\\ulnone")
                Off("</u>", false);
            else if (WordNumber(w, "\\uc", n))
                unicodeSkip_ = n < 0 ? 0 : n > 16 ? 16 : static_cast<long>(n);
            else if (w.size() > 2 && (w[2] == '-' || (w[2] >= '0' && w[2] <= '9')))
                UnicodeCharacter(token_);
            else
                return false;
            return true;
        default:
            return false;
    }
}

void Converter::ConvertTextRun(std::string_view text) {
    if (TrimView(text).empty()) {
        output_ += pendingOpening_;
        output_ += text;
        return;
    }
    pendingClosing_ += tags_.Close_Tags_Before_Text(fontTag_, lineBreak_);
    tags_.Flush_Pending_Tags();
    if (paragraphStart_) {
        pendingOpening_ = tags_.Open_Pending_Tags();
        paragraphStart_ = false;
    } else {
        pendingOpening_ = tags_.Open_Pending_Tags_Until(kAlignClose);
    }
    tags_.Compact_Tag_Stacks();
    output_ += pendingClosing_;
    output_ += pendingBreak_;
    output_ += pendingOpening_;
    output_ += text;
    pendingClosing_.clear();
    pendingBreak_.clear();
    pendingOpening_.clear();
}

void Converter::ColourChange(double n) {
    if (n >= 1 && n < static_cast<double>(colourTable_.size()))
        fontColour_ = "#" + colourTable_[static_cast<std::size_t>(n)];
    if (fontColour_ == "#") return;
    fontTag_ = Build_Font_Tag();
    if (tags_.Is_Pending_Close(kFontClose)) {
        tags_.Set_Pending_Open(kFontClose, fontTag_);
    } else if (tags_.Is_Tag_Open(kFontClose, false)) {
        tags_.Push_Pending(kFontClose, fontTag_);
        tags_.Requeue_Tags_Inside(kFontClose);
        tags_.Close_Open_Tags(kFontClose, TagState::None);
    } else {
        tags_.Push_Pending(kFontClose, fontTag_);
    }
}

void Converter::SizeChange(double n) {
    double size = std::trunc(n / 7);
    if (size > 8) size = 8;
    if (size < 1) size = 1;
    fontSizeNumber_ = static_cast<long>(size);
    fontSizeText_ = fontSizeNumber_ == defaultFontSize_ ? std::string() : std::to_string(fontSizeNumber_);
    fontTag_ = Build_Font_Tag();
}

void Converter::FaceChange(double n) {
    if (!applyFontFaces_) return;
    // A font the table does not hold leaves the face as it is.
    if (n >= 0 && n < static_cast<double>(fontTable_.size()))
        fontFace_ = fontTable_[static_cast<std::size_t>(n)];
    fontTag_ = Build_Font_Tag();
}

void Converter::AlignmentChange(std::string_view value) {
    if (!tags_.Is_Pending_Close(kAlignClose)) {
        alignTag_ = kAlignTagStart;
        alignTag_ += '"';
        alignTag_ += value;
        alignTag_ += "\">";
    }
    if (tags_.Is_Pending_Close(kAlignClose)) {
        tags_.Set_Pending_Open(kAlignClose, alignTag_);
    } else if (tags_.Is_Tag_Open(kAlignClose, false)) {
        tags_.Push_Pending(kAlignClose, alignTag_);
        tags_.Requeue_Tags_Inside(kAlignClose);
    } else {
        tags_.Push_Pending(kAlignClose, alignTag_);
    }
}

// "\uN": the character N (negative N counts from 65536) as a character reference, then the fallback
// characters written for readers without Unicode are skipped. The word may have run on into the text after
// it; that text goes back in front of the line.
void Converter::UnicodeCharacter(std::string_view raw) {
    std::size_t i = 2;
    const bool negative = raw[i] == '-';
    if (negative) ++i;
    long value = 0;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9')
        value = std::min(value * 10 + (raw[i++] - '0'), 1L << 20);
    if (negative) value = -value;
    if (value < 0) value += 65536;

    std::string_view after = raw.substr(i);
    const bool ranOn = !after.empty() && after.front() != ' ';
    if (!ranOn && !after.empty()) after.remove_prefix(1);  // the blank that ends the word
    std::string putBack(after);
    if (ranOn && tokenAteSpace_) putBack += ' ';
    PutInFrontOfLine(putBack);
    SkipFallbackCharacters(unicodeSkip_);

    unsigned code = 0;
    if (value >= 0xD800 && value <= 0xDBFF) {
        highSurrogate_ = static_cast<unsigned>(value);
        return;
    }
    if (value >= 0xDC00 && value <= 0xDFFF) {
        if (highSurrogate_)
            code = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (static_cast<unsigned>(value) - 0xDC00);
    } else if (value > 0 && value <= 0x10FFFF) {
        code = static_cast<unsigned>(value);
    }
    highSurrogate_ = 0;
    if (code) PutInFrontOfLine("&#" + std::to_string(code) + ";");
}

void Converter::SkipFallbackCharacters(long count) {
    for (; count > 0; --count) {
        const std::string_view line(line_.data() + lineBegin_, line_.size() - lineBegin_);
        if (line.empty() || IsBrace(line[0])) return;
        if (line.starts_with("\\'"))
            lineBegin_ += std::min<std::size_t>(4, line.size());
        else if (IsEscapedSymbol(line))
            lineBegin_ += 2;
        else if (line[0] == '\\')
            return;
        else
            ++lineBegin_;
    }
}

std::string Converter::Build_Font_Tag() {
    if (fontFace_.empty()) fontFace_ = "Arial";
    // A face name may hold quotes or markup, which must not end the attribute.
    std::string tag = "<font face=\"" + HtmlEscape(fontFace_) + "\"";
    if (!fontColour_.empty()) tag += " color=\"" + fontColour_ + "\"";
    if (!fontSizeText_.empty() && std::stol(fontSizeText_) != defaultFontSize_)
        tag += " size=" + fontSizeText_;
    tag += ">";
    return tag;
}

void Converter::Reset_Font_State() {
    fontTag_.clear();
    alignTag_.clear();
    fontFace_.clear();
    fontColour_.clear();
    fontSizeText_.clear();
    fontSizeNumber_ = 0;
}

}  // namespace

std::string RTF_To_HTML(std::string_view rtf, std::string_view options) {
    Converter converter;
    return converter.Run(rtf, options);
}

}  // namespace kelvo::content
