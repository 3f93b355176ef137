#pragma once
// Base64 for the archive's picture parts: 76 characters a line, every line ending CR LF.

#include <string>
#include <string_view>

namespace kelvo::output {

inline constexpr std::size_t Base64LineLength = 76;

// Size of the encoded text of n bytes, line ends included.
std::size_t Base64LinesSize(std::size_t n);
// Writes the encoded text of n bytes at `out`, which has room for Base64LinesSize(n) bytes.
void EncodeBase64Lines(const unsigned char* in, std::size_t n, char* out);

// Appends the encoded text of `bytes` to `out`. Empty input appends nothing.
void AppendBase64Lines(std::string& out, std::string_view bytes);
std::string Base64Lines(std::string_view bytes);

}  // namespace kelvo::output
