// Text helpers of the RTF-to-HTML converter: line-end trimming, brace groups, the colour and font tables
// and the "\'hh" character escapes. Strings are Windows-1252 bytes, as the rich text box stores them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::content {

// Spaces off both ends once, then CR and LF off both ends until neither end has one.
std::string_view Trim_Line_Breaks(std::string_view text);

// Takes the brace group enclosing the 0-based position p out of doc and returns it; every CR LF CR LF left in
// doc becomes CR LF. Without an opening brace before p the group starts at doc[1]; without a closing brace it
// ends at the last but one character, so a group closed by doc's very last "}" leaves that "}" behind.
std::string Extract_RTF_Group(std::string& doc, std::size_t p);

// Entry n is RTF colour n as six upper-case hex digits (RRGGBB); entry 0, the automatic colour, is empty.
std::vector<std::string> Parse_Colour_Table(std::string_view group);

// Entry k is the face name of RTF font k; fonts are read in order 0, 1, 2... until one is missing.
// A group without "\fonttbl" gives an empty table; one without its closing ";}}" gives one empty entry.
std::vector<std::string> Parse_Font_Table(std::string_view group);

// The text of the escape "\'hh" (lower-case hex only). A result that starts with kRtfSnippetPrefix is RTF
// to be read rather than text. Characters HTML has no byte for here come out as character references.
std::string RTF_Hex_Char(std::string_view hh);
inline constexpr std::string_view kRtfSnippetPrefix = "<rtf>:";

// Every occurrence of find replaced, left to right; inserted text is never searched again.
std::string Replace_Text(std::string_view text, std::string_view find, std::string_view replacement);

// True for a one-character string holding a decimal digit.
bool Is_Digit(std::string_view ch);

}  // namespace kelvo::content
