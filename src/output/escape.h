#pragma once
// Escaping of the texts the page writer puts into HTML. The page reader undoes each of them.

#include <string>
#include <string_view>

#include "shared/html_escape.h"

namespace kelvo::output {

// HTML text and quoted attribute values (shared with the converter's font names).
using ::kelvo::HtmlEscape;
using ::kelvo::HtmlEscapeAscii;

// A line of HTML held as Windows-1252 bytes, in ASCII: every byte above 127 as the numeric
// reference of its character (&#233; for "\xe9", &#8364; for "\x80"), which a browser reads
// the same whatever character set it takes the line in. Only for text and attribute values:
// inside a comment, a script or a style element a reference stays as it is written.
std::string AsciiReferences(std::string_view cp1252);

// A text inside a single-quoted script string that sits in an unquoted attribute (the popup's
// link): '\\', quotes, blanks, control characters and the characters that mean something to
// HTML (& < > = `) as \xhh, so that neither the string nor the attribute ends inside it.
std::string ScriptStringEscape(std::string_view text);

// A popup place value (left, top, width, height): its digits, with a sign, when it is a whole
// number once trimmed; "0" for anything else.
std::string PlaceValue(std::string_view text);

// An RTF line kept inside an HTML comment: every ">" that would close the comment ("-->" or
// "--!>") is written as the RTF escape \'3e, which the rich text reads back as ">".
std::string EscapeRtfForComment(std::string_view line);

// A picture path or name as the pages write it: the shared picture-URL encoding, and also
// control characters and bytes above 127 as %hh, so that a browser reading the page as
// iso-8859-1 asks for the very bytes the file system holds, '#', '?' and '"' (a fragment,
// a query, the end of a CSS url), '&' (a character reference in an attribute) and '<', '>'
// as %hh. The shared decoder reads it back.
std::string PageUrlEncode(std::string_view path);
// The picture folder as the saved page writes it in front of every picture: a folder name
// beside the page is encoded like a file name; a web address keeps its %hh sequences.
std::string PictureFolderUrl(std::string_view folder, bool webAddress);
// "file://" + the encoded absolute path.
std::string PageFileUrl(std::string_view absolutePath);

}  // namespace kelvo::output
