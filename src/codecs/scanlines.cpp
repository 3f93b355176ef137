#include "scanlines.h"

#include <cstdlib>
#include <cstring>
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

uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c) {
    const int pa = std::abs(int(b) - int(c));               // |p - a|
    const int pb = std::abs(int(a) - int(c));               // |p - b|
    const int pc = std::abs(int(a) + int(b) - 2 * int(c));  // |p - c|
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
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
// Three- and four-byte pixels: the channels of one pixel are predicted together, in 16-bit lanes. Four bytes
// are loaded and stored for a three-byte pixel too; the fourth lane is kept at 0 in every predictor, so the
// byte after the pixel is written back as it was. The next pixel is loaded ahead, up to eight bytes past the
// row's end: callers leave that much readable after each row.
inline __m128i Load4(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

inline void Store4(uint8_t* p, __m128i x) {
    const uint32_t v = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(x, x)));
    std::memcpy(p, &v, 4);
}

template <unsigned D>
inline __m128i LaneMask() {
    return D == 3 ? _mm_set_epi16(0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF)
                  : _mm_set_epi16(0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF);
}

inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

template <unsigned D>
void SubWide(uint8_t* row, size_t n) {
    __m128i a = _mm_setzero_si128();
    const __m128i mask = LaneMask<D>(), byte = _mm_set1_epi16(0xFF);
    __m128i raw = Load4(row);
    for (size_t i = 0; i + D <= n; i += D) {
        const __m128i next = Load4(row + i + D);  // before the store: a three-byte pixel's store overlaps it
        const __m128i x = _mm_and_si128(_mm_add_epi16(raw, a), byte);
        raw = next;
        Store4(row + i, x);
        a = _mm_and_si128(x, mask);
    }
}

template <unsigned D>
void AverageWide(uint8_t* row, const uint8_t* prior, size_t n) {
    __m128i a = _mm_setzero_si128();
    const __m128i mask = LaneMask<D>(), byte = _mm_set1_epi16(0xFF);
    __m128i raw = Load4(row);
    for (size_t i = 0; i + D <= n; i += D) {
        const __m128i next = Load4(row + i + D);
        const __m128i b = _mm_and_si128(Load4(prior + i), mask);
        const __m128i x = _mm_and_si128(_mm_add_epi16(raw, _mm_srli_epi16(_mm_add_epi16(a, b), 1)), byte);
        raw = next;
        Store4(row + i, x);
        a = _mm_and_si128(x, mask);
    }
}

template <unsigned D>
void PaethWide(uint8_t* row, const uint8_t* prior, size_t n) {
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    const __m128i mask = LaneMask<D>(), byte = _mm_set1_epi16(0xFF);
    __m128i raw = Load4(row);
    for (size_t i = 0; i + D <= n; i += D) {
        const __m128i next = Load4(row + i + D);
        const __m128i b = _mm_and_si128(Load4(prior + i), mask);
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = Abs16(bc), pb = Abs16(ac), pc = Abs16(_mm_add_epi16(bc, ac));
        const __m128i smallest = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        const __m128i useA = _mm_cmpeq_epi16(pa, smallest), useB = _mm_cmpeq_epi16(pb, smallest);
        __m128i pred = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
        pred = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, pred));
        c = b;
        const __m128i x = _mm_and_si128(_mm_add_epi16(raw, pred), byte);
        raw = next;
        Store4(row + i, x);
        a = _mm_and_si128(x, mask);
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

void FlipRows(uint8_t* data, size_t length, size_t rowLength) {
    if (rowLength == 0) return;
    const size_t rows = length / rowLength;
    std::vector<uint8_t> tmp(rowLength);
    for (size_t i = 0, j = rows ? rows - 1 : 0; i < j; ++i, --j) {
        std::memcpy(tmp.data(), data + i * rowLength, rowLength);
        std::memcpy(data + i * rowLength, data + j * rowLength, rowLength);
        std::memcpy(data + j * rowLength, tmp.data(), rowLength);
    }
}

}  // namespace kelvo::codecs::scanlines
