#include "platform/net/content_coding.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace kelvo::platform {

namespace {

enum class Coding { Identity, Gzip, Deflate, Unknown };

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Blank(char c) { return c == ' ' || c == '\t'; }

Coding CodingNamed(const std::string& name) {
    if (name == "identity") return Coding::Identity;
    if (name == "gzip" || name == "x-gzip") return Coding::Gzip;
    if (name == "deflate") return Coding::Deflate;
    return Coding::Unknown;
}

// The one coding a list leaves once "identity" is passed over; Unknown for more than one.
Coding CodingOf(std::string_view codings) {
    Coding found = Coding::Identity;
    for (const std::string& name : CodingList(codings)) {
        const Coding coding = CodingNamed(name);
        if (coding == Coding::Identity) continue;
        if (found != Coding::Identity || coding == Coding::Unknown) return Coding::Unknown;
        found = coding;
    }
    return found;
}

// The two bytes of zlib's header: deflate, a window zlib can take, and the check that makes them a
// multiple of 31. A raw deflate stream starts otherwise.
bool ZlibHeader(unsigned char cmf, unsigned char flg) {
    return (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

constexpr unsigned char kGzipMagic[2] = {0x1F, 0x8B};
constexpr std::size_t kStep = 64 * 1024;  // inflate's output at a time

}  // namespace

std::vector<std::string> CodingList(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!name.empty() && Blank(name.front())) name.remove_prefix(1);
        while (!name.empty() && Blank(name.back())) name.remove_suffix(1);
        if (name.empty()) continue;
        std::string lowered(name);
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
        names.push_back(std::move(lowered));
    }
    return names;
}

struct ContentDecoder::Stream {
    Coding coding;
    std::size_t maxBytes;
    ContentDecoding outcome = ContentDecoding::Reading;
    std::string file;
    z_stream z{};
    bool inflating = false;  // z is set up
    bool ended = false;      // the current compressed stream has reached its end
    bool trailing = false;   // what follows the end is ignored
    bool moreOut = false;    // inflate may have output left without more input
    bool needMore = false;   // the kept bytes cannot be read before more come
    std::string kept;        // bytes taken and not yet decoded, from keptAt on
    std::size_t keptAt = 0;
    std::unique_ptr<unsigned char[]> out;  // inflate's output on its way to the file

    ~Stream() {
        if (inflating) inflateEnd(&z);
    }

    // The capacity for a file of `need` bytes: twice what it had, never past the cap, so that the
    // file is moved seldom and never to room it may not fill.
    std::size_t Room(std::size_t need) const {
        const std::size_t doubled = file.capacity() > maxBytes / 2 ? maxBytes : file.capacity() * 2;
        return std::max(need, doubled);
    }

    // Grows the file to exactly `room`: the library's own growth would round a request short of
    // twice the capacity up to twice it, past the cap.
    void Grow(std::size_t room) {
        std::string grown;
        grown.reserve(room);
        grown.append(file);
        file = std::move(grown);
    }

    bool Append(const char* bytes, std::size_t n) {
        if (n > maxBytes - file.size()) return false;
        if (n > file.capacity() - file.size()) Grow(Room(file.size() + n));
        file.append(bytes, n);
        return true;
    }

    // Sets inflate up for the stream `in` begins: gzip at once, deflate once its first two bytes tell
    // its form (needMore until then).
    ContentDecoding Begin(std::string_view in) {
        int windowBits = 16 + MAX_WBITS;
        if (coding == Coding::Deflate) {
            if (in.size() < 2) {
                needMore = true;
                return ContentDecoding::Reading;
            }
            const auto b = reinterpret_cast<const unsigned char*>(in.data());
            windowBits = ZlibHeader(b[0], b[1]) ? MAX_WBITS : -MAX_WBITS;
        }
        out = std::make_unique<unsigned char[]>(kStep);
        inflating = inflateInit2(&z, windowBits) == Z_OK;
        return inflating ? ContentDecoding::Reading : ContentDecoding::Cut;
    }

    // After a stream's end: a further gzip member, or what is ignored. A lone first byte of the
    // magic waits for the next.
    bool NextMember(std::string_view rest) {
        if (coding != Coding::Gzip || static_cast<unsigned char>(rest[0]) != kGzipMagic[0]) return false;
        if (rest.size() < 2) {
            needMore = true;
            return true;
        }
        if (static_cast<unsigned char>(rest[1]) != kGzipMagic[1] || inflateReset(&z) != Z_OK) return false;
        ended = false;
        return true;
    }

    // Inflates `in` into the file until it is used up, `slice` bytes of the file are made, or the rest
    // waits for more bytes; `used` tells how many of `in` were taken.
    ContentDecoding Inflate(std::string_view in, std::size_t slice, std::size_t& used) {
        for (std::size_t made = 0;;) {
            const std::string_view rest = in.substr(used);
            if (ended && !rest.empty() && !NextMember(rest)) {
                trailing = true;
                used = in.size();
            }
            if (ended || needMore || (rest.empty() && !moreOut) || made >= slice)
                return ContentDecoding::Reading;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
            z.avail_in = static_cast<uInt>(std::min<std::size_t>(rest.size(), UINT_MAX));
            const uInt given = z.avail_in;
            z.next_out = out.get();
            z.avail_out = kStep;
            const int rc = inflate(&z, Z_NO_FLUSH);
            used += given - z.avail_in;
            const std::size_t n = kStep - z.avail_out;
            if (!Append(reinterpret_cast<const char*>(out.get()), n)) return ContentDecoding::TooLarge;
            made += n;
            moreOut = z.avail_out == 0;
            if (rc == Z_STREAM_END) {
                ended = true;
                moreOut = false;
            } else if (rc == Z_BUF_ERROR && z.avail_in > 0) {
                return ContentDecoding::Cut;  // no way on with input left: never so for a sound stream
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                return ContentDecoding::Cut;
            }
        }
    }

    ContentDecoding Step(std::string_view in, std::size_t slice, std::size_t& used) {
        used = 0;
        needMore = false;
        if (!inflating) {
            const ContentDecoding begun = Begin(in);
            if (begun != ContentDecoding::Reading || needMore) return begun;
        }
        return Inflate(in, slice, used);
    }

    // Decodes from what was kept.
    ContentDecoding Run(std::size_t slice) {
        std::size_t used = 0;
        const ContentDecoding result = Step(std::string_view(kept).substr(keptAt), slice, used);
        keptAt += used;
        if (keptAt == kept.size() || trailing) {
            kept.clear();
            keptAt = 0;
        }
        return result;
    }

    ContentDecoding Feed(std::string_view bytes, std::size_t slice) {
        if (trailing) return ContentDecoding::Reading;
        switch (coding) {
            case Coding::Identity:
                return Append(bytes.data(), bytes.size()) ? ContentDecoding::Reading
                                                          : ContentDecoding::TooLarge;
            case Coding::Unknown:
                return ContentDecoding::Unknown;
            case Coding::Gzip:
            case Coding::Deflate:
                break;
        }
        if (keptAt < kept.size()) {
            kept.erase(0, keptAt);
            keptAt = 0;
            kept.append(bytes);
            return Run(slice);
        }
        // Straight from the caller's bytes; only what the slice leaves is copied.
        std::size_t used = 0;
        const ContentDecoding result = Step(bytes, slice, used);
        if (result == ContentDecoding::Reading && used < bytes.size() && !trailing)
            kept.assign(bytes.substr(used));
        return result;
    }

    bool Pending() const {
        return outcome == ContentDecoding::Reading && !trailing && !needMore &&
               (keptAt < kept.size() || moreOut);
    }

    ContentDecoding Finish() {
        while (Pending()) {
            outcome = Run(SIZE_MAX);
            if (outcome != ContentDecoding::Reading) return outcome;
        }
        if (coding == Coding::Unknown) return ContentDecoding::Unknown;
        if (coding == Coding::Identity || ended) return ContentDecoding::Whole;
        return ContentDecoding::Cut;
    }
};

ContentDecoder::ContentDecoder(std::string_view codings, std::size_t maxBytes)
    : stream_(std::make_unique<Stream>()) {
    stream_->coding = CodingOf(codings);
    stream_->maxBytes = maxBytes;
}

ContentDecoder::~ContentDecoder() = default;

void ContentDecoder::Expect(std::uint64_t bytes) {
    Stream& s = *stream_;
    if (s.coding == Coding::Identity && bytes <= s.maxBytes && bytes > s.file.capacity())
        s.file.reserve(static_cast<std::size_t>(bytes));
}

ContentDecoding ContentDecoder::Feed(std::string_view bytes, std::size_t slice) {
    if (stream_->outcome == ContentDecoding::Reading) stream_->outcome = stream_->Feed(bytes, slice);
    return stream_->outcome;
}

ContentDecoding ContentDecoder::Continue(std::size_t slice) {
    if (stream_->Pending()) stream_->outcome = stream_->Run(slice);
    return stream_->outcome;
}

bool ContentDecoder::Pending() const { return stream_->Pending(); }

ContentDecoding ContentDecoder::Finish() {
    if (stream_->outcome == ContentDecoding::Reading) stream_->outcome = stream_->Finish();
    return stream_->outcome;
}

std::string ContentDecoder::TakeFile() { return std::move(stream_->file); }

}  // namespace kelvo::platform
