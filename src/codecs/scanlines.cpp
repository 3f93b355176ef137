#include "scanlines.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo::codecs::scanlines {

const Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

int64_t PassExtent(int64_t size, unsigned start, unsigned step) {
    if (size <= int64_t(start)) return 0;
    return (size - start + step - 1) / step;
}

namespace {

template <unsigned D>
void Sub(uint8_t* row, size_t n) {
    for (size_t i = D; i < n; ++i) row[i] = uint8_t(row[i] + row[i - D]);
}

void Up(uint8_t* row, const uint8_t* prior, size_t n) {
    for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

template <unsigned D>
void Average(uint8_t* row, const uint8_t* prior, size_t n) {
    const size_t head = n < D ? n : D;
    for (size_t i = 0; i < head; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
    for (size_t i = D; i < n; ++i) row[i] = uint8_t(row[i] + ((unsigned(row[i - D]) + prior[i]) >> 1));
}

template <unsigned D>
void Paeth(uint8_t* row, const uint8_t* prior, size_t n) {
    const size_t head = n < D ? n : D;
    for (size_t i = 0; i < head; ++i) row[i] = uint8_t(row[i] + prior[i]);
    for (size_t i = D; i < n; ++i) {
        const int a = row[i - D], b = prior[i], c = prior[i - D];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        row[i] = uint8_t(row[i] + pred);
    }
}

#if defined(__SSE2__)
// Three- and four-byte pixels: the channels of one pixel are predicted together, each in its own lane. Four
// bytes are loaded and stored for a three-byte pixel too: the fourth lane carries whatever, its store is
// overwritten by the next pixel's, and the last pixel's lands on the byte after the row. Callers leave eight
// bytes readable, and one writable, after each row.
inline __m128i Load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(int(v));
}

inline void Store4(uint8_t* p, __m128i x) {
    const uint32_t v = uint32_t(_mm_cvtsi128_si32(x));
    std::memcpy(p, &v, 4);
}

// Average rows carry the complement of the pixel just made: the rounding-up average of two complements is
// the complement of the rounded-down average, so x = raw + floor((a + b) / 2) becomes
// ~x = avg(~a, ~b) - raw, two steps from one pixel to the next.
inline __m128i Ones() { return _mm_set1_epi32(-1); }
inline __m128i NextAverageComplement(__m128i notA, __m128i notB, __m128i raw) {
    return _mm_sub_epi8(_mm_avg_epu8(notA, notB), raw);
}

// The Paeth predictor in 16-bit lanes, in a form with a short path from a (the pixel just made):
// with lo and hi the smaller and larger of a and b, and t = 3c - a - b, it is hi when t <= lo, else lo when
// hi <= t, else c. threeCMinusB is 3c - b.
inline __m128i PaethLanes(__m128i a, __m128i b, __m128i c, __m128i threeCMinusB) {
    const __m128i t = _mm_sub_epi16(threeCMinusB, a);
    const __m128i lo = _mm_min_epi16(a, b), hi = _mm_max_epi16(a, b);
    const __m128i hiAbove = _mm_cmpgt_epi16(hi, t);  // not (hi <= t)
    const __m128i t0 = _mm_or_si128(_mm_andnot_si128(hiAbove, lo), _mm_and_si128(hiAbove, c));
    const __m128i tAbove = _mm_cmpgt_epi16(t, lo);  // not (t <= lo)
    return _mm_or_si128(_mm_andnot_si128(tAbove, hi), _mm_and_si128(tAbove, t0));
}

inline __m128i Widen(__m128i bytes) { return _mm_unpacklo_epi8(bytes, _mm_setzero_si128()); }

template <unsigned D>
void SubWide(uint8_t* row, size_t n) {
    __m128i a = _mm_setzero_si128();
    __m128i raw = Load4(row);
    for (size_t i = 0; i + D <= n; i += D) {
        const __m128i next = Load4(row + i + D);  // before the store: a three-byte pixel's store overlaps it
        a = _mm_add_epi8(raw, a);
        raw = next;
        Store4(row + i, a);
    }
}

template <unsigned D>
void AverageWide(uint8_t* row, const uint8_t* prior, size_t n) {
    __m128i notA = Ones();
    __m128i raw = Load4(row);
    for (size_t i = 0; i + D <= n; i += D) {
        const __m128i next = Load4(row + i + D);
        notA = NextAverageComplement(notA, _mm_xor_si128(Load4(prior + i), Ones()), raw);
        raw = next;
        Store4(row + i, _mm_xor_si128(notA, Ones()));
    }
}

template <unsigned D>
void PaethWide(uint8_t* row, const uint8_t* prior, size_t n) {
    const __m128i byte = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    __m128i raw = Widen(Load4(row));
    for (size_t i = 0; i + D <= n; i += D) {
        const __m128i next = Widen(Load4(row + i + D));
        const __m128i b = Widen(Load4(prior + i));
        const __m128i k = _mm_sub_epi16(_mm_add_epi16(c, _mm_add_epi16(c, c)), b);
        a = _mm_and_si128(_mm_add_epi16(raw, PaethLanes(a, b, c, k)), byte);
        c = b;
        raw = next;
        Store4(row + i, _mm_packus_epi16(a, a));
    }
}

// Red, green, blue of the pixel at p as blue, green, red in the low three bytes.
inline uint32_t BgrOf(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v) >> 8;
}

// One row of 8-bit red, green, blue pixels into blue, green, red pixels of OB bytes, by filter type T; Z:
// the prior row is the four zero bytes at prior, read again at every pixel.
template <unsigned OB, unsigned T, bool Z = false>
void RgbRowTo(const uint8_t* s, const uint8_t* prior, uint8_t* out, size_t width) {
    const uint32_t keep = OB == 4 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    const __m128i byte = _mm_set1_epi16(0xFF);
    // a: the pixel just made (Average: its complement).
    __m128i a = T == 3 ? Ones() : _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t k = 0; k < width; ++k, s += 3) {
        const __m128i raw = _mm_cvtsi32_si128(int(BgrOf(s)));
        __m128i x;
        if constexpr (T == 0) {
            x = raw;
        } else if constexpr (T == 1) {
            x = a = _mm_add_epi8(raw, a);
        } else if constexpr (T == 2) {
            x = _mm_add_epi8(raw, Load4(prior + OB * k));
        } else if constexpr (T == 3) {
            a = NextAverageComplement(a, _mm_xor_si128(Load4(prior + (Z ? 0 : OB * k)), Ones()), raw);
            x = _mm_xor_si128(a, Ones());
        } else {
            const __m128i b = Widen(Load4(prior + OB * k));
            const __m128i kk = _mm_sub_epi16(_mm_add_epi16(c, _mm_add_epi16(c, c)), b);
            a = _mm_and_si128(_mm_add_epi16(Widen(raw), PaethLanes(a, b, c, kk)), byte);
            c = b;
            x = _mm_packus_epi16(a, a);
        }
        const uint32_t v = uint32_t(_mm_cvtsi128_si32(x)) & keep;
        std::memcpy(out + OB * k, &v, 4);
    }
}
#endif

template <unsigned D>
void Unfilter(uint8_t* row, const uint8_t* prior, size_t n, unsigned type) {
#if defined(__SSE2__)
    if constexpr (D == 3 || D == 4) {
        switch (type) {
            case 1:
                SubWide<D>(row, n);
                return;
            case 2:
                Up(row, prior, n);
                return;
            case 3:
                AverageWide<D>(row, prior, n);
                return;
            case 4:
                PaethWide<D>(row, prior, n);
                return;
            default:
                return;
        }
    }
#endif
    switch (type) {
        case 1:
            Sub<D>(row, n);
            break;
        case 2:
            Up(row, prior, n);
            break;
        case 3:
            Average<D>(row, prior, n);
            break;
        case 4:
            Paeth<D>(row, prior, n);
            break;
        default:
            break;
    }
}

}  // namespace

void UnfilterRow(uint8_t* row, const uint8_t* prior, size_t length, unsigned type, unsigned distance) {
    switch (distance) {
        case 1:
            Unfilter<1>(row, prior, length, type);
            break;
        case 2:
            Unfilter<2>(row, prior, length, type);
            break;
        case 3:
            Unfilter<3>(row, prior, length, type);
            break;
        case 4:
            Unfilter<4>(row, prior, length, type);
            break;
        case 6:
            Unfilter<6>(row, prior, length, type);
            break;
        default:
            Unfilter<8>(row, prior, length, type);
            break;
    }
}

void UnfilterRgbRow(const uint8_t* row, const uint8_t* prior, uint8_t* out, size_t width, unsigned type,
                    unsigned outBytes) {
#if defined(__SSE2__)
    // Above the first row lie zeros: Up adds nothing, Paeth predicts the left pixel, Average half of it.
    const bool zeros = prior == nullptr;
    if (zeros) {
        static const uint8_t kZeros[4] = {};
        prior = kZeros;
        if (type == 2) type = 0;
        if (type == 4) type = 1;
    }
    auto dispatch = [&](auto ob) {
        constexpr unsigned OB = decltype(ob)::value;
        switch (type) {
            case 1:
                return RgbRowTo<OB, 1>(row, prior, out, width);
            case 2:
                return RgbRowTo<OB, 2>(row, prior, out, width);
            case 3:
                return zeros ? RgbRowTo<OB, 3, true>(row, prior, out, width)
                             : RgbRowTo<OB, 3>(row, prior, out, width);
            case 4:
                return RgbRowTo<OB, 4>(row, prior, out, width);
            default:
                return RgbRowTo<OB, 0>(row, prior, out, width);
        }
    };
    if (outBytes == 4)
        dispatch(std::integral_constant<unsigned, 4>());
    else
        dispatch(std::integral_constant<unsigned, 3>());
#else
    std::vector<uint8_t> line(row, row + 3 * width);
    std::vector<uint8_t> above(3 * width, 0);
    if (prior)
        for (size_t k = 0; k < width; ++k)
            for (unsigned ch = 0; ch < 3; ++ch) above[3 * k + ch] = prior[outBytes * k + 2 - ch];
    UnfilterRow(line.data(), above.data(), line.size(), type, 3);
    for (size_t k = 0; k < width; ++k) {
        out[outBytes * k] = line[3 * k + 2];
        out[outBytes * k + 1] = line[3 * k + 1];
        out[outBytes * k + 2] = line[3 * k];
        if (outBytes == 4) out[4 * k + 3] = 0;
    }
#endif
}

}  // namespace kelvo::codecs::scanlines
