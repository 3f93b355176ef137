// Feeds arbitrary bytes to the HTTP answer reader, all at once and again in pieces whose sizes the input
// chooses: a crash, a hang or an out-of-bounds access is a finding, and so is a body past the cap, a
// length-framed body other than its length, or an outcome that depends on how the bytes were split.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/http_response.h"

namespace {

using kelvo::platform::BodyFraming;
using kelvo::platform::HttpResponseLimits;
using kelvo::platform::HttpResponseReader;
using kelvo::platform::HttpResponseState;

constexpr HttpResponseLimits kLimits{.maxHeadBytes = 512, .maxBodyBytes = 4096};

// The first byte chooses the piece sizes (1 to 16); the rest is the connection's bytes, closed after.
void ReadInPieces(HttpResponseReader& reader, std::string_view bytes, std::size_t piece) {
    while (!bytes.empty()) {
        const std::size_t n = std::min(piece, bytes.size());
        reader.Read(bytes.substr(0, n));
        bytes.remove_prefix(n);
    }
    reader.Closed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + (data[0] & 15);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    HttpResponseReader whole(kLimits), pieces(kLimits);
    ReadInPieces(whole, bytes, bytes.size() + 1);
    ReadInPieces(pieces, bytes, piece);
    if (whole.State() == HttpResponseState::Reading) std::abort();
    if (whole.State() != pieces.State() || whole.Body() != pieces.Body()) std::abort();
    if (whole.Body().size() > kLimits.maxBodyBytes) std::abort();
    if (whole.State() == HttpResponseState::Whole && whole.Framing() == BodyFraming::Length &&
        static_cast<std::int64_t>(whole.Body().size()) != whole.DeclaredLength())
        std::abort();
    return 0;
}
