// The RTF-to-HTML converter: turns the RTF a text element's rich text box writes into an HTML fragment
// (tags and text only). Strings are Windows-1252 bytes. Text is copied unchanged: "<", ">" and "&" are not
// escaped.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::content {

// Options, each searched for anywhere in the string: "+CR" (CR LF after every "<br>" and every "</li>" before
// text), "+F=<digits>" (the HTML size left out of font tags), "-FF" (font faces are not applied).
// Every call starts from a clean state: nothing of one conversion carries over into the next.
std::string RTF_To_HTML(std::string_view rtf, std::string_view options);

// The options the commit of a text element converts with.
inline constexpr std::string_view kTextElementOptions = "+H+G+CR+I";

}  // namespace kelvo::content
