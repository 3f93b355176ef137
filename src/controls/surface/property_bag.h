#pragma once
// A property bag: named values of self-describing types, keys matched without regard to case. Writing
// with a default stores a value only when it differs from the default; reading with a default gives the
// default for an absent key. Saved as text, one entry per line, so that a host can keep it in a file.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "glimmerax_api.h"
#include "std_objects.h"

namespace kelvo::surface {

// Empty, Long, Integer, Single, Boolean, String, Font object, Picture object.
using PropertyValue =
    std::variant<std::monostate, std::int32_t, std::int16_t, float, bool, std::string, FontPtr, PicturePtr>;

// Conversions as the reader applies them; nullopt when the value does not convert (text that is no
// number, a number out of range, an object where a value is wanted).
GLIMMERAX_API std::optional<std::int32_t> ToLong(const PropertyValue& v);
GLIMMERAX_API std::optional<std::int16_t> ToInteger(const PropertyValue& v);
GLIMMERAX_API std::optional<float> ToSingle(const PropertyValue& v);
GLIMMERAX_API std::optional<bool> ToBoolean(const PropertyValue& v);
GLIMMERAX_API std::optional<std::string> ToString(const PropertyValue& v);

class GLIMMERAX_API PropertyBag {
public:
    PropertyValue ReadProperty(std::string_view name, const PropertyValue& defaultValue = {}) const;
    // Stores the value with its own type, or removes the key when the value equals the default
    // (numbers compared as numbers, Boolean True as -1; objects are stored whenever there is one).
    void WriteProperty(std::string_view name, const PropertyValue& value,
                       const PropertyValue& defaultValue = {});

    bool Contains(std::string_view name) const;
    std::size_t size() const { return entries_.size(); }
    // Keys in lower case, in sorted order.
    std::vector<std::string> Keys() const;

    // Text form: "key = Type value" per line. Lines that cannot be read are left out.
    std::string Save() const;
    static PropertyBag Load(std::string_view text);

private:
    std::map<std::string, PropertyValue> entries_;  // key in lower case
};

// The host's own keys for an instance's extent, in twips.
inline constexpr const char* kExtentXKey = "_extentx";
inline constexpr const char* kExtentYKey = "_extenty";
GLIMMERAX_API void WriteExtent(PropertyBag& bag, float widthTwips, float heightTwips);
// The stored extent, or the control's design size for missing or unreadable keys.
GLIMMERAX_API void ReadExtent(const PropertyBag& bag, float& widthTwips, float& heightTwips);

}  // namespace kelvo::surface
