#pragma once
// Text and attribute values written into HTML.

#include <string>
#include <string_view>

namespace kelvo {

// HTML text and quoted attribute values: & < > " ' become &amp; &lt; &gt; &quot; &#39;, and
// control characters &#N;, so that no value ends its line of the page or its attribute.
std::string HtmlEscape(std::string_view text);

}  // namespace kelvo
