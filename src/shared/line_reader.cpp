/*
 * Holds a whole file's bytes and hands out one line per Next call, moving pos_ past the line and
 * its ending. SplitLines runs a reader over a copy of the bytes to the end.
 */
#include "shared/line_reader.h"

#include "shared/file_ops.h"

namespace kelvo {

LineReader::LineReader(std::string bytes, bool lfEndsLine)
    : bytes_(std::move(bytes)), lfEndsLine_(lfEndsLine) {}

std::optional<LineReader> LineReader::Open(const std::string& path, bool lfEndsLine) {
    auto bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return LineReader(std::move(*bytes), lfEndsLine);
}

bool LineReader::Next(std::string& line) {
    size_t n = bytes_.size();
    if (pos_ >= n) return false;
    size_t i = pos_;
    while (i < n && bytes_[i] != '\r' && !(lfEndsLine_ && bytes_[i] == '\n')) ++i;
    line.assign(bytes_, pos_, i - pos_);
    // CR LF counts as one ending: "a\r\nb" gives "a" then "b", with no empty line between.
    if (i < n && bytes_[i] == '\r') {
        ++i;
        if (i < n && bytes_[i] == '\n') ++i;
    } else if (i < n) {
        ++i;  // a lone LF that ends the line
    }
    // pos_ lands past the ending, so a final "\r\n" yields no extra empty line and AtEnd is then
    // true.
    pos_ = i;
    return true;
}

std::vector<std::string> SplitLines(std::string_view bytes, bool lfEndsLine) {
    LineReader r{std::string(bytes), lfEndsLine};
    std::vector<std::string> lines;
    std::string line;
    while (r.Next(line)) lines.push_back(line);
    return lines;
}

}  // namespace kelvo
