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

// Where the authority begins after a scheme of two or more characters, its ':' and one or more
// slashes; nullopt when the address has no such scheme.
std::optional<std::size_t> AuthorityAfterScheme(std::string_view address, std::size_t from) {
    std::size_t i = from;
    while (i < address.size() && SchemeCharacter(address[i], i == from)) ++i;
    if (i < from + 2 || i >= address.size() || address[i] != ':') return std::nullopt;
    std::size_t j = i + 1;
    while (j < address.size() && (address[j] == '/' || address[j] == '\\')) ++j;
    if (j == i + 1) return std::nullopt;
    return j;
}

// Where the authority of an address begins: after its scheme and slashes, or after the two
// slashes a network-path reference ("//host/a.gif") begins with; nullopt for a name or path.
std::optional<std::size_t> AddressAuthority(std::string_view address, std::size_t lead) {
    if (const auto start = AuthorityAfterScheme(address, lead)) return start;
    if (address.substr(lead).starts_with("//")) return lead + 2;
    return std::nullopt;
}

// Where the authority ends: at the first '/', '?' or '#' from its start.
std::size_t AuthorityEnd(std::string_view address, std::size_t start) {
    return std::min(address.find_first_of("/?#", start), address.size());
}

bool HoldsNul(const std::optional<std::string>& text) { return text && text->find('\0') != std::string::npos; }

}  // namespace

bool AddressLogin::Sendable() const { return !HoldsNul(user) && !HoldsNul(password); }

AddressLogin SplitAddressLogin(std::string_view address) {
    const std::size_t lead = LeadEnd(address);
    const std::size_t start = AddressAuthority(address, lead).value_or(lead);
    const std::size_t end = AuthorityEnd(address, start);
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

std::string ShownName(std::string_view name) {
    if (AddressAuthority(name, LeadEnd(name))) return AddressWithoutCredentials(name);
    return std::string(name);
}

std::string RootFileName(std::string_view address) {
    const std::size_t lead = LeadEnd(address);
    const auto start = AddressAuthority(address, lead);
    if (!start || AuthorityEnd(address, *start) != address.size()) return {};
    const std::string_view authority = address.substr(*start);
    const std::size_t at = authority.rfind('@');
    std::string name(at == std::string_view::npos ? authority : authority.substr(at + 1));
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-';
        if (!plain) c = '_';
    }
    return name;
}

AddressFolderAndName SplitFolderAndName(std::string_view address, bool backslashToo) {
    const std::string_view separators = backslashToo ? "/\\" : "/";
    const auto authority = AddressAuthority(address, LeadEnd(address));
    const std::size_t cut = address.find_last_of(separators);
    if (authority && (cut == std::string_view::npos || cut < AuthorityEnd(address, *authority)))
        return {std::string(address), ""};
    if (cut == std::string_view::npos) return {"", std::string(address)};
    return {std::string(address.substr(0, cut)), std::string(address.substr(cut + 1))};
}

std::string AddressFileName(std::string_view address, bool backslashToo) {
    std::string name = SplitFolderAndName(address, backslashToo).name;
    return name.empty() ? RootFileName(address) : name;
}

}  // namespace kelvo
