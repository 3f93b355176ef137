#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "decode_error.h"
#include "inflate.h"
#include "png_fixtures.h"

namespace kelvo::codecs::testing {
namespace {

// Deflate data written bit by bit, least significant bit first; Huffman codes go most significant bit first.
class BitWriter {
public:
    void Bits(uint32_t value, int n) {
        for (int i = 0; i < n; ++i) Bit((value >> i) & 1);
    }
    void Code(uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    void FixedLiteral(unsigned sym) {
        if (sym < 144)
            Code(0x30 + sym, 8);
        else if (sym < 256)
            Code(0x190 + sym - 144, 9);
        else if (sym < 280)
            Code(sym - 256, 7);
        else
            Code(0xC0 + sym - 280, 8);
    }
    void Align() {
        while (count_) Bit(0);
    }
    void Byte(uint8_t b) { bytes.push_back(b); }
    Bytes bytes;

private:
    void Bit(unsigned b) {
        if (count_ == 0) bytes.push_back(0);
        bytes.back() |= uint8_t(b << count_);
        count_ = (count_ + 1) & 7;
    }
    int count_ = 0;
};

Bytes Deflate(const Bytes& raw, int level, int strategy, size_t flushEvery) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
    Bytes out(deflateBound(&z, uLong(raw.size())) + 64 + raw.size() / std::max<size_t>(flushEvery, 1) * 16);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min(flushEvery, raw.size() - at);
        z.next_in = const_cast<Bytef*>(raw.data() + at);
        z.avail_in = uInt(n);
        at += n;
        deflate(&z, at >= raw.size() ? Z_FINISH : Z_FULL_FLUSH);
        if (raw.empty()) break;
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(Inflate, ZlibStreamsOfEveryBlockKindComeBackWhole) {
    struct Case {
        const char* name;
        int level, strategy;
        size_t flushEvery;
    };
    const Case cases[] = {
        {"stored", 0, Z_DEFAULT_STRATEGY, 1 << 30},  {"fixed", 9, Z_FIXED, 1 << 30},
        {"dynamic", 9, Z_DEFAULT_STRATEGY, 1 << 30}, {"run-length", 6, Z_RLE, 1 << 30},
        {"many blocks", 6, Z_DEFAULT_STRATEGY, 777}, {"huffman only", 6, Z_HUFFMAN_ONLY, 1 << 30}};
    std::mt19937 rng(7);
    for (const Case& c : cases)
        for (size_t n : {size_t(1), size_t(300), size_t(70000), size_t(200000)}) {
            Bytes raw(n);
            for (size_t i = 0; i < n; ++i) raw[i] = (i / 50) % 2 ? uint8_t(rng() % 6) : uint8_t(i * 7 / 3);
            Bytes data = Deflate(raw, c.level, c.strategy, c.flushEvery);
            Inflater inflater;
            int64_t expected = int64_t(n);
            EXPECT_EQ(inflater.Inflate(data, expected, false), kInflateDone) << c.name << " " << n;
            EXPECT_EQ(data, raw) << c.name << " " << n;
            EXPECT_EQ(expected, int64_t(n) + 100);
        }
}

TEST(Inflate, StoredBlockEdges) {
    Inflater inflater;
    int64_t e = 10;
    Bytes mismatch = {0x01, 3,   0, 0x12, 0x34, 'a',
                      'b',  'c', 0, 0,    0,    0};  // NLEN is not the complement of LEN
    EXPECT_EQ(inflater.Inflate(mismatch, e, false), kInflateBadStoredLen);
    EXPECT_EQ(mismatch, (Bytes{'a', 'b', 'c'}));

    e = 10;
    Bytes shortHeader = {0x01, 0, 0, 0xFF,
                         0xFF};  // LEN 0, but fewer than five bytes follow the header position
    EXPECT_EQ(inflater.Inflate(shortHeader, e, false), kInflateBadBlock);
    EXPECT_TRUE(shortHeader.empty());

    e = 10;
    Bytes pastInput = {0x01, 9, 0, 0xF6, 0xFF, 'a', 'b'};
    EXPECT_EQ(inflater.Inflate(pastInput, e, false), kInflateBadBlock);

    e = 10;
    Bytes typeThree = {0x07, 0, 0, 0, 0};
    EXPECT_EQ(inflater.Inflate(typeThree, e, false), kInflateBadBlock);
}

TEST(Inflate, FailingTablesShowTheMessageAndHandNothingBack) {
    const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // A dynamic block header (HLIT 257, HDIST 1, HCLEN 19) whose code-length code gives the four symbols
    // listed a code of two bits each, in canonical order of the symbols.
    auto header = [&](BitWriter& w, std::initializer_list<int> used) {
        w.Bits(1, 1);
        w.Bits(2, 2);
        w.Bits(0, 5);
        w.Bits(0, 5);
        w.Bits(15, 4);
        for (int s : order) w.Bits(std::find(used.begin(), used.end(), s) != used.end() ? 2 : 0, 3);
    };
    std::vector<std::string> shown;
    Inflater inflater;
    inflater.MessageBox = [&](const std::string& m) { shown.push_back(m); };

    BitWriter repeat;
    header(repeat, {0, 1, 8, 16});
    repeat.Code(3, 2);  // 16, "repeat the previous length", as the very first length
    repeat.Bits(0, 2);
    Bytes a = repeat.bytes;
    a.resize(a.size() + 8, 0);
    const Bytes aBefore = a;
    int64_t e = 100;
    EXPECT_EQ(inflater.Inflate(a, e, false), kInflateDone);
    EXPECT_EQ(a, aBefore) << "the data keeps the compressed bytes";

    // Literal/length code complete (255 codes of 8 bits, two of 9), distance code one code of one bit.
    BitWriter single;
    header(single, {0, 1, 8, 9});  // 0 -> 00, 1 -> 01, 8 -> 10, 9 -> 11
    for (int i = 0; i < 256; ++i) single.Code(i < 255 ? 2 : 3, 2);
    single.Code(3, 2);  // symbol 256: 9 bits
    single.Code(1, 2);  // the only distance code: 1 bit
    Bytes b = single.bytes;
    b.resize(b.size() + 8, 0);
    e = 100;
    inflater.Inflate(b, e, false);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Error in tree creation (Static)");
    EXPECT_EQ(shown[1], "Error in tree creation (Static)");
}

TEST(Inflate, OutputCapacityCutsCopiesAndRefusesLiterals) {
    Inflater inflater;
    // 'a', then a copy of 258 bytes at distance 1, twice: far more than E + 101 with E = 0.
    BitWriter copies;
    copies.Bits(1, 1);
    copies.Bits(1, 2);
    copies.FixedLiteral('a');
    for (int i = 0; i < 2; ++i) {
        copies.FixedLiteral(285);
        copies.Code(0, 5);
    }
    copies.FixedLiteral(256);
    Bytes data = copies.bytes;
    int64_t e = 0;
    EXPECT_EQ(inflater.Inflate(data, e, false), kInflateDone);
    EXPECT_EQ(data, Bytes(100, 'a')) << "cut to E + 100 bytes";

    BitWriter literals;
    literals.Bits(1, 1);
    literals.Bits(1, 2);
    for (int i = 0; i < 102; ++i) literals.FixedLiteral('b');
    literals.FixedLiteral(256);
    data = literals.bytes;
    e = 0;
    EXPECT_THROW(inflater.Inflate(data, e, false), DecodeError);
}

TEST(Inflate, FarDistancesExtendedLengthsAndBadInput) {
    Inflater inflater;
    // 40000 stored bytes, then a fixed block copying 3 bytes from distance symbol 30 (32769 back).
    BitWriter w;
    w.Bits(0, 1);
    w.Bits(0, 2);
    w.Align();
    const unsigned n = 40000;
    w.Byte(uint8_t(n));
    w.Byte(uint8_t(n >> 8));
    w.Byte(uint8_t(~n));
    w.Byte(uint8_t(~n >> 8));
    for (unsigned i = 0; i < n; ++i) w.Byte(uint8_t(i * 31 + i / 256));
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.FixedLiteral(257);
    w.Code(30, 5);
    w.Bits(0, 14);
    w.FixedLiteral(256);
    Bytes data = w.bytes;
    int64_t e = n + 3;
    EXPECT_EQ(inflater.Inflate(data, e, false), kInflateDone);
    ASSERT_EQ(data.size(), n + 3);
    for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(data[n + k], data[n - 32769 + k]);

    // Extended lengths: a length of 258 is replaced by the next 16 bits plus 3.
    BitWriter x;
    x.Bits(1, 1);
    x.Bits(1, 2);
    x.FixedLiteral('x');
    x.FixedLiteral(285);
    x.Bits(997, 16);
    x.Code(0, 5);
    x.FixedLiteral(256);
    data = x.bytes;
    e = 2000;
    EXPECT_EQ(inflater.Inflate(data, e, true), kInflateDone);
    EXPECT_EQ(data, Bytes(1001, 'x'));

    // A distance reaching before the output's start, and a stream that stops in its middle, raise errors.
    BitWriter far;
    far.Bits(1, 1);
    far.Bits(1, 2);
    far.FixedLiteral('x');
    far.FixedLiteral(257);
    far.Code(1, 5);  // distance 2 with one byte of output
    far.FixedLiteral(256);
    data = far.bytes;
    e = 10;
    EXPECT_THROW(inflater.Inflate(data, e, false), DecodeError);

    Bytes whole = Deflate(Bytes(5000, 'q'), 9, Z_DEFAULT_STRATEGY, 1000);
    whole.resize(whole.size() / 2);
    e = 5000;
    EXPECT_THROW(inflater.Inflate(whole, e, false), DecodeError);
}

// The streamed inflate hands over, piece by piece, exactly what the whole-buffer inflate keeps, with the
// same outcome: across many windows, stored blocks of the longest length, short periods and the farthest
// distances, and when the output's capacity cuts a copy.
TEST(Inflate, StreamedOutputEqualsTheWholeOutput) {
    std::mt19937 rng(11);
    auto photo = [&](size_t n) {
        Bytes raw(n);
        for (size_t i = 0; i < n; ++i)
            raw[i] = (i / 3000) % 3 == 0 ? uint8_t(rng())
                     : (i / 700) % 2     ? uint8_t(i % 5)
                                         : uint8_t(i * 7 / 3);
        return raw;
    };
    // A stored block of 65535 bytes, then copies from 65536 and 49153 back (distance symbols 31 and 30).
    BitWriter far;
    far.Bits(0, 1);
    far.Bits(0, 2);
    far.Align();
    for (uint8_t b : {0xFF, 0xFF, 0x00, 0x00}) far.Byte(b);
    for (unsigned i = 0; i < 65535; ++i) far.Byte(uint8_t(i * 13 + i / 253));
    far.Bits(1, 1);
    far.Bits(1, 2);
    far.FixedLiteral('z');
    far.FixedLiteral(285);
    far.Code(31, 5);
    far.Bits(16383, 14);
    far.FixedLiteral(284);
    far.Bits(30, 5);
    far.Code(30, 5);
    far.Bits(0, 14);
    far.FixedLiteral(256);
    // 'a' and copies of 258 at distance 1 beyond the capacity.
    BitWriter cut;
    cut.Bits(1, 1);
    cut.Bits(1, 2);
    cut.FixedLiteral('a');
    for (int i = 0; i < 4000; ++i) {
        cut.FixedLiteral(285);
        cut.Code(0, 5);
    }
    cut.FixedLiteral(256);
    struct Case {
        const char* name;
        Bytes data;
        int64_t expected;
    };
    const Case cases[] = {
        {"dynamic, many windows", Deflate(photo(1500000), 6, Z_DEFAULT_STRATEGY, 1 << 30), 1500000},
        {"stored, many windows", Deflate(photo(900000), 0, Z_DEFAULT_STRATEGY, 1 << 30), 900000},
        {"run-length", Deflate(photo(700000), 6, Z_RLE, 1 << 30), 700000},
        {"short periods", Deflate(Bytes(600000, 7), 9, Z_DEFAULT_STRATEGY, 1 << 30), 600000},
        {"far distances", far.bytes, 65535 + 1 + 258 + 257},
        {"cut by the capacity", cut.bytes, 1000000 - 101},
        {"cut at once", cut.bytes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Inflater whole, streamed;
        ByteBuffer out;
        const InflateOutcome w = whole.Run(c.data.data(), c.data.size(), c.expected, false, out);
        Bytes pieces;
        size_t calls = 0;
        const InflateOutcome s =
            streamed.Stream(c.data.data(), c.data.size(), c.expected, [&](const uint8_t* p, size_t n) {
                pieces.insert(pieces.end(), p, p + n);
                ++calls;
            });
        // The input in pieces of varying sizes too.
        Inflater fed;
        Bytes fedPieces;
        size_t at = 0;
        const InflateOutcome f = fed.Stream(
            [&](uint8_t* to, size_t max) {
                const size_t n = std::min({max, c.data.size() - at, size_t(1 + rng() % 9000)});
                std::memcpy(to, c.data.data() + at, n);
                at += n;
                return n;
            },
            c.data.size(), c.expected,
            [&](const uint8_t* p, size_t n) { fedPieces.insert(fedPieces.end(), p, p + n); });
        EXPECT_EQ(pieces, Bytes(out.data(), out.data() + out.size()));
        EXPECT_EQ(fedPieces, pieces);
        for (const InflateOutcome* o : {&s, &f}) {
            EXPECT_EQ(o->produced, out.size());
            EXPECT_EQ(o->finished, w.finished);
            EXPECT_EQ(o->consumed, w.consumed);
            EXPECT_EQ(o->result, w.result);
            EXPECT_EQ(o->afterLength, w.afterLength);
        }
        if (out.size() > 1000000) {
            EXPECT_GT(calls, 3u) << "handed over in pieces";
        }
    }
}

}  // namespace
}  // namespace kelvo::codecs::testing
