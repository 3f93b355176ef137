#include "inflate.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "decode_error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo::codecs {

uint8_t* ByteBuffer::AllocateBytes(size_t n) {
    // Only the whole huge pages: a tail in one more would hold up to 2 MiB for a few bytes.
    constexpr size_t kHuge = size_t(2) << 20;
    void* p = nullptr;
    if (n >= kHuge && posix_memalign(&p, kHuge, n) == 0)
        madvise(p, n / kHuge * kHuge, MADV_HUGEPAGE);
    else
        p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

void ByteBuffer::Free::operator()(uint8_t* p) const { std::free(p); }

namespace {

// Table entries: bits 0-4 the bits an entry takes from the input in the fast path (its code, then a length's
// or distance's extra bits, or a second literal's code; a subtable pointer: the root bits), bits 8-11 the
// code's own length (a subtable pointer: the subtable's index bits), bits 16-31 the value (a literal, or two
// literals in bits 16-23 and 24-31, a length base, a distance base, a subtable offset).
constexpr uint32_t kLiteral = 0x80;
constexpr uint32_t kSubtable = 0x40;
constexpr uint32_t kEndOrBad = 0x20;  // value 0: end of block; value 1: a symbol without meaning (286, 287)
constexpr uint32_t kPair = 0x1000;    // with kLiteral: two literals

constexpr int kLitRootBits = 11;
constexpr int kDistRootBits = 8;
constexpr int kMaxCodeLength = 15;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Symbols 30 and 31 go on the pattern of the others, reaching 49153 + 16383 bytes back.
constexpr std::array<uint16_t, 32> kDistBase = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129,   193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<uint8_t, 32> kDistExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// A symbol's entry without its code length: the flags, the value and, in bits 0-4, its extra bits.
uint32_t LitLenEntry(unsigned symbol) {
    if (symbol < 256) return kLiteral | (symbol << 16);
    if (symbol == 256) return kEndOrBad;
    if (symbol <= 285) {
        unsigned i = symbol - 257;
        return (uint32_t(kLengthBase[i]) << 16) | kLengthExtra[i];
    }
    return kEndOrBad | (1u << 16);
}

uint32_t DistEntry(unsigned symbol) { return (uint32_t(kDistBase[symbol]) << 16) | kDistExtra[symbol]; }

uint32_t CodeLengthEntry(unsigned symbol) { return symbol << 16; }

// The entry of a code of length len (counted from the table's start) for a symbol whose entry is e.
constexpr uint32_t WithLength(uint32_t e, unsigned len) { return e + len + (len << 8); }

// The code's own length and the extra bits of an entry (the careful path takes them one after the other).
constexpr unsigned CodeBits(uint32_t e) { return (e >> 8) & 0xF; }
constexpr unsigned ExtraBits(uint32_t e) { return (e & 0x1F) - CodeBits(e); }

[[noreturn]] void Raise(const char* what) { throw DecodeError(kErrSubscript, what); }

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;  // little-endian machines only, as everywhere this program runs
}

// The low n bits of v (n < 64).
inline uint64_t LowBits(uint64_t v, unsigned n) { return v & ((uint64_t(1) << n) - 1); }

}  // namespace

struct Inflater::Tables {
    std::vector<uint32_t> litlen;
    std::vector<uint32_t> dist;
    std::vector<uint32_t> codeLengths;  // the code-length code of the block being read
    int litBits = 0;
    int distBits = 0;
};

namespace {

// A code's bits reversed: Huffman codes are read from the input's low bits first.
struct BitReversal {
    uint8_t byte[256];
    constexpr BitReversal() : byte{} {
        for (unsigned i = 0; i < 256; ++i) {
            unsigned r = 0;
            for (unsigned k = 0; k < 8; ++k) r |= ((i >> k) & 1) << (7 - k);
            byte[i] = uint8_t(r);
        }
    }
    unsigned operator()(unsigned code, unsigned len) const {
        return ((unsigned(byte[code & 0xFF]) << 8) | byte[code >> 8]) >> (16 - len);
    }
};
constexpr BitReversal kReverse;

// Canonical Huffman table (RFC 1951 3.2.2), held to the rule that every code is complete: an over-subscribed
// code, an incomplete one, and one without any code all fail. Returns false on failure. Codes longer than
// the root bits go to subtables behind the root entry of their first bits.
bool BuildTable(const uint8_t* lengths, unsigned count, int rootBits, uint32_t (*entryOf)(unsigned),
                std::vector<uint32_t>& table, int& usedRootBits) {
    unsigned blCount[kMaxCodeLength + 1] = {};
    for (unsigned i = 0; i < count; ++i) blCount[lengths[i]]++;
    blCount[0] = 0;
    int maxLen = 0;
    long left = 1;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
        if (blCount[len]) maxLen = len;
        left = left * 2 - long(blCount[len]);
        if (left < 0) return false;
    }
    if (left > 0) return false;  // incomplete, or no code at all

    // Symbols in code order: by length, then by symbol.
    unsigned offset[kMaxCodeLength + 2];
    offset[1] = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) offset[len + 1] = offset[len] + blCount[len];
    uint16_t sorted[288];
    for (unsigned s = 0; s < count; ++s)
        if (lengths[s]) sorted[offset[lengths[s]]++] = uint16_t(s);
    const unsigned codes = offset[kMaxCodeLength + 1];

    const int root = std::min(rootBits, maxLen);
    usedRootBits = root;
    const unsigned rootSize = 1u << root;
    if (table.size() < rootSize) table.resize(rootSize);
    uint32_t* t = table.data();

    unsigned code = 0;  // the canonical code of sorted[k], in order of increasing value
    unsigned k = 0;
    unsigned len = 1;
    for (; k < codes; ++k) {
        const unsigned s = sorted[k];
        while (lengths[s] != len) {
            code <<= 1;
            ++len;
        }
        if (int(len) > root) break;
        const uint32_t e = WithLength(entryOf(s), len);
        for (unsigned i = kReverse(code, len); i < rootSize; i += 1u << len) t[i] = e;
        ++code;
    }

    // The longer codes: those sharing their first root bits are consecutive in code order.
    size_t total = rootSize;
    unsigned remaining[kMaxCodeLength + 1];
    std::memcpy(remaining, blCount, sizeof remaining);
    for (unsigned j = 0; j < k; ++j) remaining[lengths[sorted[j]]]--;
    unsigned prefix = ~0u, subBits = 0;
    size_t subStart = 0;
    for (; k < codes; ++k) {
        const unsigned s = sorted[k];
        while (lengths[s] != len) {
            code <<= 1;
            ++len;
        }
        const unsigned rev = kReverse(code, len);
        if ((rev & (rootSize - 1)) != prefix) {
            // A new subtable, as wide as the codes under this prefix need.
            prefix = rev & (rootSize - 1);
            subBits = len - unsigned(root);
            long room = long(1) << subBits;
            while (subBits + unsigned(root) < unsigned(maxLen)) {
                room -= long(remaining[subBits + unsigned(root)]);
                if (room <= 0) break;
                ++subBits;
                room <<= 1;
            }
            subStart = total;
            total += size_t(1) << subBits;
            if (table.size() < total) {
                table.resize(total);
                t = table.data();
            }
            t[prefix] = kSubtable | uint32_t(root) | (subBits << 8) | (uint32_t(subStart) << 16);
        }
        const unsigned subLen = len - unsigned(root);
        const uint32_t e = WithLength(entryOf(s), subLen);
        for (unsigned i = rev >> root; i < (1u << subBits); i += 1u << subLen) t[subStart + i] = e;
        remaining[len]--;
        ++code;
    }
    return true;
}

// Root entries of two literals whose codes fit in the root bits together: one look-up decodes both.
// Walks down so that the entries it reads (at lower indices) are still single.
void PairLiterals(std::vector<uint32_t>& table, int rootBits) {
    uint32_t* t = table.data();
    for (unsigned i = (1u << rootBits); i-- > 0;) {
        const uint32_t first = t[i];
        const unsigned firstBits = first & 0x1F;
        const uint32_t second = t[i >> firstBits];
        const unsigned secondBits = second & 0x1F;
        const bool pair = (first & (kLiteral | kPair)) == kLiteral &&
                          (second & (kLiteral | kPair)) == kLiteral &&
                          firstBits + secondBits <= unsigned(rootBits);
        t[i] = pair ? first + secondBits + kPair + ((second >> 16) << 24) : first;
    }
}

// What a compressed block's decoding ended with.
enum class BlockEnd { Done, Stopped, Suspended };

// Room a symbol may need in the output: the longest match and the wide copies' overrun.
constexpr size_t kSymbolRoom = 258 + 16;
// Back-references reach at most this far (distance symbols 30 and 31 included).
constexpr size_t kHistory = 65536;
// A streamed inflate's window: the history, then room for the bytes made between two hand-overs, at least
// a whole stored block.
constexpr size_t kStreamChunk = 65536 + kSymbolRoom;
constexpr size_t kWindowSize = kHistory + kStreamChunk;
// A streamed inflate's input buffer, for input that comes in pieces. A block starts with at least
// kHeaderInput bytes at hand (its header and code lengths: 3 + 14 + 19 x 3 + 320 x 14 bits at most), a
// symbol with kSymbolInput, a stored block's bytes with all of them (the buffer grows for them).
constexpr size_t kInputSize = size_t(1) << 15;
constexpr size_t kHeaderInput = 1024;
constexpr size_t kSymbolInput = 16;
constexpr size_t kLookBehind = 8;  // bytes kept before the read position: a stored block goes back to them

}  // namespace

class Inflater::Decoder {
public:
    // out holds output indices [0, limit); logical positions (what capacity and distances count) are
    // base + index. streaming: the output is a window that Slide moves on, so decoding may stop at a
    // symbol to let the caller take the bytes made.
    Decoder(const uint8_t* in, size_t inLength, uint8_t* out, size_t limit, size_t capacity, bool extended,
            bool streaming)
        : begin_(in),
          p_(in),
          end_(in + inLength),
          total_(inLength),
          out_(out),
          limit_(limit),
          capacity_(capacity),
          extended_(extended),
          streaming_(streaming) {}

    size_t pos = 0;        // next output index
    size_t base = 0;       // logical position of out[0]
    bool stopped = false;  // the copy limit ended decoding of the whole stream

    size_t Logical() const { return base + pos; }
    void SetOutput(uint8_t* out, size_t limit, size_t capacity) {
        out_ = out;
        limit_ = limit;
        capacity_ = capacity;
    }
    size_t InputLeft() const { return size_t(end_ - p_); }
    // More input than the buffer holds is still to come.
    bool MoreInput() const { return inBase_ + size_t(end_ - begin_) < total_; }
    bool NeedsInput(size_t n) const { return MoreInput() && InputLeft() < n; }

    // Input in pieces: buf (capacity cap) holds the input from logical position inBase_ on; total is the
    // whole input's length.
    void TakeInput(uint8_t* buf, size_t length, size_t total) {
        begin_ = p_ = buf;
        end_ = buf + length;
        total_ = total;
    }
    // Moves the unread input (and a few bytes before it) to the buffer's start and fills the rest from
    // source.
    void Replenish(uint8_t* buf, size_t cap, const std::function<size_t(uint8_t*, size_t)>& source) {
        const size_t behind = std::min(kLookBehind, size_t(p_ - begin_));
        const uint8_t* from = p_ - behind;
        const size_t keep = size_t(end_ - from);
        const size_t read = size_t(p_ - begin_) - behind;
        std::memmove(buf, from, keep);
        inBase_ += read;
        begin_ = buf;
        p_ = buf + behind;
        size_t have = keep;
        while (have < cap && inBase_ + have < total_) {
            const size_t n = source(buf + have, std::min(cap - have, total_ - inBase_ - have));
            if (n == 0) {
                total_ = inBase_ + have;  // the source ended early: that is the input's end
                break;
            }
            have += n;
        }
        end_ = buf + have;
    }
    // Up to n input bytes from logical position at, as far as the buffer holds them.
    size_t BufferedAt(size_t at, uint8_t* to, size_t n) const {
        if (at < inBase_) return 0;
        const size_t off = at - inBase_, held = size_t(end_ - begin_);
        if (off >= held) return 0;
        n = std::min(n, held - off);
        std::memcpy(to, begin_ + off, n);
        return n;
    }
    size_t WindowRoom() const { return limit_ - pos; }

    // Keeps the last kHistory bytes at the window's start; returns how far the bytes moved.
    size_t Slide() {
        const size_t keep = std::min(pos, kHistory);
        const size_t shift = pos - keep;
        if (shift) std::memmove(out_, out_ + shift, keep);
        base += shift;
        pos = keep;
        return shift;
    }

    void Refill() {
        if (end_ - p_ >= 8) {
            bits_ |= Load64(p_) << count_;
            p_ += (63 - count_) >> 3;
            count_ |= 56;
        } else {
            while (count_ < 56) {
                if (p_ < end_)
                    bits_ |= uint64_t(*p_++) << count_;
                else
                    pad_ += 8;
                count_ += 8;
            }
        }
    }

    // Bits taken outside a Huffman code must come from the input.
    uint32_t ReadBits(int n) {
        if (count_ < unsigned(n)) Refill();
        uint32_t v = uint32_t(bits_ & ((uint64_t(1) << n) - 1));
        Drop(n);
        if (pad_ > count_) Raise("inflate: read past the end of the compressed data");
        return v;
    }

    void Drop(unsigned n) {
        bits_ >>= n;
        count_ -= n;
    }

    // A Huffman code may run into the zero bits past the input's end, but not far.
    void CheckPadding() {
        if (pad_ > count_ + 32) Raise("inflate: compressed data ended");
    }

    size_t LogicalPosition() const {
        unsigned real = count_ > pad_ ? count_ - pad_ : 0;
        return inBase_ + size_t(p_ - begin_) - real / 8;
    }

    // Stored block, in two steps. The header: whole buffered bytes go back to the input, the rest of the
    // current byte is dropped, and LEN and NLEN are read; false when the input ends first.
    bool StoredHeader(unsigned& len, unsigned& nlen) {
        size_t pos0 = LogicalPosition();
        if (pos0 + 4 >= total_) return false;
        p_ = begin_ + (pos0 - inBase_);
        bits_ = 0;
        count_ = 0;
        pad_ = 0;
        len = p_[0] | (p_[1] << 8);
        nlen = p_[2] | (p_[3] << 8);
        p_ += 4;
        return true;
    }
    // Then the bytes, copied whole. A streaming caller has made room for them and brought their input
    // into the buffer first.
    int32_t StoredCopy(unsigned len, unsigned nlen, int32_t result) {
        if (len != (~nlen & 0xFFFF)) result = kInflateBadStoredLen;
        if (len > size_t(end_ - p_) || Logical() + len > capacity_ || len > WindowRoom())
            return kInflateBadBlock;
        std::memcpy(out_ + pos, p_, len);
        pos += len;
        p_ += len;
        return result;
    }

    // Copies a match of length bytes from dist back. Writes whole steps of 8 or 16 bytes: the output has
    // room for length + 16 bytes.
    static void CopyMatch(uint8_t* dst, size_t dist, size_t length) {
        const uint8_t* src = dst - dist;
        uint8_t* const stop = dst + length;
        if (dist >= 16) {
            do {
                Copy16(dst, src);
                dst += 16;
                src += 16;
            } while (dst < stop);
            return;
        }
        if (dist >= 8) {
            do {
                std::memcpy(dst, src, 8);
                dst += 8;
                src += 8;
            } while (dst < stop);
            return;
        }
        if (dist == 1) {
            const uint64_t v = src[0] * 0x0101010101010101ull;
            do {
                std::memcpy(dst, &v, 8);
                std::memcpy(dst + 8, &v, 8);
                dst += 16;
            } while (dst < stop);
            return;
        }
        // A period of 2 to 7 bytes: the first four bytes one by one, the next four from a whole number of
        // periods back (at least four), then eight at a time from a whole number of periods back (at least
        // eight).
        static constexpr uint8_t kFourBack[8] = {0, 0, 4, 6, 4, 5, 6, 7};
        static constexpr uint8_t kEightBack[8] = {0, 0, 8, 9, 8, 10, 12, 14};
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = src[3];
        std::memcpy(dst + 4, dst + 4 - kFourBack[dist], 4);
        const size_t back = kEightBack[dist];
        for (dst += 8; dst < stop; dst += 8) std::memcpy(dst, dst - back, 8);
    }

    static void Copy16(uint8_t* dst, const uint8_t* src) {
#if defined(__SSE2__)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
#else
        std::memcpy(dst, src, 16);
#endif
    }

    // Decodes symbols while the input has 16 bytes left and the window room for the longest symbol: the
    // bits in a local buffer refilled eight bytes at a time, literal pairs and a length's extra bits in one
    // look-up, matches copied wide. Returns true at the block's end; otherwise it stops at a symbol's start
    // for the careful path.
    bool DecodeFast(const Inflater::Tables& t) {
        if (extended_ || end_ - p_ < 16) return false;
        const size_t fastEnd = std::min(limit_, capacity_ - base);
        if (fastEnd < kSymbolRoom || pos > fastEnd - kSymbolRoom) return false;
        const uint32_t* lt = t.litlen.data();
        const uint32_t* dt = t.dist.data();
        const uint64_t lmask = (uint64_t(1) << t.litBits) - 1;
        const uint64_t dmask = (uint64_t(1) << t.distBits) - 1;
        const uint8_t* in = p_;
        const uint8_t* const inEnd = end_ - 16;
        uint8_t* const outStart = out_;
        uint8_t* out = out_ + pos;
        uint8_t* const outEnd = out_ + (fastEnd - kSymbolRoom);
        uint64_t bits = bits_;
        unsigned count = count_;
        bool done = false;
        while (in <= inEnd && out <= outEnd) {
            bits |= Load64(in) << count;
            in += (63 - count) >> 3;
            count |= 56;
            uint32_t e = lt[bits & lmask];
            if (e & kLiteral) {
                // Up to three entries of one or two literals: 15 + 11 + 11 bits at most. (A literal entry
                // has bits 5 and 6 clear: its bits to drop are its low six bits, what the shift takes.)
                const auto put = [&](uint32_t literal) {
                    bits >>= literal & 0x3F;
                    count -= literal & 0x1F;
                    const uint16_t two = uint16_t(literal >> 16);
                    std::memcpy(out, &two, 2);
                    out += 1 + ((literal >> 12) & 1);
                };
                put(e);
                e = lt[bits & lmask];
                if (!(e & kLiteral)) continue;
                put(e);
                e = lt[bits & lmask];
                if (e & kLiteral) put(e);
                continue;
            }
            if (e & kSubtable) {
                bits >>= e & 0x1F;
                count -= e & 0x1F;
                e = lt[(e >> 16) + LowBits(bits, CodeBits(e))];
                if (e & kLiteral) {
                    bits >>= e & 0x1F;
                    count -= e & 0x1F;
                    *out++ = uint8_t(e >> 16);
                    continue;
                }
            }
            if (e & kEndOrBad) {
                if ((e >> 16) != 0) Raise("inflate: invalid literal/length symbol");
                bits >>= e & 0x1F;
                count -= e & 0x1F;
                done = true;
                break;
            }
            // A length with its extra bits, then a distance with its: 20 + 29 bits at most.
            uint64_t saved = bits;
            bits >>= e & 0x1F;
            count -= e & 0x1F;
            const size_t length = (e >> 16) + (LowBits(saved, e & 0x1F) >> CodeBits(e));
            uint32_t d = dt[bits & dmask];
            if (d & kSubtable) {
                bits >>= d & 0x1F;
                count -= d & 0x1F;
                d = dt[(d >> 16) + LowBits(bits, CodeBits(d))];
            }
            if (d & kEndOrBad) Raise("inflate: invalid distance symbol");
            saved = bits;
            bits >>= d & 0x1F;
            count -= d & 0x1F;
            const size_t dist = (d >> 16) + (LowBits(saved, d & 0x1F) >> CodeBits(d));
            if (dist > base + size_t(out - outStart))
                Raise("inflate: distance before the start of the output");
            CopyMatch(out, dist, length);
            out += length;
        }
        p_ = in;
        bits_ = bits;
        count_ = count;
        pos = size_t(out - outStart);
        return done;
    }

    // Decodes a compressed block: Done at its end, Stopped when decoding of the stream ended early,
    // Suspended (streaming only) when the window is full at a symbol's start.
    BlockEnd Block(const Inflater::Tables& t) {
        const uint32_t* lt = t.litlen.data();
        const uint32_t* dt = t.dist.data();
        const uint64_t lmask = (uint64_t(1) << t.litBits) - 1;
        const uint64_t dmask = (uint64_t(1) << t.distBits) - 1;
        uint8_t* out = out_;
        const size_t capIndex = capacity_ - base;
        for (;;) {
            if (DecodeFast(t)) return BlockEnd::Done;

            if (streaming_ && (WindowRoom() < kSymbolRoom || NeedsInput(kSymbolInput)))
                return BlockEnd::Suspended;

            // Careful path near the ends of the input and the output: the code, then its extra bits read
            // apart.
            Refill();
            uint32_t e = lt[bits_ & lmask];
            if (e & kSubtable) {
                Drop(e & 0x1F);
                e = lt[(e >> 16) + (bits_ & ((1u << CodeBits(e)) - 1))];
            }
            Drop(CodeBits(e));
            CheckPadding();
            if (e & kLiteral) {
                if (Logical() >= capacity_) Raise("inflate: output full");
                out[pos++] = uint8_t(e >> 16);
                continue;
            }
            if (e & kEndOrBad) {
                if ((e >> 16) == 0) return BlockEnd::Done;
                Raise("inflate: invalid literal/length symbol");
            }
            size_t length = (e >> 16) + ReadBits(int(ExtraBits(e)));
            if (extended_ && length == 258) length = size_t(ReadBits(16)) + 3;
            Refill();
            uint32_t d = dt[bits_ & dmask];
            if (d & kSubtable) {
                Drop(d & 0x1F);
                d = dt[(d >> 16) + (bits_ & ((1u << CodeBits(d)) - 1))];
            }
            Drop(CodeBits(d));
            CheckPadding();
            if (d & kEndOrBad) Raise("inflate: invalid distance symbol");
            size_t dist = (d >> 16) + ReadBits(int(ExtraBits(d)));
            if (dist > base + pos) Raise("inflate: distance before the start of the output");
            for (size_t i = 0; i < length; ++i) {
                if (Logical() >= capacity_) {
                    // Past the output's last index: the last byte is given up and the stream ends here.
                    pos = capIndex - 1;
                    stopped = true;
                    return BlockEnd::Stopped;
                }
                out[pos] = out[pos - dist];
                ++pos;
            }
        }
    }

    // Reads the code lengths of a dynamic block; false on a failing table.
    bool Dynamic(Inflater::Tables& t) {
        unsigned hlit = ReadBits(5) + 257;
        unsigned hdist = ReadBits(5) + 1;
        unsigned hclen = ReadBits(4) + 4;
        uint8_t clLengths[19] = {};
        for (unsigned i = 0; i < hclen; ++i) clLengths[kCodeLengthOrder[i]] = uint8_t(ReadBits(3));
        int clBits = 0;
        if (!BuildTable(clLengths, 19, 7, CodeLengthEntry, t.codeLengths, clBits)) return false;
        const uint32_t* clTable = t.codeLengths.data();
        uint8_t lengths[288 + 32] = {};
        unsigned n = 0;
        const unsigned total = hlit + hdist;
        while (n < total) {
            Refill();
            uint32_t e = clTable[bits_ & ((1u << clBits) - 1)];
            Drop(CodeBits(e));
            CheckPadding();
            unsigned sym = e >> 16;
            if (sym < 16) {
                lengths[n++] = uint8_t(sym);
                continue;
            }
            unsigned repeat;
            uint8_t value = 0;
            if (sym == 16) {
                if (n == 0) return false;
                value = lengths[n - 1];
                repeat = 3 + ReadBits(2);
            } else if (sym == 17) {
                repeat = 3 + ReadBits(3);
            } else {
                repeat = 11 + ReadBits(7);
            }
            if (n + repeat > total) return false;
            std::memset(lengths + n, value, repeat);
            n += repeat;
        }
        if (!BuildTable(lengths, hlit, kLitRootBits, LitLenEntry, t.litlen, t.litBits)) return false;
        PairLiterals(t.litlen, t.litBits);
        if (!BuildTable(lengths + hlit, hdist, kDistRootBits, DistEntry, t.dist, t.distBits)) return false;
        return true;
    }

private:
    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    size_t inBase_ = 0;  // logical position of begin_ in the input
    size_t total_;       // the whole input's length
    uint64_t bits_ = 0;
    unsigned count_ = 0;
    unsigned pad_ = 0;  // zero bits appended past the input's end, at the top of the buffer
    uint8_t* out_;
    size_t limit_;
    size_t capacity_;
    bool extended_;
    bool streaming_;
};

namespace {

bool BuildFixed(Inflater::Tables& t) {
    uint8_t lengths[288];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    uint8_t dl[32];
    std::fill(dl, dl + 32, 5);
    if (!BuildTable(lengths, 288, kLitRootBits, LitLenEntry, t.litlen, t.litBits)) return false;
    PairLiterals(t.litlen, t.litBits);
    return BuildTable(dl, 32, kDistRootBits, DistEntry, t.dist, t.distBits);
}

}  // namespace

Inflater::Inflater() = default;
Inflater::~Inflater() = default;

// The block loop shared by Run and Stream. prepare(room, input) (streaming only) makes room bytes of room
// in the window, handing the bytes made on and sliding the window, and brings input bytes of the input
// into the buffer, as far as each is short.
template <typename Prepare>
InflateOutcome Inflater::Drive(Decoder& d, bool streaming, Prepare&& prepare) {
    InflateOutcome outcome;
    for (;;) {
        if (streaming && (d.WindowRoom() < kSymbolRoom || d.NeedsInput(kHeaderInput)))
            prepare(kSymbolRoom, kHeaderInput);
        unsigned final = d.ReadBits(1);
        unsigned type = d.ReadBits(2);
        if (type == 0) {
            unsigned len = 0, nlen = 0;
            if (!d.StoredHeader(len, nlen)) {
                outcome.result = kInflateBadBlock;
                break;
            }
            if (streaming && (d.WindowRoom() < len || d.NeedsInput(len))) prepare(len, len);
            int32_t r = d.StoredCopy(len, nlen, outcome.result);
            outcome.result = r;
            if (r == kInflateBadBlock) break;
        } else if (type == 3) {
            outcome.result = kInflateBadBlock;
            break;
        } else {
            const Tables* t;
            if (type == 1) {
                if (!fixed_) {
                    auto f = std::make_unique<Tables>();
                    if (!BuildFixed(*f)) return TableFailure(outcome);
                    fixed_ = std::move(f);
                }
                t = fixed_.get();
            } else {
                if (!dynamic_) dynamic_ = std::make_unique<Tables>();
                if (!d.Dynamic(*dynamic_)) return TableFailure(outcome);
                t = dynamic_.get();
            }
            BlockEnd end;
            while ((end = d.Block(*t)) == BlockEnd::Suspended) prepare(kSymbolRoom, kSymbolInput);
            if (end == BlockEnd::Stopped) break;
        }
        if (final) {
            outcome.finished = true;
            break;
        }
    }
    outcome.consumed = d.LogicalPosition();
    outcome.produced = d.Logical();
    return outcome;
}

InflateOutcome Inflater::TableFailure(InflateOutcome outcome) {
    if (MessageBox) MessageBox(kTreeCreationMessage);
    outcome.tableFailed = true;
    return outcome;
}

InflateOutcome Inflater::Run(const uint8_t* in, size_t inLength, int64_t expected, bool extendedLengths,
                             ByteBuffer& out) {
    if (expected < 0) expected = 0;
    const size_t capacity = size_t(expected) + 101;
    out.Allocate(capacity, 16);  // slack for the wide copies of the fast path
    static const uint8_t kEmpty[8] = {};
    Decoder d(inLength ? in : kEmpty, inLength, out.data(), capacity, capacity, extendedLengths, false);
    InflateOutcome outcome = Drive(d, false, [](size_t, size_t) {});
    outcome.afterLength = d.BufferedAt(outcome.consumed, outcome.after, 4);
    if (outcome.tableFailed)
        out.Release();
    else
        out.Shrink(d.pos);
    return outcome;
}

InflateOutcome Inflater::Stream(const uint8_t* in, size_t inLength, int64_t expected,
                                const std::function<void(const uint8_t*, size_t)>& sink) {
    static const uint8_t kEmpty[8] = {};
    Decoder d(inLength ? in : kEmpty, inLength, nullptr, 0, 0, false, true);
    return StreamWith(d, expected, {}, sink);
}

InflateOutcome Inflater::Stream(const std::function<size_t(uint8_t*, size_t)>& source, size_t inLength,
                                int64_t expected, const std::function<void(const uint8_t*, size_t)>& sink) {
    input_.Allocate(kInputSize, 16);
    Decoder d(input_.data(), 0, nullptr, 0, 0, false, true);
    d.TakeInput(input_.data(), 0, inLength);
    d.Replenish(input_.data(), kInputSize, source);
    return StreamWith(d, expected, source, sink);
}

InflateOutcome Inflater::StreamWith(Decoder& d, int64_t expected,
                                    const std::function<size_t(uint8_t*, size_t)>& source,
                                    const std::function<void(const uint8_t*, size_t)>& sink) {
    if (expected < 0) expected = 0;
    const size_t capacity = size_t(expected) + 101;
    window_.Allocate(kWindowSize, 16);
    d.SetOutput(window_.data(), kWindowSize, capacity);
    // Bytes up to `handed` went to the sink. The byte at the capacity's last index is held back until the
    // end: a match stopped by the capacity gives it up again.
    size_t handed = 0;
    auto handOver = [&](size_t upTo) {
        if (upTo > handed) {
            sink(window_.data() + (handed - d.base), upTo - handed);
            handed = upTo;
        }
    };
    InflateOutcome outcome = Drive(d, true, [&](size_t room, size_t input) {
        if (d.WindowRoom() < room) {
            handOver(std::min(d.Logical(), capacity - 1));
            d.Slide();
        }
        if (source && d.NeedsInput(input)) Refill(d, input, source);
    });
    if (!outcome.tableFailed) handOver(outcome.produced);
    // The bytes after the stream (a zlib stream's check value).
    if (source && d.BufferedAt(outcome.consumed, outcome.after, 4) < 4 && d.MoreInput())
        d.Replenish(input_.data(), input_.size(), source);
    outcome.afterLength = d.BufferedAt(outcome.consumed, outcome.after, 4);
    return outcome;
}

void Inflater::Refill(Decoder& d, size_t wanted, const std::function<size_t(uint8_t*, size_t)>& source) {
    // The buffer holds the bytes kept behind the read position and `wanted` more.
    if (input_.size() < wanted + kLookBehind) {
        ByteBuffer larger;
        larger.Allocate(wanted + kLookBehind, 16);
        d.Replenish(larger.data(), larger.size(), source);
        input_ = std::move(larger);
        return;
    }
    d.Replenish(input_.data(), input_.size(), source);
}

int32_t Inflater::Inflate(std::vector<uint8_t>& data, int64_t& expected, bool extendedLengths) {
    ByteBuffer out;
    InflateOutcome o = Run(data.data(), data.size(), expected, extendedLengths, out);
    expected += 100;
    if (!o.tableFailed) data.assign(out.data(), out.data() + out.size());
    return o.result;
}

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t length) {
    constexpr uint32_t kBase = 65521;
    constexpr size_t kMax = 5552;  // the most bytes before b can overflow 32 bits (a multiple of 16)
    uint32_t a = adler & 0xFFFF;
    uint32_t b = adler >> 16;
    while (length) {
        size_t n = std::min(length, kMax);
        length -= n;
#if defined(__SSE2__)
        // 16 bytes a step: a gains their sum, b gains 16 a plus the bytes weighted 16 down to 1.
        if (n >= 16) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i weightsHi = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
            const __m128i weightsLo = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
            __m128i va = zero, vbSteps = zero, vbWeighted = zero;
            const size_t steps = n / 16;
            for (size_t i = 0; i < steps; ++i) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
                vbSteps = _mm_add_epi32(vbSteps, va);
                va = _mm_add_epi32(va, _mm_sad_epu8(bytes, zero));
                vbWeighted =
                    _mm_add_epi32(vbWeighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsHi));
                vbWeighted =
                    _mm_add_epi32(vbWeighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsLo));
                data += 16;
            }
            auto sum = [](__m128i v) {
                v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
                v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
                return uint32_t(_mm_cvtsi128_si32(v));
            };
            const uint32_t sumBytes = sum(va);
            b += uint32_t(steps * 16) * a + 16 * sum(vbSteps) + sum(vbWeighted);
            a += sumBytes;
            n -= steps * 16;
        }
#endif
        while (n >= 16) {
            for (int i = 0; i < 16; ++i) {
                a += data[i];
                b += a;
            }
            data += 16;
            n -= 16;
        }
        while (n--) {
            a += *data++;
            b += a;
        }
        a %= kBase;
        b %= kBase;
    }
    return (b << 16) | a;
}

}  // namespace kelvo::codecs
