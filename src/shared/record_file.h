#pragma once
// Record files as the program keeps them: bytes (Windows-1252), CR LF line ends. Print # lines
// and Write # / Input # records (quoted strings, bare numbers, #TRUE#/#FALSE#, #NULL#, commas).
// Writing builds the bytes; reading reports an item it cannot take by its result instead of
// throwing.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvo {

// ---- Write # items -------------------------------------------------------------------

// One item of a Write # statement. float is written as a Single (7 significant digits),
// double as a Double (15), integers as plain digits; a fraction keeps its 0 (0.25).
class RecordItem {
public:
    enum class Type { String, Number, Boolean, Null };
    RecordItem(std::string_view s) : type_(Type::String), text_(s) {}
    RecordItem(const char* s) : type_(Type::String), text_(s ? s : "") {}
    RecordItem(const std::string& s) : type_(Type::String), text_(s) {}
    RecordItem(bool b) : type_(Type::Boolean), text_(b ? "#TRUE#" : "#FALSE#") {}
    RecordItem(int v);
    RecordItem(long v);
    RecordItem(long long v);
    RecordItem(float v);
    RecordItem(double v);
    static RecordItem Null();
    Type type() const { return type_; }
    // The item as Write # puts it in the file ("\"text\"", "12", "#TRUE#", "#NULL#").
    std::string written() const;

private:
    RecordItem(Type t, std::string text) : type_(t), text_(std::move(text)) {}
    Type type_;
    std::string text_;
};

// One Write # line: items joined by ",", ended by CR LF. Strings are quoted, never escaped.
std::string WriteRecord(std::initializer_list<RecordItem> items);
// One Print # line: the text as is, then CR LF.
std::string PrintLine(std::string_view text);
// A number as Print # puts it: " 5 " / "-5 " (sign place, the digits, a trailing blank).
std::string PrintNumber(double v);

// Builds a file's content the way a routine with one open output file does.
class VbWriter {
public:
    VbWriter& Print(std::string_view text) {
        bytes_ += PrintLine(text);
        return *this;
    }
    VbWriter& Write(std::initializer_list<RecordItem> items) {
        bytes_ += WriteRecord(items);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }
    // WriteWholeFile of the bytes built so far; false on failure.
    bool SaveTo(const std::string& path) const;

private:
    std::string bytes_;
};

// ---- Input # --------------------------------------------------------------------------

// A value as Input # reads it into an untyped (Variant) variable.
struct RecordValue {
    enum class Type { Empty, String, Number, Boolean, Null };
    Type type = Type::Empty;
    std::string text;   // quoted content, or the bare token as written
    double number = 0;  // Number: its value; Boolean: -1 / 0
};

// Reads Write # records item by item. Each typed read returns false (leaving `out` alone)
// when no item is left or the item is of the wrong kind; the item is consumed either way,
// so the caller may go on or apply its defaults.
class RecordReader {
public:
    explicit RecordReader(std::string bytes);
    // The whole file at `path`; nullopt when it cannot be read.
    static std::optional<RecordReader> Open(const std::string& path);

    bool AtEnd() const;  // EOF: nothing but line ends left? (VB: no more bytes)
    // String: a quoted item's content; a bare item's text (so "#TRUE#" comes through raw).
    // Fails on #NULL#.
    bool ReadString(std::string& out);
    // Numbers: a bare number token (an empty item reads as 0). Integers round halves to even
    // and fail out of range. Fail on a quoted string, #TRUE#/#FALSE#, #NULL# or a non-number.
    bool ReadDouble(double& out);
    bool ReadInteger(int16_t& out);
    bool ReadLong(int32_t& out);
    // Boolean: #TRUE# / #FALSE#, or a bare number (non-zero is true); an empty item is false.
    bool ReadBoolean(bool& out);
    // Untyped read; false only when no item is left.
    bool ReadVariant(RecordValue& out);

private:
    bool NextToken(RecordValue& out);
    std::string bytes_;
    size_t pos_ = 0;
};

}  // namespace kelvo
