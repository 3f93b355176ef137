#include "platform/http_response.h"

#include <algorithm>

namespace kelvo::platform {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// A character of a field name (a token).
bool TokenChar(char c) {
    return Digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
    return s;
}

int HexValue(char c) {
    if (Digit(c)) return c - '0';
    const char l = Lower(c);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// The comma-separated items of every field `name`, without blanks; empty items dropped.
std::vector<std::string> ListItems(const HttpResponseHead& head, std::string_view name) {
    std::vector<std::string> items;
    for (const auto& [field, value] : head.fields) {
        if (!SameName(field, name)) continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            const std::size_t comma = std::min(rest.find(','), rest.size());
            const std::string_view item = Trimmed(rest.substr(0, comma));
            if (!item.empty()) items.emplace_back(item);
            rest.remove_prefix(std::min(comma + 1, rest.size()));
        }
    }
    return items;
}

}  // namespace

const std::string* HttpResponseHead::Field(std::string_view name) const {
    for (const auto& [field, value] : fields)
        if (SameName(field, name)) return &value;
    return nullptr;
}

HttpResponseReader::HttpResponseReader(HttpResponseLimits limits) : limits_(limits) {}

HttpResponseState HttpResponseReader::Read(std::string_view bytes) {
    while (state_ == HttpResponseState::Reading && !bytes.empty()) {
        if (step_ == Step::Body || step_ == Step::ChunkData)
            TakeBody(bytes);
        else
            TakeLine(bytes);
    }
    return state_;
}

HttpResponseState HttpResponseReader::Closed() {
    if (state_ == HttpResponseState::Reading)
        End(step_ == Step::Body && framing_ == BodyFraming::Close ? HttpResponseState::Whole
                                                                  : HttpResponseState::Cut);
    return state_;
}

// Takes bytes up to and including the next LF; a whole line goes on to its step. The head and the
// trailers count together against the limit, a chunk-size line on its own.
void HttpResponseReader::TakeLine(std::string_view& bytes) {
    const std::size_t lf = bytes.find('\n');
    const std::size_t n = lf == std::string_view::npos ? bytes.size() : lf + 1;
    const bool counted = step_ == Step::StatusLine || step_ == Step::Fields || step_ == Step::Trailers;
    if (counted) headBytes_ += n;
    if ((counted ? headBytes_ : line_.size() + n) > limits_.maxHeadBytes) {
        End(HttpResponseState::HeadTooLarge);
        return;
    }
    line_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (lf == std::string_view::npos) return;
    std::string_view line = line_;
    line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineRead(line);
    line_.clear();
}

void HttpResponseReader::LineRead(std::string_view line) {
    switch (step_) {
        case Step::StatusLine:
            StatusLineRead(line);
            break;
        case Step::Fields:
            FieldRead(line);
            break;
        case Step::ChunkSize:
            ChunkSizeRead(line);
            break;
        case Step::ChunkEnd:
            if (line.empty())
                step_ = Step::ChunkSize;
            else
                End(HttpResponseState::Malformed);
            break;
        case Step::Trailers:
            if (line.empty()) End(HttpResponseState::Whole);
            break;
        case Step::Body:
        case Step::ChunkData:
            break;
    }
}

// "HTTP/1.x NNN reason", the reason possibly empty or missing with its blank.
void HttpResponseReader::StatusLineRead(std::string_view line) {
    const bool form = line.size() >= 12 && line.substr(0, 7) == "HTTP/1." && Digit(line[7]) &&
                      line[8] == ' ' && Digit(line[9]) && Digit(line[10]) && Digit(line[11]) &&
                      (line.size() == 12 || line[12] == ' ');
    const int status = form ? (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0') : 0;
    if (status < 100 || status > 599) {
        End(HttpResponseState::Malformed);
        return;
    }
    head_.status = status;
    head_.reason = line.size() > 12 ? std::string(line.substr(13)) : std::string();
    step_ = Step::Fields;
}

// "name: value"; a line that starts with a blank continues the value before it (obsolete folding).
void HttpResponseReader::FieldRead(std::string_view line) {
    if (line.empty()) {
        HeadEnded();
        return;
    }
    if (Blank(line.front())) {
        if (head_.fields.empty()) {
            End(HttpResponseState::Malformed);
            return;
        }
        head_.fields.back().second += ' ';
        head_.fields.back().second += Trimmed(line);
        return;
    }
    const std::size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    if (colon == std::string_view::npos || name.empty() ||
        !std::all_of(name.begin(), name.end(), TokenChar)) {
        End(HttpResponseState::Malformed);
        return;
    }
    head_.fields.emplace_back(std::string(name), std::string(Trimmed(line.substr(colon + 1))));
}

// An interim answer (1xx) is passed over; the final one's head decides how its body ends.
void HttpResponseReader::HeadEnded() {
    if (head_.status < 200) {
        head_ = {};
        step_ = Step::StatusLine;
        return;
    }
    headRead_ = true;
    ChooseFraming();
}

// Chunks when the transfer coding is chunked (the only one a request without TE allows), else the
// Content-Length, else the close. Several lengths must agree; 204 and 304 have no body.
void HttpResponseReader::ChooseFraming() {
    if (head_.status == 204 || head_.status == 304) {
        End(HttpResponseState::Whole);
        return;
    }
    std::vector<std::string> codings = ListItems(head_, "Transfer-Encoding");
    std::erase_if(codings, [](const std::string& c) { return SameName(c, "identity"); });
    if (!codings.empty()) {
        if (codings.size() != 1 || !SameName(codings[0], "chunked")) {
            End(HttpResponseState::Malformed);
            return;
        }
        framing_ = BodyFraming::Chunked;
        step_ = Step::ChunkSize;
        return;
    }
    const std::vector<std::string> lengths = ListItems(head_, "Content-Length");
    if (lengths.empty()) {
        framing_ = BodyFraming::Close;
        step_ = Step::Body;
        return;
    }
    const auto significant = [](std::string_view d) {
        return d.substr(std::min(d.find_first_not_of('0'), d.size() - 1));
    };
    for (const std::string& length : lengths) {
        if (!std::all_of(length.begin(), length.end(), Digit) ||
            significant(length) != significant(lengths.front())) {
            End(HttpResponseState::Malformed);
            return;
        }
    }
    std::int64_t value = 0;  // held at INT64_MAX past it
    for (char d : lengths.front()) {
        const int digit = d - '0';
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    framing_ = BodyFraming::Length;
    declared_ = value;
    if (static_cast<std::uint64_t>(value) > limits_.maxBodyBytes) {
        End(HttpResponseState::TooLarge);
        return;
    }
    chunkLeft_ = static_cast<std::uint64_t>(value);
    step_ = Step::Body;
    if (value == 0) End(HttpResponseState::Whole);
}

// "hex-size [blanks] [; extensions]"; the extensions are not read. The last chunk (size 0) leads to
// the trailers.
void HttpResponseReader::ChunkSizeRead(std::string_view line) {
    std::size_t at = 0;
    std::uint64_t size = 0;
    bool tooLarge = false;
    for (; at < line.size() && HexValue(line[at]) >= 0; ++at) {
        if (!tooLarge) size = size * 16 + static_cast<unsigned>(HexValue(line[at]));
        tooLarge = tooLarge || size > limits_.maxBodyBytes - body_.size();
    }
    const std::string_view rest = Trimmed(line.substr(at));
    if (at == 0 || (!rest.empty() && rest.front() != ';')) {
        End(HttpResponseState::Malformed);
        return;
    }
    if (tooLarge) {
        End(HttpResponseState::TooLarge);
        return;
    }
    if (size == 0) {
        headBytes_ = 0;
        step_ = Step::Trailers;
        return;
    }
    chunkLeft_ = size;
    step_ = Step::ChunkData;
}

// Body bytes of a chunk, of a length-framed body or of one ended by the close, never past the cap.
void HttpResponseReader::TakeBody(std::string_view& bytes) {
    if (framing_ == BodyFraming::Close) {
        const std::size_t room = limits_.maxBodyBytes + 1 - body_.size();
        body_.append(bytes.substr(0, room));
        bytes = {};
        if (body_.size() > limits_.maxBodyBytes) End(HttpResponseState::TooLarge);
        return;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunkLeft_, bytes.size()));
    body_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    chunkLeft_ -= n;
    if (chunkLeft_ > 0) return;
    if (framing_ == BodyFraming::Length)
        End(HttpResponseState::Whole);
    else
        step_ = Step::ChunkEnd;
}

// The answer's end; a failed one keeps no body.
void HttpResponseReader::End(HttpResponseState state) {
    state_ = state;
    if (state != HttpResponseState::Whole) body_.clear();
}

}  // namespace kelvo::platform
