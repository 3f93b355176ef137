#include "output/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kelvo::output {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit value: halves the table look-ups of the hot loop.
struct PairTable {
    std::array<uint16_t, 4096> pairs{};
    constexpr PairTable() {
        for (unsigned v = 0; v < 4096; ++v) {
            const auto hi = static_cast<uint8_t>(Alphabet[v >> 6]);
            const auto lo = static_cast<uint8_t>(Alphabet[v & 63]);
            // Stored in memory order: first character first.
            pairs[v] = static_cast<uint16_t>(hi | (lo << 8));
        }
    }
};
constexpr PairTable Pairs;

inline char* EncodeTriple(char* o, const unsigned char* s) {
    const uint32_t v = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    const uint16_t a = Pairs.pairs[v >> 12];
    const uint16_t b = Pairs.pairs[v & 0xFFF];
    std::memcpy(o, &a, 2);
    std::memcpy(o + 2, &b, 2);
    return o + 4;
}

}  // namespace

constexpr std::size_t InPerLine = Base64LineLength / 4 * 3;  // 57

std::size_t Base64LinesSize(std::size_t n) {
    const std::size_t restIn = n % InPerLine;
    return n / InPerLine * (Base64LineLength + 2) + (restIn ? (restIn + 2) / 3 * 4 + 2 : 0);
}

void EncodeBase64Lines(const unsigned char* s, std::size_t n, char* o) {
    const std::size_t fullLines = n / InPerLine;
    const std::size_t restIn = n % InPerLine;
    for (std::size_t line = 0; line < fullLines; ++line) {
        for (int i = 0; i < 19; ++i, s += 3) o = EncodeTriple(o, s);
        *o++ = '\r';
        *o++ = '\n';
    }
    if (restIn) {
        std::size_t left = restIn;
        for (; left >= 3; left -= 3, s += 3) o = EncodeTriple(o, s);
        if (left) {
            unsigned char t[3] = {s[0], left > 1 ? s[1] : static_cast<unsigned char>(0), 0};
            o = EncodeTriple(o, t);
            o[-1] = '=';
            if (left == 1) o[-2] = '=';
        }
        *o++ = '\r';
        *o++ = '\n';
    }
}

void AppendBase64Lines(std::string& out, std::string_view bytes) {
    const std::size_t start = out.size();
    out.resize(start + Base64LinesSize(bytes.size()));
    EncodeBase64Lines(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data() + start);
}

std::string Base64Lines(std::string_view bytes) {
    std::string out;
    AppendBase64Lines(out, bytes);
    return out;
}

}  // namespace kelvo::output
