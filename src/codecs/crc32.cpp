#include "crc32.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KELVO_CRC_CARRYLESS 1
#endif

namespace kelvo::codecs {

namespace {

struct CrcTables {
    uint32_t t[8][256];
    CrcTables() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
};

// Eight bytes a step through eight tables.
uint32_t Crc32Tables(uint32_t c, const uint8_t* p, size_t n) {
    static const CrcTables tables;
    const auto& t = tables.t;
    while (n >= 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= c;
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

#if KELVO_CRC_CARRYLESS
// Folding with carry-less multiplication: four 16-byte lanes are carried forward 64 bytes at a time by
// multiplying with x^(512 +- 32) mod P, folded into one, then reduced to 32 bits (Barrett). The constants
// are those powers of x modulo the bit-reflected polynomial, shifted left by one.
constexpr uint64_t kFold4Lo = 0x154442bd4, kFold4Hi = 0x1c6e41596;  // x^(4*128+32), x^(4*128-32)
constexpr uint64_t kFold1Lo = 0x1751997d0, kFold1Hi = 0x0ccaa009e;  // x^(128+32), x^(128-32)
constexpr uint64_t kFold64 = 0x163cd6124;                           // x^64
constexpr uint64_t kPoly = 0x1db710641, kMu = 0x1f7011641;          // P and floor(x^64 / P)

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                         next);
}

// length: at least 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) uint32_t Crc32Carryless(uint32_t crc, const uint8_t* p,
                                                                 size_t length) {
    auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    length -= 64;
    __m128i k = _mm_set_epi64x(int64_t(kFold4Hi), int64_t(kFold4Lo));
    for (; length >= 64; p += 64, length -= 64) {
        x1 = Fold(x1, k, load(p));
        x2 = Fold(x2, k, load(p + 16));
        x3 = Fold(x3, k, load(p + 32));
        x4 = Fold(x4, k, load(p + 48));
    }
    k = _mm_set_epi64x(int64_t(kFold1Hi), int64_t(kFold1Lo));
    x1 = Fold(x1, k, x2);
    x1 = Fold(x1, k, x3);
    x1 = Fold(x1, k, x4);
    for (; length >= 16; p += 16, length -= 16) x1 = Fold(x1, k, load(p));

    // 128 bits to 64, then to 32.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i x2b = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2b);
    k = _mm_set_epi64x(0, int64_t(kFold64));
    x2b = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), x2b);
    k = _mm_set_epi64x(int64_t(kMu), int64_t(kPoly));
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    x2b = _mm_clmulepi64_si128(_mm_and_si128(x2b, low32), k, 0x00);
    x1 = _mm_xor_si128(x1, x2b);
    return uint32_t(_mm_extract_epi32(x1, 1));
}

bool HasCarryless() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

}  // namespace

uint32_t Crc32Update(uint32_t crc, const uint8_t* data, size_t length) {
#if KELVO_CRC_CARRYLESS
    if (length >= 64 && HasCarryless()) {
        const size_t whole = length & ~size_t(15);
        crc = Crc32Carryless(crc, data, whole);
        data += whole;
        length -= whole;
    }
#endif
    return Crc32Tables(crc, data, length);
}

}  // namespace kelvo::codecs
