#pragma once
// The heads of a download's answers (redirects', interim answers' and the final one's) and the
// trailers after a chunked body, line by line as curl hands them over: what they say of the body, and
// whether they can be trusted. curl frames the body by them; an answer that one reader could frame one
// way and another reader another way (RFC 9112 sections 5 and 6), or whose coding is not read, is
// refused here before a byte of its body is taken: a lone CR, a folded line, a Content-Length that is
// not one plain number or differs from another, a Transfer-Encoding in an HTTP/1.0 answer or beside a
// Content-Length, a transfer coding other than chunked alone. Qt-free; the downloads (fetch.h) use it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo::platform {

enum class HeadVerdict {
    Fine,
    Unreadable,     // a lone CR, a folded line, Content-Length not one plain number, Transfer-Encoding
                    // in HTTP/1.0 or with Content-Length, or past the bound
    UnknownCoding,  // a Transfer-Encoding other than chunked alone
};

class AnswerHeads {
public:
    // The most the lines of one try may hold together, heads and trailers: below what curl holds of
    // one head, so that the bound and its message are the same for all.
    static constexpr std::size_t kMaxBytes = 256 * 1024;

    // The next line, with its line end. Once a line is refused, every later one is too.
    HeadVerdict Read(std::string_view line);

    // Of the last answer begun: its reason phrase ("Not Found"; "" when it gave none, as HTTP/2 does),
    // and its content codings, the values of all its Content-Encoding fields in order, joined by commas.
    const std::string& Reason() const { return reason_; }
    const std::string& ContentCodings() const { return contentCodings_; }
    // The length the last answer begun declares of its body (its Content-Length), UINT64_MAX for one
    // past that; nullopt when it declares none.
    std::optional<std::uint64_t> DeclaredLength() const;
    // True when the last answer begun names a place to go: a Location field that is not blank.
    bool Located() const { return located_; }
    // True between a status line and the blank line that ends its head: an answer ended there was cut.
    bool InHead() const { return inHead_; }

private:
    HeadVerdict Field(std::string_view line);
    HeadVerdict Ended() const;

    std::size_t bytes_ = 0;
    HeadVerdict verdict_ = HeadVerdict::Fine;
    bool inHead_ = false;  // between a status line and the blank line after it
    std::string reason_, contentCodings_, transferCodings_, length_;
    bool transferCoded_ = false;  // a Transfer-Encoding field came, empty or not
    bool http10_ = false;         // the status line says HTTP/1.0
    bool located_ = false;
};

}  // namespace kelvo::platform
