#pragma once
// Text split into lines as Line Input reads them: CR LF or a lone CR ends a line, the bytes of
// each line copied unchanged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// Reads lines as VB Line Input does: CR LF or a lone CR ends a line; a lone LF stays in the
// line (unless lfEndsLine is set); a last line without an end still counts. "" has no line,
// "\r\n" one empty line, "a\r\n\r\n" two lines. Bytes are copied unchanged.
class LineReader {
public:
    explicit LineReader(std::string bytes, bool lfEndsLine = false);
    // The whole file at `path`; nullopt when it cannot be read.
    static std::optional<LineReader> Open(const std::string& path, bool lfEndsLine = false);
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // False at the end of the file (VB error 62); otherwise fills `line`.
    bool Next(std::string& line);

private:
    std::string bytes_;
    size_t pos_ = 0;
    bool lfEndsLine_;
};

// All lines of some bytes, by the LineReader rule.
std::vector<std::string> SplitLines(std::string_view bytes, bool lfEndsLine = false);

}  // namespace kelvo
