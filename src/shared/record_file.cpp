/*
 * Writes and reads the items of record files. RecordItem turns each C++ value into its written
 * text when built, WriteRecord joins items with commas and CR LF, and VbWriter gathers Print and
 * Write lines into bytes to save. RecordReader holds a whole file and a position. NextToken splits
 * off one item at a time and classifies it, and each typed read takes one token and converts or
 * refuses it, with the position moving on in either case.
 */
#include "shared/record_file.h"

#include "shared/file_ops.h"
#include "shared/vbstring.h"

namespace kelvo {

// ---- Write # ---------------------------------------------------------------------------------

RecordItem::RecordItem(int v) : type_(Type::Number), text_(std::to_string(v)) {}
RecordItem::RecordItem(long v) : type_(Type::Number), text_(std::to_string(v)) {}
RecordItem::RecordItem(long long v) : type_(Type::Number), text_(std::to_string(v)) {}
RecordItem::RecordItem(float v) : type_(Type::Number), text_(CStr(v)) {}
RecordItem::RecordItem(double v) : type_(Type::Number), text_(CStr(v)) {}
// Null keeps the type Null but holds the marker as its text, so written() gives #NULL# unquoted,
// as it does for numbers and booleans.
RecordItem RecordItem::Null() { return RecordItem(Type::Null, "#NULL#"); }

std::string RecordItem::written() const {
    if (type_ == Type::String) return "\"" + text_ + "\"";
    return text_;
}

std::string WriteRecord(std::initializer_list<RecordItem> items) {
    std::string line;
    bool first = true;
    for (const RecordItem& it : items) {
        if (!first) line += ',';
        first = false;
        line += it.written();
    }
    line += "\r\n";
    return line;
}

std::string PrintLine(std::string_view text) {
    std::string r(text);
    r += "\r\n";
    return r;
}

std::string PrintNumber(double v) { return Str(v) + " "; }

bool VbWriter::SaveTo(const std::string& path) const { return WriteWholeFile(path, bytes_); }

// ---- Input # ---------------------------------------------------------------------------------

namespace {
// A bare token that Input # takes as a number: sign, digits, point, exponent, or &H / &O.
bool ParseNumberToken(std::string_view t, double& out) {
    if (t.empty()) return false;
    // &H and &O tokens need at least one digit after the kind letter. Octal allows only 0-7, and
    // hex also 8-9 and the letters a-f, so "&O8" is refused and NextToken then classes it as a
    // string.
    if (t[0] == '&') {
        if (t.size() < 3) return false;
        char k = t[1];
        bool hex = k == 'H' || k == 'h';
        if (!hex && k != 'O' && k != 'o') return false;
        for (size_t i = 2; i < t.size(); ++i) {
            char c = t[i];
            bool ok = (c >= '0' && c <= '7') ||
                      (hex && ((c >= '8' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
            if (!ok) return false;
        }
        out = Val(t);
        return true;
    }
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    bool digits = false;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        ++i;
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            ++i;
            digits = true;
        }
    }
    if (!digits) return false;
    // The exponent may be marked with D as well as E, and it needs digits: "1e" and "1e+" fail,
    // while "1.5D3" passes. A lone "." already failed above for having no digits.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t s = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == s) return false;
    }
    // Any text left after the number makes the token a string, e.g. "12abc".
    if (i != t.size()) return false;
    out = Val(t);
    return true;
}
}  // namespace

RecordReader::RecordReader(std::string bytes) : bytes_(std::move(bytes)) {}

std::optional<RecordReader> RecordReader::Open(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return RecordReader(std::move(*bytes));
}

bool RecordReader::AtEnd() const { return pos_ >= bytes_.size(); }

bool RecordReader::NextToken(RecordValue& out) {
    out = RecordValue{};
    const std::string& b = bytes_;
    size_t n = b.size();
    // Returning false here means no item is left; blanks that run up to the end still give one
    // empty item below, with true.
    if (pos_ >= n) return false;
    while (pos_ < n && (b[pos_] == ' ' || b[pos_] == '\t')) ++pos_;
    // A delimiter is one comma or one line end (CR LF, a lone CR or a lone LF). So ",," yields an
    // empty item, and a blank line yields one empty item.
    auto consumeDelimiter = [&] {
        if (pos_ >= n) return;
        if (b[pos_] == ',') {
            ++pos_;
            return;
        }
        if (b[pos_] == '\r') {
            ++pos_;
            if (pos_ < n && b[pos_] == '\n') ++pos_;
            return;
        }
        if (b[pos_] == '\n') ++pos_;
    };
    if (pos_ >= n) return true;  // blanks before the end: an empty item
    char c = b[pos_];
    if (c == '"') {
        // An unclosed quote takes the rest of the file as the string's content.
        size_t close = b.find('"', pos_ + 1);
        if (close == std::string::npos) close = n;
        out.type = RecordValue::Type::String;
        out.text = b.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close < n ? close + 1 : n;
        // Anything between the closing quote and the delimiter is dropped.
        while (pos_ < n && b[pos_] != ',' && b[pos_] != '\r' && b[pos_] != '\n') ++pos_;
        consumeDelimiter();
        return true;
    }
    size_t start = pos_;
    while (pos_ < n && b[pos_] != ',' && b[pos_] != '\r' && b[pos_] != '\n') ++pos_;
    // Leading blanks and tabs were skipped above; trailing tabs are dropped here after RTrim.
    std::string tok = RTrim(b.substr(start, pos_ - start));
    while (!tok.empty() && tok.back() == '\t') tok.pop_back();
    consumeDelimiter();
    out.text = tok;
    if (tok.empty()) {
        out.type = RecordValue::Type::Empty;
    } else if (EqualsNoCase(tok, "#TRUE#")) {
        out.type = RecordValue::Type::Boolean;
        out.number = -1;
    } else if (EqualsNoCase(tok, "#FALSE#")) {
        out.type = RecordValue::Type::Boolean;
        out.number = 0;
    } else if (EqualsNoCase(tok, "#NULL#")) {
        out.type = RecordValue::Type::Null;
    } else if (double v; ParseNumberToken(tok, v)) {
        out.type = RecordValue::Type::Number;
        out.number = v;
    } else {
        out.type = RecordValue::Type::String;
    }
    return true;
}

bool RecordReader::ReadVariant(RecordValue& out) { return NextToken(out); }

bool RecordReader::ReadString(std::string& out) {
    RecordValue v;
    // Only #NULL# is refused. Numbers, booleans and empty items come back as their text, so an
    // empty item gives "".
    if (!NextToken(v) || v.type == RecordValue::Type::Null) return false;
    out = v.text;
    return true;
}

bool RecordReader::ReadDouble(double& out) {
    RecordValue v;
    if (!NextToken(v)) return false;
    // An empty item, such as the one between two commas, reads as 0 rather than failing.
    if (v.type == RecordValue::Type::Empty) {
        out = 0;
        return true;
    }
    if (v.type != RecordValue::Type::Number) return false;
    out = v.number;
    return true;
}

bool RecordReader::ReadInteger(int16_t& out) {
    double d;
    if (!ReadDouble(d)) return false;
    // When the conversion fails, e.g. for 40000, `out` keeps its old value, yet the item has
    // already been consumed by ReadDouble.
    auto r = TryCInt(d);
    if (!r) return false;
    out = *r;
    return true;
}

bool RecordReader::ReadLong(int32_t& out) {
    double d;
    if (!ReadDouble(d)) return false;
    auto r = TryCLng(d);
    if (!r) return false;
    out = *r;
    return true;
}

bool RecordReader::ReadBoolean(bool& out) {
    RecordValue v;
    if (!NextToken(v)) return false;
    switch (v.type) {
        case RecordValue::Type::Empty:
            out = false;
            return true;
        case RecordValue::Type::Boolean:
        // Any nonzero number counts as true, so 0.5 gives true. Quoted strings and #NULL# fail.
        case RecordValue::Type::Number:
            out = v.number != 0;
            return true;
        default:
            return false;
    }
}

}  // namespace kelvo
