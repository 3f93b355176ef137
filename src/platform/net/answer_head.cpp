#include "platform/net/answer_head.h"

#include <optional>

#include "platform/net/content_coding.h"

namespace kelvo::platform {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The value of the field line `line` when it is the field `name`, without the blanks around it.
std::optional<std::string_view> FieldValue(std::string_view line, std::string_view name) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || !SameLetters(line.substr(0, colon), name)) return std::nullopt;
    return Trimmed(line.substr(colon + 1));
}

// "HTTP/1.1 404 Not Found" -> "Not Found"; "" when the status line has none (HTTP/2).
std::string ReasonPhrase(std::string_view statusLine) {
    const auto first = statusLine.find(' ');
    const auto second = first == std::string_view::npos ? first : statusLine.find(' ', first + 1);
    if (second == std::string_view::npos) return {};
    return std::string(Trimmed(statusLine.substr(second + 1)));
}

bool Digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

void Join(std::string& list, std::string_view value) {
    if (!list.empty()) list += ", ";
    list += value;
}

}  // namespace

HeadVerdict AnswerHeads::Read(std::string_view line) {
    if (verdict_ != HeadVerdict::Fine) return verdict_;
    bytes_ += line.size();
    const std::string_view text = WithoutLineEnd(line);
    // A lone CR may end a line for one reader and not for another, and a line that starts blank
    // continues the field before it for one and not for another: a field either hides may frame the
    // body.
    if (bytes_ > kMaxBytes || text.find('\r') != std::string_view::npos ||
        (!text.empty() && Blank(text.front()))) {
        verdict_ = HeadVerdict::Unreadable;
    } else if (!inHead_ && text.substr(0, 5) == "HTTP/") {
        inHead_ = true;
        reason_ = ReasonPhrase(text);
        contentCodings_.clear();
        transferCodings_.clear();
        transferCoded_ = false;
        http10_ = text.substr(0, 9) == "HTTP/1.0 ";
        length_.clear();
        located_ = false;
    } else if (text.empty()) {
        if (inHead_) verdict_ = Ended();
        inHead_ = false;
    } else if (inHead_) {
        verdict_ = Field(text);
    }
    // Any other line is a trailer: nothing in one frames or codes the body.
    return verdict_;
}

std::optional<std::uint64_t> AnswerHeads::DeclaredLength() const {
    if (length_.empty()) return std::nullopt;
    std::uint64_t length = 0;
    for (char c : length_) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (length > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        length = length * 10 + digit;
    }
    return length;
}

// Content-Length must be one plain number, the same in every field that gives it.
HeadVerdict AnswerHeads::Field(std::string_view line) {
    if (const auto length = FieldValue(line, "Content-Length")) {
        if (!Digits(*length) || (!length_.empty() && length_ != *length)) return HeadVerdict::Unreadable;
        length_ = *length;
    } else if (const auto place = FieldValue(line, "Location")) {
        located_ = located_ || !place->empty();
    } else if (const auto coding = FieldValue(line, "Content-Encoding")) {
        Join(contentCodings_, *coding);
    } else if (const auto coding = FieldValue(line, "Transfer-Encoding")) {
        Join(transferCodings_, *coding);
        transferCoded_ = true;
    }
    return HeadVerdict::Fine;
}

// A transfer coding, where there is one, must be chunked alone: curl would hand over any other as the
// body, and a second chunked would leave chunks' framing in it. HTTP/1.0 has no transfer codings, and
// a length beside one frames the body a second way (RFC 9112 section 6.1): readers differ on which wins.
HeadVerdict AnswerHeads::Ended() const {
    if (transferCoded_ && (http10_ || !length_.empty())) return HeadVerdict::Unreadable;
    if (transferCoded_ && CodingList(transferCodings_) != std::vector<std::string>{"chunked"})
        return HeadVerdict::UnknownCoding;
    return HeadVerdict::Fine;
}

}  // namespace kelvo::platform
