#pragma once
// The body of a web download as the server coded it (its Content-Encoding), made back into the
// file it stands for as the bytes arrive. The downloads ask for the file as it is ("identity"); a
// server that codes it all the same is still read: gzip and x-gzip, one member or several in a row
// (as RFC 1952 allows), and deflate in both the forms servers send, wrapped in zlib's header or raw.
// Such a body counts as whole only when its compressed stream ends. Qt-free; the downloads
// (fetch.h) use it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kelvo::platform {

// The Accept-Encoding every download sends.
inline constexpr const char* kAcceptedContentCoding = "identity";

enum class ContentDecoding {
    Reading,   // all well so far; more bytes may follow
    Whole,     // the body has ended and holds the whole file
    Cut,       // a compressed stream that breaks off or is damaged
    TooLarge,  // the file would pass the cap
    Unknown,   // a coding other than identity, gzip, x-gzip and deflate
};

class ContentDecoder {
public:
    // A body sent under the Content-Encoding `coding` (empty or "identity": the file as it is; case
    // and surrounding blanks do not matter), of a file that may hold up to `maxBytes`.
    ContentDecoder(std::string_view coding, std::size_t maxBytes);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Appends to `file` the bytes of the file that the next bytes of the body stand for. Reading while
    // all is well; otherwise why the body gives no file, and from then on nothing changes that. `file`
    // never grows past `maxBytes` + 1 bytes. Bytes after the end of a compressed stream that start no
    // further gzip member are ignored, as browsers do. Never throws but for want of memory.
    ContentDecoding Feed(std::string_view bytes, std::string& file);
    // The body has ended: Whole when the file in it is whole, else why not.
    ContentDecoding Finish();

    struct Stream;

private:
    std::unique_ptr<Stream> stream_;
};

}  // namespace kelvo::platform
