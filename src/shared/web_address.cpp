#include "shared/web_address.h"

#include <algorithm>

#include "shared/picture_url.h"

namespace kelvo {

namespace {

bool SchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Where the address proper begins: past the blanks, tabs and quotes before it.
std::size_t LeadEnd(std::string_view address) {
    return std::min(address.find_first_not_of(" \t'\""), address.size());
}

// Where the authority begins: after a scheme, its ':' and one or more slashes; else at `from`.
std::size_t AuthorityStart(std::string_view address, std::size_t from) {
    std::size_t i = from;
    while (i < address.size() && SchemeCharacter(address[i], i == from)) ++i;
    if (i == from || i >= address.size() || address[i] != ':') return from;
    std::size_t j = i + 1;
    while (j < address.size() && (address[j] == '/' || address[j] == '\\')) ++j;
    return j > i + 1 ? j : from;
}

}  // namespace

AddressLogin SplitAddressLogin(std::string_view address) {
    const std::size_t start = AuthorityStart(address, LeadEnd(address));
    const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
    const std::size_t at = address.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos) return {std::string(address), std::nullopt, std::nullopt};
    AddressLogin login;
    login.address = std::string(address.substr(0, start)) + std::string(address.substr(start + at + 1));
    const std::string_view info = address.substr(start, at);
    const std::size_t colon = info.find(':');
    login.user = UrlDecodePath(info.substr(0, colon));
    if (colon != std::string_view::npos) login.password = UrlDecodePath(info.substr(colon + 1));
    return login;
}

std::string AddressWithoutCredentials(std::string_view address) { return SplitAddressLogin(address).address; }

}  // namespace kelvo
