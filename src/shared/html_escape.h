#pragma once
// Text and attribute values written into HTML.

#include <string>
#include <string_view>

namespace kelvo {

// HTML text and quoted attribute values: & < > " ' become &amp; &lt; &gt; &quot; &#39;, and
// control characters &#N;, so that no value ends its line of the page or its attribute.
std::string HtmlEscape(std::string_view text);
// The same for a text held as UTF-8 (see NextCharacter in cp1252.h), written in ASCII: every
// character beyond it as a numeric reference &#N;, so that any browser shows it whatever
// character set it reads the page or archive in.
std::string HtmlEscapeAscii(std::string_view text);

}  // namespace kelvo
