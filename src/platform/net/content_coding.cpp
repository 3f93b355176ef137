#include "platform/net/content_coding.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace kelvo::platform {

namespace {

enum class Coding { Identity, Gzip, Deflate, Unknown };

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

Coding CodingNamed(std::string_view name) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
    if (lowered.empty() || lowered == "identity") return Coding::Identity;
    if (lowered == "gzip" || lowered == "x-gzip") return Coding::Gzip;
    if (lowered == "deflate") return Coding::Deflate;
    return Coding::Unknown;
}

// The two bytes of zlib's header: deflate, a window zlib can take, and the check that makes them a
// multiple of 31. A raw deflate stream starts otherwise.
bool ZlibHeader(unsigned char cmf, unsigned char flg) {
    return (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

constexpr unsigned char kGzipMagic = 0x1F;
constexpr std::size_t kStep = 64 * 1024;

}  // namespace

struct ContentDecoder::Stream {
    Coding coding;
    std::size_t maxBytes;
    ContentDecoding outcome = ContentDecoding::Reading;
    z_stream z{};
    bool inflating = false;  // z is set up
    bool ended = false;      // the current compressed stream has reached its end
    bool trailing = false;   // what follows the end is ignored
    std::string firstBytes;  // a deflate body's first bytes, until its form is known

    ~Stream() {
        if (inflating) inflateEnd(&z);
    }

    bool Start(int windowBits) {
        inflating = inflateInit2(&z, windowBits) == Z_OK;
        return inflating;
    }

    ContentDecoding Plain(std::string_view bytes, std::string& file) {
        if (bytes.size() > maxBytes - std::min(maxBytes, file.size())) return ContentDecoding::TooLarge;
        file.append(bytes);
        return ContentDecoding::Reading;
    }

    // Deflate's form is told by its first two bytes.
    ContentDecoding DeflateFirst(std::string_view bytes, std::string& file) {
        firstBytes.append(bytes);
        if (firstBytes.size() < 2) return ContentDecoding::Reading;
        const auto b = reinterpret_cast<const unsigned char*>(firstBytes.data());
        if (!Start(ZlibHeader(b[0], b[1]) ? MAX_WBITS : -MAX_WBITS)) return ContentDecoding::Cut;
        const std::string held = std::move(firstBytes);
        return Inflate(held, file);
    }

    // After a stream's end: a gzip member may follow; anything else is ignored.
    bool NextMember() {
        if (coding != Coding::Gzip || z.avail_in == 0 || *z.next_in != kGzipMagic) return false;
        if (inflateReset(&z) != Z_OK) return false;
        ended = false;
        return true;
    }

    // Inflates `bytes` into `file`, until all of them are read and all they stand for is out.
    ContentDecoding Inflate(std::string_view bytes, std::string& file) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        std::size_t inLeft = bytes.size();
        bool outputFull = false;  // the last call may have more to give
        for (;;) {
            if (z.avail_in == 0) {
                z.avail_in = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
                inLeft -= z.avail_in;
            }
            if (ended && !NextMember()) {
                trailing = z.avail_in > 0;
                return ContentDecoding::Reading;
            }
            if (z.avail_in == 0 && !outputFull) return ContentDecoding::Reading;
            const std::size_t at = file.size();
            file.resize(at + std::min(kStep, maxBytes - std::min(maxBytes, at) + 1));
            z.next_out = reinterpret_cast<Bytef*>(file.data() + at);
            z.avail_out = static_cast<uInt>(file.size() - at);
            const int rc = inflate(&z, Z_NO_FLUSH);
            outputFull = z.avail_out == 0;
            file.resize(file.size() - z.avail_out);
            if (file.size() > maxBytes) return ContentDecoding::TooLarge;
            if (rc == Z_STREAM_END)
                ended = true;
            else if (rc == Z_BUF_ERROR && z.avail_in > 0)
                return ContentDecoding::Cut;  // no way on with input left: never so for a sound stream
            else if (rc != Z_OK && rc != Z_BUF_ERROR)
                return ContentDecoding::Cut;
        }
    }

    ContentDecoding Feed(std::string_view bytes, std::string& file) {
        if (trailing) return ContentDecoding::Reading;
        switch (coding) {
            case Coding::Identity:
                return Plain(bytes, file);
            case Coding::Unknown:
                return ContentDecoding::Unknown;
            case Coding::Deflate:
                if (!inflating) return DeflateFirst(bytes, file);
                return Inflate(bytes, file);
            case Coding::Gzip:
                if (!inflating && !Start(16 + MAX_WBITS)) return ContentDecoding::Cut;
                return Inflate(bytes, file);
        }
        return ContentDecoding::Unknown;
    }

    ContentDecoding Finish() const {
        if (coding == Coding::Unknown) return ContentDecoding::Unknown;
        if (coding == Coding::Identity || ended) return ContentDecoding::Whole;
        return ContentDecoding::Cut;
    }
};

ContentDecoder::ContentDecoder(std::string_view coding, std::size_t maxBytes)
    : stream_(std::make_unique<Stream>()) {
    stream_->coding = CodingNamed(coding);
    stream_->maxBytes = maxBytes;
}

ContentDecoder::~ContentDecoder() = default;

ContentDecoding ContentDecoder::Feed(std::string_view bytes, std::string& file) {
    if (stream_->outcome == ContentDecoding::Reading) stream_->outcome = stream_->Feed(bytes, file);
    return stream_->outcome;
}

ContentDecoding ContentDecoder::Finish() {
    if (stream_->outcome == ContentDecoding::Reading) stream_->outcome = stream_->Finish();
    return stream_->outcome;
}

}  // namespace kelvo::platform
