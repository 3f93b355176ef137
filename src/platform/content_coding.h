#pragma once
// The body of a web download as the server coded it (its Content-Encoding), made back into the
// file it stands for. The downloads ask for the file as it is ("identity"); a server that codes
// it all the same with gzip or deflate is still read, and such a body counts as whole only when
// its compressed stream ends. Qt-free; the network code of the editor and of the download
// control both use it.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvo::platform {

// The Accept-Encoding every download sends.
inline constexpr const char* kAcceptedContentCoding = "identity";

enum class ContentDecoding {
    Whole,     // the file, whole
    Cut,       // a compressed stream that breaks off or is damaged
    TooLarge,  // the file would pass the cap
    Unknown,   // a coding other than identity, gzip, x-gzip and deflate
};

struct DecodedContent {
    ContentDecoding outcome = ContentDecoding::Whole;
    std::string bytes;  // the file; empty unless Whole
};

// Decodes `body`, sent under the Content-Encoding `coding` (empty or "identity": the body as it
// is; case and surrounding blanks do not matter), holding no more than `maxBytes` + 1 bytes of
// the file at any time. Bytes after the end of a compressed stream are ignored, as browsers
// do. Never throws.
DecodedContent DecodeContent(std::string_view coding, std::string_view body, std::size_t maxBytes);

}  // namespace kelvo::platform
