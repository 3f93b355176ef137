#pragma once
// VB string and number helpers. None of them throws: bad positions or lengths give "" or 0, the
// value a caller's variable keeps when the step that would set it fails and is passed over.
// Positions are 1-based as in VB. Strings are bytes (Windows-1252); case folding is ASCII.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// ---- characters ---------------------------------------------------------------------------
// ASCII classes and case, whatever the locale: a byte above 127 (Windows-1252 text) is in no
// class and keeps its case, as the C library has it in the C and UTF-8 locales. Inline, so that
// the control libraries use them without linking the helpers.
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr bool IsAsciiLetter(char c) { return LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z'; }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiHexDigit(char c) {
    return IsAsciiDigit(c) || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f');
}
// Blank, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ---- strings ------------------------------------------------------------------------------
// Mid(s, start[, length]): start < 1 gives ""; a negative length means "to the end".
std::string Mid(std::string_view s, long long start, long long length = -1);
std::string Left(std::string_view s, long long length);
std::string Right(std::string_view s, long long length);
// InStr([start,] s, find): position of the first find at or after start, 0 when absent.
// An empty find gives start (when start <= Len(s) + 1), as VB does.
long long InStr(std::string_view s, std::string_view find);
long long InStr(long long start, std::string_view s, std::string_view find);
// InStrRev(s, find[, start]): the last find that ends at or before start (-1: the end).
long long InStrRev(std::string_view s, std::string_view find, long long start = -1);
// Trim family: blanks (" ") only, as VB.
std::string Trim(std::string_view s);
// Trim's text without the copy: a view into `s`.
std::string_view TrimView(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string LCase(std::string_view s);
std::string UCase(std::string_view s);
// Every occurrence, left to right, non-overlapping; an empty find returns s unchanged.
std::string Replace(std::string_view s, std::string_view find, std::string_view with);
// Case-insensitive (ASCII) comparison helpers.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);

// ---- numbers ------------------------------------------------------------------------------
// Val: the number at the start of the text (blanks, tabs and line feeds are ignored
// throughout), "&H"/"&O" hex and octal (4-digit hex is a 16-bit value: "&HFFFF" is -1);
// 0 when there is none. Val("12b") = 12, Val(" 1 2") = 12, Val("1e3") = 1000.
double Val(std::string_view s);

// Round half to even, as CInt/CLng do.
double RoundHalfEven(double v);
// CInt/CLng: nullopt on overflow (VB error 6) or NaN.
std::optional<int16_t> TryCInt(double v);
std::optional<int32_t> TryCLng(double v);
// Saturating forms for callers that skip the statement on overflow anyway.
int16_t CInt(double v);
int32_t CLng(double v);
// Fix truncates toward 0; Int rounds toward minus infinity.
double Fix(double v);
double Int(double v);
// a \ b: both rounded half to even to integers, then truncating division (twips \ 15 gives the
// pixels shown and written). nullopt when b rounds to 0 or either is not finite or beyond the
// range of a long long; IntDiv gives 0 then.
std::optional<long long> TryIntDiv(double a, double b);
long long IntDiv(double a, double b);
// Hex of a Long: upper case, no leading zeros, negative as 32-bit two's complement.
std::string Hex(int32_t v);

// Number to text as VB shows it: up to 7 significant digits for a Single, 15 for a Double,
// no trailing zeros or ".", E notation for large and small magnitudes ("1E+16").
// Str puts a blank in front of non-negative numbers; CStr does not.
// Str drops the 0 before the point of a magnitude below 1 (" .5"); CStr keeps it ("0.5").
std::string CStr(double v);
std::string CStr(float v);
std::string CStr(long long v);
std::string Str(double v);
std::string Str(float v);
std::string Str(long long v);

}  // namespace kelvo
