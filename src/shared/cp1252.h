#pragma once
// Windows-1252 <-> UTF-8. The program's files are Windows-1252 bytes; text boxes speak Unicode.

#include <string>
#include <string_view>

namespace kelvo {

// Every byte maps to one character; the five bytes Windows-1252 leaves undefined (81, 8D, 8F,
// 90, 9D) map to the C1 controls of the same number, so every byte string round-trips.
std::string Cp1252ToUtf8(std::string_view bytes);
// Characters without a Windows-1252 byte, and malformed UTF-8, become `replacement`.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');

// One code point <-> one Windows-1252 byte; -1 when the code point has no byte.
char32_t Cp1252ToCodePoint(unsigned char byte);
int CodePointToCp1252(char32_t cp);

// The character at `i` of a text kept as UTF-8 where a byte that begins no well-formed UTF-8
// sequence (overlong forms and surrogates included) stands for its Windows-1252 character, as
// in a file written before it held UTF-8. `i` moves past the character.
char32_t NextCharacter(std::string_view text, std::size_t& i);
// Such a text as well-formed UTF-8.
std::string ToWellFormedUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace kelvo
