/*
 * Turns a web body back into the file it stands for. The coding name is trimmed and lowered. An
 * identity body passes through after a size check. gzip, x-gzip and deflate are mapped to zlib
 * window bits and inflated in 64 KiB steps under a byte cap. The outcome tells the caller whether
 * the bytes can be used at all.
 */
#include "platform/content_coding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace kelvo::platform {

namespace {

std::string Lowered(std::string_view text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// zlib's window bits for a coding it reads; 0 for one it does not.
int WindowBits(const std::string& coding) {
    // Per zlib, 16 + MAX_WBITS makes inflate expect a gzip header and trailer, while plain
    // MAX_WBITS expects a zlib-wrapped deflate stream.
    if (coding == "gzip" || coding == "x-gzip") return 16 + MAX_WBITS;
    if (coding == "deflate") return MAX_WBITS;
    return 0;
}

// Inflates one compressed stream; Cut unless the stream reaches its end within `body`.
DecodedContent Inflate(int windowBits, std::string_view body, std::size_t maxBytes) {
    DecodedContent out;
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) return {ContentDecoding::Cut, {}};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    std::size_t inLeft = body.size();
    constexpr std::size_t kStep = 64 * 1024;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (out.bytes.size() > maxBytes) break;
        const std::size_t at = out.bytes.size();
        // Grows by 64 KiB, or to one byte past the cap when less than a step remains. For example,
        // with maxBytes 100 at size 0 it resizes to 101; if inflate fills all 101, the size
        // exceeds the cap and the loop ends as TooLarge.
        out.bytes.resize(at + (maxBytes - at < kStep ? maxBytes - at + 1 : kStep));
        z.next_out = reinterpret_cast<Bytef*>(out.bytes.data() + at);
        z.avail_out = static_cast<uInt>(out.bytes.size() - at);
        if (z.avail_in == 0) {
            // avail_in is a uInt, so huge bodies are handed over in slices of at most UINT_MAX
            // bytes.
            z.avail_in = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
            inLeft -= z.avail_in;
        }
        rc = inflate(&z, Z_NO_FLUSH);
        out.bytes.resize(out.bytes.size() - z.avail_out);
        // No progress with all input given: the stream breaks off here.
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && inLeft == 0) break;
        // Any other Z_BUF_ERROR is not fatal in zlib; it only means no progress this round, so the
        // loop tries again.
        if (rc == Z_BUF_ERROR) rc = Z_OK;
    }
    inflateEnd(&z);
    // The size is checked before the return code: output past the cap is TooLarge even if the
    // stream also ended.
    if (out.bytes.size() > maxBytes) return {ContentDecoding::TooLarge, {}};
    if (rc != Z_STREAM_END) return {ContentDecoding::Cut, {}};
    return out;
}

}  // namespace

DecodedContent DecodeContent(std::string_view coding, std::string_view body, std::size_t maxBytes) {
    const std::string name = Lowered(coding);
    if (name.empty() || name == "identity") {
        if (body.size() > maxBytes) return {ContentDecoding::TooLarge, {}};
        return {ContentDecoding::Whole, std::string(body)};
    }
    const int windowBits = WindowBits(name);
    if (windowBits == 0) return {ContentDecoding::Unknown, {}};
    return Inflate(windowBits, body, maxBytes);
}

}  // namespace kelvo::platform
