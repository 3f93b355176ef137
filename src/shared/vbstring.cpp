#include "shared/vbstring.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

namespace kelvo {

// ---- strings --------------------------------------------------------------------------------

std::string Mid(std::string_view s, long long start, long long length) {
    if (start < 1 || static_cast<unsigned long long>(start) > s.size()) return {};
    size_t from = static_cast<size_t>(start - 1);
    if (length < 0) return std::string(s.substr(from));
    return std::string(s.substr(from, static_cast<size_t>(length)));
}

std::string Left(std::string_view s, long long length) {
    if (length <= 0) return {};
    return std::string(s.substr(0, static_cast<size_t>(length)));
}

std::string Right(std::string_view s, long long length) {
    if (length <= 0) return {};
    if (static_cast<unsigned long long>(length) >= s.size()) return std::string(s);
    return std::string(s.substr(s.size() - static_cast<size_t>(length)));
}

long long InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

long long InStr(long long start, std::string_view s, std::string_view find) {
    if (start < 1 || s.empty()) return 0;
    if (static_cast<unsigned long long>(start) > s.size()) return 0;
    if (find.empty()) return start;
    size_t p = s.find(find, static_cast<size_t>(start - 1));
    return p == std::string_view::npos ? 0 : static_cast<long long>(p) + 1;
}

long long InStrRev(std::string_view s, std::string_view find, long long start) {
    long long len = static_cast<long long>(s.size());
    if (start == -1) start = len;
    if (start < 1 || s.empty() || start > len) return 0;
    if (find.empty()) return start;
    if (static_cast<long long>(find.size()) > start) return 0;
    size_t last = static_cast<size_t>(start) - find.size();
    size_t p = s.rfind(find, last);
    return p == std::string_view::npos ? 0 : static_cast<long long>(p) + 1;
}

std::string LTrim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return std::string(s.substr(0, e));
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string LCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LowerAscii(c);
    return r;
}

std::string UCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = UpperAscii(c);
    return r;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with) {
    if (find.empty()) return std::string(s);
    std::string r;
    size_t pos = 0;
    while (true) {
        size_t p = s.find(find, pos);
        if (p == std::string_view::npos) break;
        r.append(s.substr(pos, p - pos));
        r.append(with);
        pos = p + find.size();
    }
    r.append(s.substr(pos));
    return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// ---- numbers --------------------------------------------------------------------------------

double Val(std::string_view in) {
    std::string s;
    s.reserve(in.size());
    for (char c : in)
        if (c != ' ' && c != '\t' && c != '\n') s += c;
    size_t i = 0;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        bool hex = s[1] == 'H' || s[1] == 'h';
        int base = hex ? 16 : 8;
        unsigned long long v = 0;
        int digits = 0;
        for (i = 2; i < s.size(); ++i) {
            char c = LowerAscii(s[i]);
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            if (d < 0 || d >= base) break;
            if (v < (1ULL << 40)) v = v * base + d;
            ++digits;
        }
        // Short literals are Integers, longer ones Longs: the top bit is the sign.
        if (v <= 0xFFFF && ((hex && digits <= 4) || (!hex && digits <= 6)))
            return v > 0x7FFF ? static_cast<double>(v) - 65536.0 : static_cast<double>(v);
        if (v <= 0xFFFFFFFFULL)
            return v > 0x7FFFFFFF ? static_cast<double>(v) - 4294967296.0 : static_cast<double>(v);
        return static_cast<double>(v);
    }
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
    bool any = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        num += s[i++];
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            num += s[i++];
            any = true;
        }
    }
    if (!any) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string ex = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
        size_t k = j;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ex += s[k++];
        if (k > j) num += ex;
    }
    double v = std::strtod(num.c_str(), nullptr);
    return std::isfinite(v) ? v : 0;
}

double RoundHalfEven(double v) {
    // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    int mode = std::fegetround();
    if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(v);
    if (mode != FE_TONEAREST) std::fesetround(mode);
    return r;
}

std::optional<int16_t> TryCInt(double v) {
    if (std::isnan(v)) return std::nullopt;
    double r = RoundHalfEven(v);
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<int32_t> TryCLng(double v) {
    if (std::isnan(v)) return std::nullopt;
    double r = RoundHalfEven(v);
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(r);
}

int16_t CInt(double v) {
    if (auto r = TryCInt(v)) return *r;
    if (std::isnan(v)) return 0;
    return v < 0 ? INT16_MIN : INT16_MAX;
}

int32_t CLng(double v) {
    if (auto r = TryCLng(v)) return *r;
    if (std::isnan(v)) return 0;
    return v < 0 ? INT32_MIN : INT32_MAX;
}

double Fix(double v) { return std::trunc(v); }
double Int(double v) { return std::floor(v); }

std::optional<long long> TryIntDiv(double a, double b) {
    double ra = RoundHalfEven(a), rb = RoundHalfEven(b);
    if (rb == 0 || !std::isfinite(ra) || !std::isfinite(rb)) return std::nullopt;
    if (std::fabs(ra) > 9.2e18 || std::fabs(rb) > 9.2e18) return std::nullopt;
    return static_cast<long long>(ra) / static_cast<long long>(rb);
}

long long IntDiv(double a, double b) { return TryIntDiv(a, b).value_or(0); }

std::string Hex(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<uint32_t>(v));
    return buf;
}

namespace {
std::string FormatSignificant(double v, int digits) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
    if (v == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, v);
    return buf;
}

std::string DropLeadingZero(std::string t) {
    if (t.rfind("0.", 0) == 0) return t.substr(1);
    if (t.rfind("-0.", 0) == 0) return "-" + t.substr(2);
    return t;
}

std::string WithSignPlace(std::string t) { return t[0] == '-' ? t : " " + t; }
}  // namespace

std::string CStr(double v) { return FormatSignificant(v, 15); }
std::string CStr(float v) { return FormatSignificant(static_cast<double>(v), 7); }
std::string CStr(long long v) { return std::to_string(v); }
std::string Str(double v) { return WithSignPlace(DropLeadingZero(CStr(v))); }
std::string Str(float v) { return WithSignPlace(DropLeadingZero(CStr(v))); }
std::string Str(long long v) { return WithSignPlace(std::to_string(v)); }

}  // namespace kelvo
