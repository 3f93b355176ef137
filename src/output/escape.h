#pragma once
// Escaping of the texts the page writer puts into HTML. The page reader undoes each of them.

#include <string>
#include <string_view>

namespace kelvo::output {

// HTML text and attribute values: & < > " ' become &amp; &lt; &gt; &quot; &#39;.
std::string HtmlEscape(std::string_view text);

// A value of the unquoted popup attribute: HtmlEscape, and blanks and tabs as &#32; and &#9;
// so that the attribute does not end inside it.
std::string HtmlEscapeUnquoted(std::string_view text);

// An RTF line kept inside an HTML comment: every ">" that would close the comment ("-->" or
// "--!>") is written as the RTF escape \'3e, which the rich text reads back as ">".
std::string EscapeRtfForComment(std::string_view line);

// A picture path or name as the pages write it: the shared picture-URL encoding, and also
// control characters and bytes above 127 as %hh, so that a browser reading the page as
// iso-8859-1 asks for the very bytes the file system holds, and '#', '?' and '"' (a fragment,
// a query, the end of a CSS url) as %hh. The shared decoder reads it back.
std::string PageUrlEncode(std::string_view path);
// "file://" + the encoded absolute path.
std::string PageFileUrl(std::string_view absolutePath);

}  // namespace kelvo::output
