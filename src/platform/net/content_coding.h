#pragma once
// The body of a web download as the server coded it (its Content-Encoding), made back into the
// file it stands for as the bytes arrive. The downloads ask for the file as it is ("identity"); a
// server that codes it all the same is still read: gzip and x-gzip, one member or several in a row
// (as RFC 1952 allows), and deflate in both the forms servers send, wrapped in zlib's header or raw.
// Such a body counts as whole only when its compressed stream ends. A few kilobytes of a compressed
// body may stand for gigabytes, so the decoding goes a slice at a time: the caller decides how much of
// the file one call may make, and runs its event loop between calls. Qt-free; the downloads (fetch.h)
// use it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::platform {

// The Accept-Encoding every download sends.
inline constexpr const char* kAcceptedContentCoding = "identity";

// The codings a field's list names ("gzip, identity"), in order, lower-cased, without blanks or empty
// elements.
std::vector<std::string> CodingList(std::string_view list);

enum class ContentDecoding {
    Reading,   // all well so far; more bytes may follow
    Whole,     // the body has ended and holds the whole file
    Cut,       // a compressed stream that breaks off or is damaged
    TooLarge,  // the file would pass the cap
    Unknown,   // a coding other than identity, gzip, x-gzip and deflate, or more than one of them
};

class ContentDecoder {
public:
    // A body sent under the content codings `codings` (the values of all the answer's Content-Encoding
    // fields in order, joined by commas; empty: the file as it is; case and blanks do not matter), of
    // a file that may hold up to `maxBytes` (any value). "identity" in the list codes nothing; what
    // remains must be one coding that is read, or the body gives Unknown.
    ContentDecoder(std::string_view codings, std::size_t maxBytes);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // The body, the file as it is, is declared to hold `bytes`: room for them is made at once, so that
    // the file is not moved as it grows. Nothing is made for a coded body, or past maxBytes.
    void Expect(std::uint64_t bytes);

    // Takes the next bytes of the body and adds to the file what they stand for, up to about `slice`
    // bytes of it; what the slice leaves is kept, and Pending() tells. Reading while all is well;
    // otherwise why the body gives no file, and from then on nothing changes that. The file never
    // holds more than maxBytes. Bytes after the end of a compressed stream that start no further gzip
    // member are ignored, as browsers do. Never throws but for want of memory.
    ContentDecoding Feed(std::string_view bytes, std::size_t slice);
    // Goes on with what Feed kept, up to about `slice` more bytes of the file.
    ContentDecoding Continue(std::size_t slice);
    // True while bytes taken are not all decoded: Continue before the body is finished.
    bool Pending() const;
    // The body has ended: Whole when the file in it is whole, else why not. Decodes what is pending.
    ContentDecoding Finish();

    // The file decoded so far, given up to the caller.
    std::string TakeFile();

    struct Stream;

private:
    std::unique_ptr<Stream> stream_;
};

}  // namespace kelvo::platform
