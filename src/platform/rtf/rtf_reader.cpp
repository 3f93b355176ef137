/*
 * Turns RTF bytes into the Document model in one pass: Step sorts each byte into group opens and
 * closes, control words and symbols, or text. Text bytes go through the code page of the current
 * font to code points, which Text appends as UTF-8 to the runs of the open paragraph. Each group
 * saves the formatting state on a stack and gets it back on close, and a destination in that state
 * sends bytes to the text, the font table, the colour table or nowhere. Reading stops when the
 * outer group closes or the input ends, and EndDocument then keeps the last paragraph.
 */
#include "platform/rtf/rtf_reader.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "shared/cp1252.h"
#include "shared/vbstring.h"

namespace kelvo::platform::rtf {

namespace {

// Encodes one code point as one to four UTF-8 bytes; U+00E9 takes the second branch and gives 0xC3
// then 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Bytes of one Windows or Mac code page to code points. Windows-1252 is built in; the others
// come from the C library's converters (a byte they cannot map becomes U+FFFD). Double-byte
// code pages mark their lead bytes.
class CodePage {
public:
    // What Byte gives for a lead byte of a double-byte code page; the reader then waits for the
    // trail byte and converts the pair.
    static constexpr char32_t Lead = 0xFFFFFFFF;

    explicit CodePage(int number) {
        // Code page 1252, and a zero or negative number, use the built-in table and open no
        // converter.
        if (number == 1252 || number <= 0) {
            for (int b = 0; b < 256; ++b) table_[b] = Cp1252ToCodePoint(static_cast<unsigned char>(b));
            return;
        }
        const std::string name = IconvName(number);
        iconv_t cd = iconv_open("UTF-32LE", name.c_str());
        // A code page the C library has no converter for falls back to the Windows-1252 table, so
        // the read goes on.
        if (cd == iconv_t(-1)) {
            for (int b = 0; b < 256; ++b) table_[b] = Cp1252ToCodePoint(static_cast<unsigned char>(b));
            return;
        }
        cd_ = cd;
        // Every single byte is converted once here, so Byte is a table lookup; a byte that only
        // begins a character comes back from Convert as Lead.
        for (int b = 0; b < 256; ++b) {
            char in = char(b);
            table_[b] = Convert(&in, 1);
        }
    }
    ~CodePage() {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    char32_t Byte(unsigned char b) const { return table_[b]; }
    // A pair that is still incomplete after both bytes becomes U+FFFD, so Lead never reaches the
    // text.
    char32_t Pair(unsigned char lead, unsigned char trail) {
        char in[2] = {char(lead), char(trail)};
        char32_t cp = Convert(in, 2);
        return cp == Lead ? 0xFFFD : cp;
    }

private:
    // Builds the name for iconv_open: the listed numbers are spelled out, any other becomes CP
    // followed by the number, such as CP1251 for 1251.
    static std::string IconvName(int number) {
        switch (number) {
            case 10000:
                return "MACINTOSH";
            case 437:
                return "CP437";
            case 850:
                return "CP850";
            case 932:
                return "CP932";
            case 936:
                return "CP936";
            case 949:
                return "CP949";
            case 950:
                return "CP950";
            default:
                return "CP" + std::to_string(number);
        }
    }
    char32_t Convert(char* in, size_t n) {
        if (cd_ == iconv_t(-1)) return 0xFFFD;
        // Resets the converter's shift state so each conversion starts fresh and one lookup cannot
        // carry over into the next.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char out[8];
        char* ip = in;
        char* op = out;
        size_t il = n, ol = sizeof out;
        size_t r = iconv(cd_, &ip, &il, &op, &ol);
        // EINVAL means the input ended inside a multi-byte sequence, which marks a lead byte; any
        // other failure is a byte that cannot be mapped.
        if (r == size_t(-1)) return errno == EINVAL ? Lead : 0xFFFD;
        // UTF-32LE gives four bytes per code point; fewer than four means no character came out.
        if (op - out < 4) return 0xFFFD;
        char32_t cp = 0;
        std::memcpy(&cp, out, 4);
        return cp;
    }
    iconv_t cd_ = iconv_t(-1);
    std::array<char32_t, 256> table_{};
};

// Maps a font's \fcharset value to the code page its text bytes are in; 0 leaves the document's
// code page in force.
int CodePageOfCharset(int charset) {
    switch (charset) {
        case 77:
            return 10000;
        case 128:
            return 932;
        case 129:
            return 949;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        default:
            return 0;  // the document's code page
    }
}

// Where the bytes of the current group go: document text, nowhere, the font table or the colour
// table.
enum class Dest { Text, Skip, FontTable, ColorTable };

struct GroupState {
    CharFormat format;
    int font = -1;
    int alignment = 0;
    int uc = 1;
    Dest dest = Dest::Text;
};

struct Font {
    std::string name;
    int charset = 0;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose content is not text of the document.
bool IsSkippedDestination(std::string_view w) {
    // fldinst is skipped but fldrslt is not, so a field gives the result text it shows.
    static const char* const names[] = {"stylesheet",
                                        "info",
                                        "pict",
                                        "fldinst",
                                        "xmlnstbl",
                                        "listtable",
                                        "listoverridetable",
                                        "rsidtbl",
                                        "generator",
                                        "themedata",
                                        "colorschememapping",
                                        "latentstyles",
                                        "datastore",
                                        "pgdsctbl",
                                        "revtbl",
                                        "filetbl",
                                        "objdata",
                                        "nonshppict",
                                        "object_private",
                                        "template",
                                        "docvar",
                                        "userprops",
                                        "bkmkstart",
                                        "bkmkend",
                                        "listtext_skip",
                                        "mmathPr",
                                        "wgrffmtfilter",
                                        "header_skip",
                                        "protusertbl",
                                        "operator",
                                        "author",
                                        "title",
                                        "subject",
                                        "keywords",
                                        "comment",
                                        "doccomm",
                                        "company",
                                        "manager",
                                        "category",
                                        "hlinkbase",
                                        "shpinst",
                                        "sp",
                                        "sn",
                                        "sv",
                                        "picprop",
                                        "blipuid",
                                        "passwordhash",
                                        "fchars",
                                        "lchars",
                                        "xe",
                                        "tc",
                                        "atnid",
                                        "atnauthor",
                                        "listpicture",
                                        "expandedcolortbl"};
    for (const char* n : names)
        if (w == n) return true;
    return false;
}

bool IsUnderlineWord(std::string_view w) {
    static const char* const names[] = {"ul",       "uld",       "uldash",     "uldashd",   "uldashdd",
                                        "uldb",     "ulhwave",   "ulldash",    "ulth",      "ulthd",
                                        "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave",
                                        "ulw",      "ulwave"};
    for (const char* n : names)
        if (w == n) return true;
    return false;
}

// Caps how many group states are saved, so deep nesting cannot grow the stack without bound;
// deeper groups are still counted in depth_.
constexpr size_t MaxDepth = 4096;

class Reader {
public:
    Reader(std::string_view rtf, const CharFormat& defaults) : in_(rtf), defaults_(defaults) {
        state_.format = defaults;
    }

    // The loop ends at the close of the outer group, so bytes after it are never read.
    Document Read() {
        while (pos_ < in_.size() && !done_) Step();
        EndDocument();
        return std::move(doc_);
    }

private:
    void Step() {
        const char c = in_[pos_];
        if (c == '{') {
            ++pos_;
            OpenGroup();
        } else if (c == '}') {
            ++pos_;
            CloseGroup();
        } else if (c == '\\') {
            ++pos_;
            Control();
        } else if (c == '\r' || c == '\n' || c == '\0') {
            ++pos_;  // line ends of the RTF file are not text
        } else {
            ++pos_;
            // A raw TAB byte is text like \tab; in a font table it becomes part of the name.
            if (c == '\t') {
                SkipOrText(U'\t');
            } else {
                ByteText(static_cast<unsigned char>(c));
            }
        }
    }

    void OpenGroup() {
        skipFallback_ = 0;
        ++depth_;
        // The saved state is the one outside the new group, so words inside it change only state_
        // and are undone on close.
        if (stack_.size() < MaxDepth) stack_.push_back(state_);
    }

    void CloseGroup() {
        skipFallback_ = 0;
        // A close brace before any open is ignored.
        if (depth_ == 0) return;
        // A font entry whose name has no semicolon is ended by its closing brace.
        if (state_.dest == Dest::FontTable) EndFontEntry();
        --depth_;
        // Groups past MaxDepth pushed nothing, so their closes restore nothing until depth_ is
        // back below the stack's size.
        if (depth_ < stack_.size() + 0 && !stack_.empty()) {
            state_ = stack_.back();
            stack_.pop_back();
        }
        if (depth_ == 0) done_ = true;  // the document's outer group is closed
    }

    // \word[-]N with its delimiting space, or a control symbol.
    void Control() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!IsAsciiLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        size_t start = pos_;
        while (pos_ < in_.size() && IsAsciiLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
        std::string_view word = in_.substr(start, pos_ - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        // A minus is a sign only when a digit follows it; otherwise it stays in the input and is
        // read as text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsAsciiDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        size_t digits = 0;
        while (pos_ < in_.size() && IsAsciiDigit(in_[pos_])) {
            // Digits past the tenth are read but not added, so a long number cannot overflow:
            // eleven nines count as 9999999999, which the clamp below turns into 2147483647.
            if (digits < 10) param = param * 10 + (in_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        hasParam = digits > 0;
        if (negative) param = -param;
        // One space after the word is its delimiter and not text; any further spaces are text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        Word(word, hasParam, int(std::clamp<long long>(param, -2147483647LL, 2147483647LL)));
    }

    void Symbol(char c) {
        switch (c) {
            case '\\':
            case '{':
            case '}':
                SkipOrText(char32_t(c));
                return;
            case '\'':
                Hex();
                return;
            case '~':
                SkipOrText(0xA0);
                return;
            case '_':
                SkipOrText(U'-');
                return;
            case '-':
                return;  // optional hyphen: no character
            case '*':
                // From here the whole group is skipped, whatever word follows, since Word returns
                // early for Dest::Skip.
                state_.dest = Dest::Skip;
                return;
            case '\r':
            case '\n':
                ParagraphEnd();
                return;  // "\" at a line end is \par
            case '\t':
                SkipOrText(U'\t');
                return;
            default:
                return;  // \| \: and unknown symbols
        }
    }

    void Hex() {
        // \' takes two hex digits; a lone good digit is consumed, and a bad one is left to be read
        // as text.
        int hi = pos_ < in_.size() ? HexValue(in_[pos_]) : -1;
        int lo = pos_ + 1 < in_.size() ? HexValue(in_[pos_ + 1]) : -1;
        if (hi < 0 || lo < 0) {
            if (hi >= 0) ++pos_;
            return;
        }
        pos_ += 2;
        ByteText(static_cast<unsigned char>(hi * 16 + lo));
    }

    // A byte of text in the code page in force (the font's, else the document's).
    void ByteText(unsigned char b) {
        if (skipFallback_ > 0) {
            --skipFallback_;
            return;
        }
        if (state_.dest == Dest::FontTable) {
            if (b == ';')
                EndFontEntry();
            else
                fontName_ += char(b);
            return;
        }
        if (state_.dest == Dest::ColorTable) {
            if (b == ';') EndColorEntry();
            return;
        }
        if (state_.dest != Dest::Text) return;
        // An ASCII byte also cancels a pending lead byte, which is dropped.
        if (b < 0x80) {
            lead_ = -1;
            if (b >= 0x20 && b != 0x7F) Text(b);  // control characters are not text
            return;
        }
        CodePage& cp = CurrentCodePage();
        // The byte after a lead byte is its trail, and the two are converted together as one
        // character.
        if (lead_ >= 0) {
            char32_t ch = cp.Pair(static_cast<unsigned char>(lead_), b);
            lead_ = -1;
            Text(ch);
            return;
        }
        char32_t ch = cp.Byte(b);
        if (ch == CodePage::Lead) {
            lead_ = b;
            return;
        }
        Text(ch);
    }

    void SkipOrText(char32_t ch) {
        if (skipFallback_ > 0) {
            --skipFallback_;
            return;
        }
        // Escaped ASCII in a font table, such as \{, goes into the font name.
        if (state_.dest == Dest::FontTable && ch < 0x80) {
            ByteText(static_cast<unsigned char>(ch));
            return;
        }
        if (state_.dest != Dest::Text) return;
        Text(ch);
    }

    CodePage& CurrentCodePage() {
        int number = codePage_;
        if (state_.font >= 0) {
            auto it = fonts_.find(state_.font);
            if (it != fonts_.end()) {
                int fromCharset = CodePageOfCharset(it->second.charset);
                if (fromCharset) number = fromCharset;
            }
        }
        // Code pages are built on first use and kept by number, each owning its converter, so a
        // font switch costs a map lookup.
        auto& slot = codePages_[number];
        if (!slot) slot = std::make_unique<CodePage>(number);
        return *slot;
    }

    void Word(std::string_view w, bool hasParam, int param) {
        // A control word ends the fallback characters of \u.
        skipFallback_ = 0;
        if (w == "bin") {
            // \bin N skips N raw bytes even inside skipped groups; N stops at the end of input,
            // and a missing or negative N skips none.
            pos_ = std::min(in_.size(), pos_ + size_t(std::max(0, hasParam ? param : 0)));
            return;
        }
        if (state_.dest == Dest::Skip) return;
        if (state_.dest == Dest::FontTable) {
            FontTableWord(w, param);
            return;
        }
        if (state_.dest == Dest::ColorTable) {
            ColorTableWord(w, param);
            return;
        }
        // A word without a number switches on: \b0 switches bold off, \b and \b1 switch it on.
        const int on = hasParam ? param : 1;
        // Destinations.
        if (w == "fonttbl") {
            state_.dest = Dest::FontTable;
            fontIndex_ = -1;
            fontName_.clear();
        } else if (w == "colortbl") {
            state_.dest = Dest::ColorTable;
            colors_.clear();
            red_ = green_ = blue_ = -1;
        } else if (IsSkippedDestination(w)) {
            state_.dest = Dest::Skip;
        } else if (w == "ansicpg") {
            if (param > 0) codePage_ = param;
        } else if (w == "ansi") {
            codePage_ = 1252;
        } else if (w == "mac") {
            codePage_ = 10000;
        } else if (w == "pc") {
            codePage_ = 437;
        } else if (w == "pca") {
            codePage_ = 850;
        } else if (w == "deff") {
            defaultFont_ = param;
        } else if (w == "uc") {
            state_.uc = std::clamp(param, 0, 16);
        } else if (w == "u") {
            Unicode(param);
        } else if (w == "par" || w == "line" || w == "row" || w == "nestrow") {
            ParagraphEnd();
        } else if (w == "sect" || w == "page" || w == "column") {
            // Section, page and column breaks end a paragraph only when it has text, so they add
            // no empty paragraphs.
            if (ParagraphHasText()) ParagraphEnd();
        } else if (w == "cell" || w == "nestcell") {
            cellDue_ = true;  // a TAB before the next cell's text
        } else if (w == "tab") {
            Text(U'\t');
        } else if (w == "lquote") {
            Text(0x2018);
        } else if (w == "rquote") {
            Text(0x2019);
        } else if (w == "ldblquote") {
            Text(0x201C);
        } else if (w == "rdblquote") {
            Text(0x201D);
        } else if (w == "emdash") {
            Text(0x2014);
        } else if (w == "endash") {
            Text(0x2013);
        } else if (w == "bullet") {
            Text(0x2022);
        } else if (w == "enspace" || w == "emspace" || w == "qmspace") {
            Text(U' ');
        } else if (w == "plain") {
            // \plain goes back to the caller's defaults, then takes the \deff font when the table
            // names it, and 24 half-points, that is 12 points, whatever the default size.
            state_.format = defaults_;
            state_.font = -1;
            if (auto it = fonts_.find(defaultFont_); it != fonts_.end() && !it->second.name.empty()) {
                state_.format.fontName = it->second.name;
                state_.font = defaultFont_;
            }
            state_.format.halfPoints = 24;
        } else if (w == "pard") {
            state_.alignment = 0;
        } else if (w == "qc") {
            state_.alignment = 2;
        } else if (w == "qr") {
            state_.alignment = 1;
        } else if (w == "ql" || w == "qj" || w == "qd") {
            state_.alignment = 0;
        } else if (w == "f") {
            SelectFont(param);
        } else if (w == "fs") {
            // A size of 0, negative or missing is ignored; larger sizes are capped at 3276
            // half-points.
            if (hasParam && param > 0) state_.format.halfPoints = std::min(param, 3276);
        } else if (w == "cf") {
            SelectColor(param);
        } else if (w == "b") {
            state_.format.bold = on != 0;
        } else if (w == "i") {
            state_.format.italic = on != 0;
        } else if (IsUnderlineWord(w)) {
            state_.format.underline = on != 0;
        } else if (w == "ulnone") {
            state_.format.underline = false;
        } else if (w == "strike" || w == "striked") {
            state_.format.strike = on != 0;
        } else if (w == "super") {
            state_.format.vertical = 1;
        } else if (w == "sub") {
            state_.format.vertical = 2;
        } else if (w == "nosupersub") {
            state_.format.vertical = 0;
        } else if (w == "up") {
            state_.format.vertical = on > 0 ? 1 : 0;
        } else if (w == "dn") {
            state_.format.vertical = on > 0 ? 2 : 0;
        }
        // Every other word (and \field, \fldrslt, \rtf ...) changes nothing here: a group it
        // opens keeps its text.
    }

    void FontTableWord(std::string_view w, int param) {
        if (w == "f") {
            EndFontEntry();
            fontIndex_ = param;
            // Makes the entry even when it gets no charset, so a later \f in the text can find its
            // name.
            fonts_[fontIndex_];
        } else if (w == "fcharset") {
            if (fontIndex_ >= 0) fonts_[fontIndex_].charset = param;
        }
    }

    void EndFontEntry() {
        if (fontIndex_ >= 0) {
            auto& f = fonts_[fontIndex_];
            // Only the first name an entry ends with is kept, and its bytes are read as
            // Windows-1252 whatever the font's charset.
            if (f.name.empty()) f.name = Cp1252ToUtf8(TrimView(fontName_));
        }
        fontIndex_ = -1;
        fontName_.clear();
    }

    void ColorTableWord(std::string_view w, int param) {
        if (w == "red") red_ = std::clamp(param, 0, 255);
        if (w == "green") green_ = std::clamp(param, 0, 255);
        if (w == "blue") blue_ = std::clamp(param, 0, 255);
    }

    void EndColorEntry() {
        // An entry with no colour words is the automatic colour; otherwise a missing part is 0,
        // and red 255, green 0, blue 128 packs to 0x008000FF.
        if (red_ < 0 && green_ < 0 && blue_ < 0)
            colors_.push_back(std::nullopt);
        else
            colors_.push_back(std::uint32_t(std::max(red_, 0)) | (std::uint32_t(std::max(green_, 0)) << 8) |
                              (std::uint32_t(std::max(blue_, 0)) << 16));
        red_ = green_ = blue_ = -1;
    }

    void SelectFont(int index) {
        state_.font = index;
        auto it = fonts_.find(index);
        state_.format.fontName =
            it != fonts_.end() && !it->second.name.empty() ? it->second.name : defaults_.fontName;
    }

    void SelectColor(int index) {
        // An index past the table, or an empty entry, gives the automatic colour.
        if (index >= 0 && size_t(index) < colors_.size())
            state_.format.color = colors_[size_t(index)];
        else
            state_.format.color.reset();
    }

    void Unicode(int value) {
        if (state_.dest == Dest::FontTable) {
            skipFallback_ = state_.uc;
            return;
        }
        char32_t cp = char32_t(value < 0 ? value + 65536 : value) & 0xFFFF;
        if (state_.dest != Dest::Text) {
            skipFallback_ = state_.uc;
            return;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            highSurrogate_ = cp;
            skipFallback_ = state_.uc;
            return;
        }
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // A low surrogate with no high one before it becomes U+FFFD.
            cp = highSurrogate_ ? 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00) : 0xFFFD;
        }
        highSurrogate_ = 0;
        Text(cp);
        // The next uc characters are the fallback for readers without Unicode, and are dropped.
        skipFallback_ = state_.uc;
    }

    bool ParagraphHasText() const {
        for (const Run& r : para_.runs)
            if (!r.text.empty()) return true;
        return false;
    }

    // Text of the document in the current format.
    void Text(char32_t cp) {
        if (state_.dest != Dest::Text) return;
        if (cp == 0) return;
        // Text before any \f takes the \deff font once the table has it.
        if (state_.font < 0 && fonts_.count(defaultFont_)) SelectFont(defaultFont_);
        // The TAB of a \cell is written only when the next cell has text, so a row does not end
        // with one.
        if (cellDue_) {
            cellDue_ = false;
            AppendText(U'\t');
        }
        AppendText(cp);
    }

    void AppendText(char32_t cp) {
        // A new run starts only when the format changes; a last run with no text takes the new
        // format instead of staying empty.
        if (para_.runs.empty() || !(para_.runs.back().format == state_.format)) {
            if (!para_.runs.empty() && para_.runs.back().text.empty())
                para_.runs.back().format = state_.format;
            else
                para_.runs.push_back(Run{state_.format, ""});
        }
        AppendUtf8(para_.runs.back().text, cp);
    }

    void ParagraphEnd() {
        if (state_.dest != Dest::Text) return;
        para_.alignment = state_.alignment;
        // An empty paragraph keeps one empty run with the format typing would start with.
        if (!ParagraphHasText()) para_.runs.assign(1, Run{state_.format, ""});
        doc_.paragraphs.push_back(std::move(para_));
        para_ = Paragraph{};
        // A cell TAB still owed at the end of a row is dropped, so the next paragraph does not
        // begin with one.
        cellDue_ = false;
    }

    void EndDocument() {
        if (lead_ >= 0) lead_ = -1;
        // The open paragraph is kept only if it has text, so the \par that usually ends a file
        // adds no empty paragraph.
        if (ParagraphHasText()) {
            para_.alignment = state_.alignment;
            doc_.paragraphs.push_back(std::move(para_));
        }
        // Input with no paragraph break and no text still gives the one paragraph every Document
        // has.
        if (doc_.paragraphs.empty()) {
            Paragraph p;
            p.alignment = state_.alignment;
            p.runs.push_back(Run{state_.format, ""});
            doc_.paragraphs.push_back(std::move(p));
        }
    }

    std::string_view in_;
    size_t pos_ = 0;
    CharFormat defaults_;
    GroupState state_;
    std::vector<GroupState> stack_;
    size_t depth_ = 0;
    bool done_ = false;

    std::map<int, Font> fonts_;
    int fontIndex_ = -1;
    std::string fontName_;
    int defaultFont_ = 0;
    std::vector<std::optional<std::uint32_t>> colors_;
    int red_ = -1, green_ = -1, blue_ = -1;

    // The document's code page from \ansicpg, \ansi, \mac, \pc or \pca, used where the font's
    // charset names none.
    int codePage_ = 1252;
    std::map<int, std::unique_ptr<CodePage>> codePages_;
    // A lead byte waiting for its trail, -1 when there is none.
    int lead_ = -1;
    int skipFallback_ = 0;
    char32_t highSurrogate_ = 0;
    bool cellDue_ = false;

    // Starts with no paragraphs, unlike a default Document, so the first ParagraphEnd makes the
    // first paragraph.
    Document doc_{{}};
    Paragraph para_;
};

}  // namespace

Document Read(std::string_view rtf, const CharFormat& defaults) {
    Reader r(rtf, defaults);
    Document d = r.Read();
    return d;
}

bool LooksLikeRtf(std::string_view bytes) {
    // Spaces, TABs and line ends may come before the {\rtf header.
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.substr(i, 5) == "{\\rtf";
}

std::string PlainText(const Document& doc) {
    std::string out;
    for (size_t k = 0; k < doc.paragraphs.size(); ++k) {
        // CR LF goes between paragraphs, never after the last.
        if (k) out += "\r\n";
        for (const Run& r : doc.paragraphs[k].runs) out += r.text;
    }
    return out;
}

}  // namespace kelvo::platform::rtf
