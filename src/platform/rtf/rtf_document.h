#pragma once
// The rich text box's content as plain data, shared by the RTF reader and writer. No Qt here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::platform::rtf {

// One character format. Colours are &H00BBGGRR; an empty colour is the automatic one.
struct CharFormat {
    std::string fontName;  // "" = the document's default font
    int halfPoints = 24;
    std::optional<std::uint32_t> color;
    bool bold = false, italic = false, underline = false, strike = false;
    int vertical = 0;  // 0 normal, 1 superscript, 2 subscript
    bool operator==(const CharFormat&) const = default;
};

// A stretch of text in one format; text is UTF-8 without line ends (TAB allowed).
struct Run {
    CharFormat format;
    std::string text;
    bool operator==(const Run&) const = default;
};

// An empty paragraph may hold one run with empty text: the format typing would start with.
struct Paragraph {
    int alignment = 0;  // 0 left, 1 right, 2 centre
    std::vector<Run> runs;
    bool operator==(const Paragraph&) const = default;
};

// A document always has at least one paragraph.
struct Document {
    std::vector<Paragraph> paragraphs{Paragraph{}};
    bool operator==(const Document&) const = default;
};

// Paragraphs joined by CR LF, UTF-8.
std::string PlainText(const Document& doc);

}  // namespace kelvo::platform::rtf
