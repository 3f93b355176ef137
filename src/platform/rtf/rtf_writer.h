#pragma once
// Writes a Document in the RTF dialect the RTF-to-HTML converter reads:
//   - lines end with CR LF, a line break only after a header group and after \par, never a blank
//     line, no NUL; the text starts with "{" and ends with "}" CR LF;
//   - font table numbered 0,1,2... without gaps (f0 the default font, then in order of use);
//   - colour table only when a colour is used, with the empty automatic entry first;
//   - \pard opens the first paragraph and every paragraph whose alignment changes;
//   - flat toggles (\b/\b0, \i/\i0, \ul/\ulnone, \strike/\strike0, \super/\sub/\nosupersub),
//     switched off before each \par;
//   - characters 0x80..0xFF of Windows-1252 as lower-case \'hh, others as \uN?.
// Reading the result back with rtf::Read gives the same document, and writing that again the
// same bytes. No Qt here.

#include <string>

#include "platform/rtf/rtf_document.h"

namespace kelvo::platform::rtf {

// `defaultFont` is font 0 and stands for runs with an empty font name.
std::string Write(const Document& doc, const std::string& defaultFont);

}  // namespace kelvo::platform::rtf
