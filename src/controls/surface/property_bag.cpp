#include "property_bag.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "glimmerax.h"
#include "raster.h"
#include "shared/vbstring.h"

namespace kelvo::surface {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A number written as text: decimal (with fraction and exponent) or &H hexadecimal.
std::optional<double> ParseNumber(std::string_view text) {
    std::string_view t = Trim(text);
    if (t.empty()) return std::nullopt;
    if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
        std::string digits(t.substr(2));
        if (digits.size() > 8) return std::nullopt;
        char* end = nullptr;
        unsigned long v = std::strtoul(digits.c_str(), &end, 16);
        if (end == digits.c_str() || *end) return std::nullopt;
        // Up to 4 digits is an Integer, more a Long, as the hexadecimal literals are read.
        if (digits.size() <= 4) return static_cast<double>(static_cast<std::int16_t>(v));
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
    std::string s(t);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> Numeric(const PropertyValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return 0.0;
    if (auto p = std::get_if<std::int32_t>(&v)) return *p;
    if (auto p = std::get_if<std::int16_t>(&v)) return *p;
    if (auto p = std::get_if<float>(&v)) return *p;
    if (auto p = std::get_if<bool>(&v)) return *p ? -1.0 : 0.0;
    if (auto p = std::get_if<std::string>(&v)) {
        std::string l = Lower(Trim(*p));
        if (l == "true") return -1.0;
        if (l == "false") return 0.0;
        return ParseNumber(*p);
    }
    return std::nullopt;
}

std::optional<double> RoundedInRange(const PropertyValue& v, double lo, double hi) {
    auto n = Numeric(v);
    if (!n) return std::nullopt;
    double r = std::nearbyint(*n);  // halves to even
    if (!(r >= lo && r <= hi)) return std::nullopt;
    return r;
}

bool IsNumber(const PropertyValue& v) {
    return std::holds_alternative<std::int32_t>(v) || std::holds_alternative<std::int16_t>(v) ||
           std::holds_alternative<float>(v) || std::holds_alternative<bool>(v);
}

std::string FormatSingle(float f) {
    char buf[32];
    for (int prec = 6; prec <= 9; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    return buf;
}

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[5];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Reads a quoted string at the front of s; s is left after it.
std::optional<std::string> Unquote(std::string_view& s) {
    s = Trim(s);
    if (s.empty() || s[0] != '"') return std::nullopt;
    std::string out;
    std::size_t i = 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') break;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size()) return std::nullopt;
        switch (s[i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                if (i + 2 >= s.size()) return std::nullopt;
                std::string hex(s.substr(i + 1, 2));
                char* end = nullptr;
                long v = std::strtol(hex.c_str(), &end, 16);
                if (*end) return std::nullopt;
                out += static_cast<char>(v);
                i += 2;
                break;
            }
            default:
                out += s[i];
        }
    }
    if (i >= s.size()) return std::nullopt;
    s.remove_prefix(i + 1);
    return out;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    s = Trim(s);
    while (!s.empty()) {
        std::size_t n = 0;
        while (n < s.size() && !IsAsciiSpace(s[n])) ++n;
        out.push_back(s.substr(0, n));
        s = Trim(s.substr(n));
    }
    return out;
}

std::string EncodePicture(const StdPicture& p) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ToImage(p).save(&buffer, "PNG");
    return "png " + std::to_string(p.HotSpotX) + " " + std::to_string(p.HotSpotY) + " " +
           png.toBase64().toStdString();
}

PicturePtr DecodePicture(std::string_view s) {
    auto w = Words(s);
    if (w.size() != 4 || w[0] != "png") return nullptr;
    auto hx = ParseNumber(w[1]), hy = ParseNumber(w[2]);
    if (!hx || !hy || *hx < -1 || *hx > 65535 || *hy < -1 || *hy > 65535) return nullptr;
    QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(std::string(w[3])),
                                            QByteArray::AbortOnBase64DecodingErrors);
    QImage img;
    if (png.isEmpty() || !img.loadFromData(png, "PNG")) return nullptr;
    auto p = FromImage(img);
    p->HotSpotX = static_cast<int>(*hx);
    p->HotSpotY = static_cast<int>(*hy);
    return p;
}

std::optional<PropertyValue> DecodeValue(std::string_view type, std::string_view rest) {
    if (type == "Empty") return PropertyValue{};
    if (type == "Long" || type == "Integer" || type == "Single") {
        auto w = Words(rest);
        if (w.size() != 1) return std::nullopt;
        auto n = ParseNumber(w[0]);
        if (!n) return std::nullopt;
        if (type == "Single") {
            if (std::fabs(*n) > std::numeric_limits<float>::max()) return std::nullopt;
            return PropertyValue{static_cast<float>(*n)};
        }
        if (*n != std::floor(*n)) return std::nullopt;
        if (type == "Long") {
            if (*n < std::numeric_limits<std::int32_t>::min() ||
                *n > std::numeric_limits<std::int32_t>::max())
                return std::nullopt;
            return PropertyValue{static_cast<std::int32_t>(*n)};
        }
        if (*n < -32768 || *n > 32767) return std::nullopt;
        return PropertyValue{static_cast<std::int16_t>(*n)};
    }
    if (type == "Boolean") {
        std::string l = Lower(Trim(rest));
        if (l == "true") return PropertyValue{true};
        if (l == "false") return PropertyValue{false};
        return std::nullopt;
    }
    if (type == "String") {
        auto s = Unquote(rest);
        if (!s || !Trim(rest).empty()) return std::nullopt;
        return PropertyValue{*s};
    }
    if (type == "Font") {
        auto name = Unquote(rest);
        if (!name) return std::nullopt;
        auto w = Words(rest);
        if (w.size() != 6) return std::nullopt;
        double n[6];
        for (int i = 0; i < 6; ++i) {
            auto v = ParseNumber(w[i]);
            if (!v) return std::nullopt;
            n[i] = *v;
        }
        if (std::fabs(n[0]) > std::numeric_limits<float>::max() || n[5] < -32768 || n[5] > 32767)
            return std::nullopt;
        auto f = std::make_shared<StdFont>();
        f->Name = *name;
        f->Size = static_cast<float>(n[0]);
        f->Bold = n[1] != 0;
        f->Italic = n[2] != 0;
        f->Underline = n[3] != 0;
        f->Strikethrough = n[4] != 0;
        f->Charset = static_cast<std::int16_t>(n[5]);
        return PropertyValue{f};
    }
    if (type == "Picture") {
        auto p = DecodePicture(rest);
        if (!p) return std::nullopt;
        return PropertyValue{p};
    }
    return std::nullopt;
}

std::string EncodeValue(const PropertyValue& v) {
    if (auto p = std::get_if<std::int32_t>(&v)) return "Long " + std::to_string(*p);
    if (auto p = std::get_if<std::int16_t>(&v)) return "Integer " + std::to_string(*p);
    if (auto p = std::get_if<float>(&v)) return "Single " + FormatSingle(*p);
    if (auto p = std::get_if<bool>(&v)) return std::string("Boolean ") + (*p ? "True" : "False");
    if (auto p = std::get_if<std::string>(&v)) return "String " + Quote(*p);
    if (auto p = std::get_if<FontPtr>(&v)) {
        const StdFont& f = **p;
        return "Font " + Quote(f.Name) + " " + FormatSingle(f.Size) + " " + (f.Bold ? "1" : "0") + " " +
               (f.Italic ? "1" : "0") + " " + (f.Underline ? "1" : "0") + " " +
               (f.Strikethrough ? "1" : "0") + " " + std::to_string(f.Charset);
    }
    if (auto p = std::get_if<PicturePtr>(&v)) return "Picture " + EncodePicture(**p);
    return "Empty";
}

bool IsNullObject(const PropertyValue& v) {
    if (auto p = std::get_if<FontPtr>(&v)) return !*p;
    if (auto p = std::get_if<PicturePtr>(&v)) return !*p;
    return false;
}

}  // namespace

std::optional<std::int32_t> ToLong(const PropertyValue& v) {
    auto r = RoundedInRange(v, -2147483648.0, 2147483647.0);
    if (!r) return std::nullopt;
    return static_cast<std::int32_t>(*r);
}

std::optional<std::int16_t> ToInteger(const PropertyValue& v) {
    auto r = RoundedInRange(v, -32768.0, 32767.0);
    if (!r) return std::nullopt;
    return static_cast<std::int16_t>(*r);
}

std::optional<float> ToSingle(const PropertyValue& v) {
    auto n = Numeric(v);
    if (!n || std::fabs(*n) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*n);
}

std::optional<bool> ToBoolean(const PropertyValue& v) {
    auto n = Numeric(v);
    if (!n) return std::nullopt;
    return *n != 0;
}

std::optional<std::string> ToString(const PropertyValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return std::string();
    if (auto p = std::get_if<std::string>(&v)) return *p;
    if (auto p = std::get_if<std::int32_t>(&v)) return std::to_string(*p);
    if (auto p = std::get_if<std::int16_t>(&v)) return std::to_string(*p);
    if (auto p = std::get_if<float>(&v)) return FormatSingle(*p);
    if (auto p = std::get_if<bool>(&v)) return std::string(*p ? "True" : "False");
    return std::nullopt;
}

PropertyValue PropertyBag::ReadProperty(std::string_view name, const PropertyValue& defaultValue) const {
    auto it = entries_.find(Lower(name));
    return it == entries_.end() ? defaultValue : it->second;
}

void PropertyBag::WriteProperty(std::string_view name, const PropertyValue& value,
                                const PropertyValue& defaultValue) {
    const std::string key = Lower(name);
    bool same;
    if (std::holds_alternative<std::monostate>(value) || IsNullObject(value)) {
        same = true;  // nothing to store
    } else if (std::holds_alternative<FontPtr>(value) || std::holds_alternative<PicturePtr>(value)) {
        same = false;
    } else if (IsNumber(value) && IsNumber(defaultValue)) {
        same = *Numeric(value) == *Numeric(defaultValue);
    } else if (std::holds_alternative<std::string>(value) &&
               std::holds_alternative<std::string>(defaultValue)) {
        same = std::get<std::string>(value) == std::get<std::string>(defaultValue);
    } else {
        same = false;
    }
    if (same) {
        entries_.erase(key);
    } else {
        entries_[key] = value;
    }
}

bool PropertyBag::Contains(std::string_view name) const { return entries_.count(Lower(name)) != 0; }

std::vector<std::string> PropertyBag::Keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : entries_) out.push_back(k);
    return out;
}

std::string PropertyBag::Save() const {
    std::string out;
    for (const auto& [k, v] : entries_) out += k + " = " + EncodeValue(v) + "\n";
    return out;
}

PropertyBag PropertyBag::Load(std::string_view text) {
    PropertyBag bag;
    while (!text.empty()) {
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = Trim(line.substr(0, eq));
        std::string_view rest = Trim(line.substr(eq + 1));
        if (key.empty() || key.find_first_of(" \t\"") != std::string_view::npos) continue;
        std::size_t sp = rest.find_first_of(" \t");
        std::string_view type = rest.substr(0, sp);
        std::string_view payload = sp == std::string_view::npos ? std::string_view() : rest.substr(sp + 1);
        if (auto v = DecodeValue(type, payload)) bag.entries_[Lower(key)] = *v;
    }
    return bag;
}

void WriteExtent(PropertyBag& bag, float widthTwips, float heightTwips) {
    bag.WriteProperty(kExtentXKey, widthTwips);
    bag.WriteProperty(kExtentYKey, heightTwips);
}

void ReadExtent(const PropertyBag& bag, float& widthTwips, float& heightTwips) {
    auto get = [&](const char* key, float def) {
        auto v = ToSingle(bag.ReadProperty(key));
        return v && std::isfinite(*v) && *v >= 0 && bag.Contains(key) ? *v : def;
    };
    widthTwips = get(kExtentXKey, kDesignWidth);
    heightTwips = get(kExtentYKey, kDesignHeight);
}

}  // namespace kelvo::surface
