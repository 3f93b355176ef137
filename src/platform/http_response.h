#pragma once
// The answer to one HTTP/1.1 GET, read from the bytes of its connection as they arrive: the status
// line, the header fields, the framing of the body and the body. A body counts as whole only when its
// framing says it has ended: its Content-Length reached, or its last (empty) chunk and trailers read;
// the close of the connection ends a body whole only where neither frames it. Qt-free; the connection
// belongs to the caller (http_client.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo::platform {

struct HttpResponseLimits {
    // The status lines and header fields together (interim answers included), and again the trailer
    // fields; also the longest chunk-size line.
    std::size_t maxHeadBytes = 64 * 1024;
    // A longer body, or a declared or chunk size that would make it longer, ends the answer as TooLarge.
    std::size_t maxBodyBytes = std::size_t(64) << 20;
};

enum class HttpResponseState {
    Reading,       // more bytes are needed
    Whole,         // the answer has ended as its framing says
    Cut,           // the connection closed before the answer's end
    Malformed,     // not an HTTP/1.x answer, or a framing that cannot be read
    HeadTooLarge,  // the head, the trailers or a chunk-size line pass maxHeadBytes
    TooLarge,      // the body passes maxBodyBytes
};

// How the end of the body is told.
enum class BodyFraming { None, Length, Chunked, Close };

struct HttpResponseHead {
    int status = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> fields;  // names as sent, values without outer blanks
    // The first value of the field `name` (any case), nullptr when there is none.
    const std::string* Field(std::string_view name) const;
};

class HttpResponseReader {
public:
    explicit HttpResponseReader(HttpResponseLimits limits = {});

    // Reads the next bytes of the connection; returns the state after them. Bytes after the end of the
    // answer are ignored; once the state is other than Reading, nothing changes it.
    HttpResponseState Read(std::string_view bytes);
    // The connection has closed: a body framed by the close ends Whole, any other unfinished answer Cut.
    HttpResponseState Closed();

    HttpResponseState State() const { return state_; }
    // The final status line and header fields are in (interim 1xx answers are passed over).
    bool HeadRead() const { return headRead_; }
    const HttpResponseHead& Head() const { return head_; }
    BodyFraming Framing() const { return framing_; }
    // The Content-Length of a body framed by it, -1 otherwise.
    std::int64_t DeclaredLength() const { return declared_; }
    // The body so far, without its chunk framing; the caller may move it out once the answer is Whole.
    std::string& Body() { return body_; }

private:
    enum class Step { StatusLine, Fields, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };

    void TakeLine(std::string_view& bytes);
    void LineRead(std::string_view line);
    void StatusLineRead(std::string_view line);
    void FieldRead(std::string_view line);
    void HeadEnded();
    void ChooseFraming();
    void ChunkSizeRead(std::string_view line);
    void TakeBody(std::string_view& bytes);
    void End(HttpResponseState state);

    HttpResponseLimits limits_;
    HttpResponseState state_ = HttpResponseState::Reading;
    Step step_ = Step::StatusLine;
    HttpResponseHead head_;
    bool headRead_ = false;
    BodyFraming framing_ = BodyFraming::None;
    std::int64_t declared_ = -1;
    std::string line_;             // the line being read, up to its LF
    std::size_t headBytes_ = 0;    // bytes of the head, or of the trailers, so far
    std::uint64_t chunkLeft_ = 0;  // bytes of the current chunk, or of a length-framed body, still to come
    std::string body_;
};

}  // namespace kelvo::platform
