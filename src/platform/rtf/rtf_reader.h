#pragma once
// Reads RTF into a Document: everything the writer writes, and what other word processors put
// in files and on the clipboard. Unknown control words are ignored and unknown groups keep their
// text; ignorable destinations (\*), pictures, font/colour/style tables, document info and field
// instructions are skipped; a field keeps its result. Line ends in the RTF are not text (outside
// \bin data); table cells become TAB-separated and rows paragraphs; \'hh is decoded in the
// document's code page (\ansicpg, or a font's \fcharset). No Qt here.
//
// Never throws and never hangs: malformed input gives whatever text could be read, unbalanced
// braces are closed at the end, \bin runs past the end stop there.

#include <optional>
#include <string>
#include <string_view>

#include "platform/rtf/rtf_document.h"

namespace kelvo::platform::rtf {

// `defaults` is the format of text before any formatting word (its font name is used when the
// document names none). The result always has at least one paragraph.
Document Read(std::string_view rtf, const CharFormat& defaults = {});

// Whether the bytes look like RTF at all ("{\rtf" after optional white space).
bool LooksLikeRtf(std::string_view bytes);

}  // namespace kelvo::platform::rtf
