#pragma once
// Base64 for the archive's picture parts: 76 characters a line, every line ending CR LF.

#include <string>
#include <string_view>

namespace kelvo::output {

inline constexpr std::size_t Base64LineLength = 76;

// Appends the encoded text of `bytes` to `out`. Empty input appends nothing.
void AppendBase64Lines(std::string& out, std::string_view bytes);
std::string Base64Lines(std::string_view bytes);

}  // namespace kelvo::output
