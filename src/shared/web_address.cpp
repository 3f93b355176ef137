#include "shared/web_address.h"

#include <algorithm>

namespace kelvo {

namespace {

bool SchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Where the authority begins: after a scheme, its ':' and one or more slashes; else 0.
std::size_t AuthorityStart(std::string_view address) {
    std::size_t i = 0;
    while (i < address.size() && SchemeCharacter(address[i], i == 0)) ++i;
    if (i == 0 || i >= address.size() || address[i] != ':') return 0;
    std::size_t j = i + 1;
    while (j < address.size() && (address[j] == '/' || address[j] == '\\')) ++j;
    return j > i + 1 ? j : 0;
}

}  // namespace

std::string AddressWithoutCredentials(std::string_view address) {
    const std::size_t start = AuthorityStart(address);
    const std::size_t end = std::min(address.find_first_of("/\\?#", start), address.size());
    const std::size_t at = address.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos) return std::string(address);
    return std::string(address.substr(0, start)) + std::string(address.substr(start + at + 1));
}

}  // namespace kelvo
