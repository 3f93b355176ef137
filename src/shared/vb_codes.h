#pragma once
// Key codes and system colours as the VB model numbers them, one table for the platform and the
// control libraries alike. No toolkit here: keys arrive numbered as Qt numbers them (Qt::Key, fixed
// values), so both Qt sides hand a key event's key over as it is.

#include <cstdint>
#include <iterator>

namespace kelvo {

// Qt's numbers for the keys that type no character (Qt::Key_Escape ...); a key that types one is
// numbered by that character, a letter by its capital. The platform checks each against Qt.
namespace qtkey {
inline constexpr int Escape = 0x01000000, Tab = 0x01000001, Backtab = 0x01000002, Backspace = 0x01000003,
                     Return = 0x01000004, Enter = 0x01000005, Insert = 0x01000006, Delete = 0x01000007,
                     Pause = 0x01000008, Print = 0x01000009, Clear = 0x0100000B, Home = 0x01000010,
                     End = 0x01000011, Left = 0x01000012, Up = 0x01000013, Right = 0x01000014,
                     Down = 0x01000015, PageUp = 0x01000016, PageDown = 0x01000017, Shift = 0x01000020,
                     Control = 0x01000021, Alt = 0x01000023, CapsLock = 0x01000024, NumLock = 0x01000025,
                     ScrollLock = 0x01000026, F1 = 0x01000030, F24 = 0x01000047, Menu = 0x01000055,
                     Help = 0x01000058;
}  // namespace qtkey

namespace vbcodes_detail {
struct KeyCodePair {
    int key;
    int code;
};
// The keys that type no character.
inline constexpr KeyCodePair kKeyCodes[] = {
    {qtkey::Backspace, 8}, {qtkey::Tab, 9},       {qtkey::Backtab, 9},      {qtkey::Clear, 12},
    {qtkey::Return, 13},   {qtkey::Enter, 13},    {qtkey::Shift, 16},       {qtkey::Control, 17},
    {qtkey::Alt, 18},      {qtkey::Pause, 19},    {qtkey::CapsLock, 20},    {qtkey::Escape, 27},
    {qtkey::PageUp, 33},   {qtkey::PageDown, 34}, {qtkey::End, 35},         {qtkey::Home, 36},
    {qtkey::Left, 37},     {qtkey::Up, 38},       {qtkey::Right, 39},       {qtkey::Down, 40},
    {qtkey::Print, 44},    {qtkey::Insert, 45},   {qtkey::Delete, 46},      {qtkey::Help, 47},
    {qtkey::Menu, 93},     {qtkey::NumLock, 144}, {qtkey::ScrollLock, 145},
};
// The keys that type a character, by that character. The code is the physical key's: a character
// typed with Shift ("!", ":") names the key it lies on (a US keyboard's).
inline constexpr KeyCodePair kCharacterCodes[] = {
    {' ', 32},  {')', 48},  {'!', 49},  {'@', 50},   {'#', 51},  {'$', 52},  {'%', 53},
    {'^', 54},  {'&', 55},  {'*', 56},  {'(', 57},   {';', 186}, {':', 186}, {'=', 187},
    {'+', 187}, {',', 188}, {'<', 188}, {'-', 189},  {'_', 189}, {'.', 190}, {'>', 190},
    {'/', 191}, {'?', 191}, {'`', 192}, {'~', 192},  {'[', 219}, {'{', 219}, {'\\', 220},
    {'|', 220}, {']', 221}, {'}', 221}, {'\'', 222}, {'"', 222},
};
// The keypad's operators have codes of their own.
inline constexpr KeyCodePair kKeypadCodes[] = {{'*', 106}, {'+', 107}, {'-', 109}, {'.', 110}, {'/', 111}};

constexpr std::uint32_t Bgr(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | g << 8 | b << 16;
}

// The system colours &H80000000 (scroll bar) to &H80000018 (tooltip background) in their classic
// defaults, as &H00BBGGRR, so that drawing does not depend on the desktop.
inline constexpr std::uint32_t kSystemColors[] = {
    Bgr(200, 200, 200), Bgr(0, 0, 0),       Bgr(153, 180, 209), Bgr(191, 205, 219), Bgr(240, 240, 240),
    Bgr(255, 255, 255), Bgr(100, 100, 100), Bgr(0, 0, 0),       Bgr(0, 0, 0),       Bgr(0, 0, 0),
    Bgr(180, 180, 180), Bgr(244, 247, 252), Bgr(171, 171, 171), Bgr(51, 153, 255),  Bgr(255, 255, 255),
    Bgr(240, 240, 240), Bgr(160, 160, 160), Bgr(109, 109, 109), Bgr(0, 0, 0),       Bgr(67, 78, 84),
    Bgr(255, 255, 255), Bgr(105, 105, 105), Bgr(227, 227, 227), Bgr(0, 0, 0),       Bgr(255, 255, 225)};
}  // namespace vbcodes_detail

// The KeyCode of KeyDown and KeyUp for a key as Qt numbers it; keypad: the key lies on the keypad
// (its digits are 96..105 there). 0 for a key without a code.
constexpr int VbKeyCode(int key, bool keypad) {
    if (key >= '0' && key <= '9') return keypad ? 96 + (key - '0') : key;
    if (key >= 'A' && key <= 'Z') return key;
    if (key >= qtkey::F1 && key <= qtkey::F24) return 112 + (key - qtkey::F1);
    if (keypad)
        for (const auto& k : vbcodes_detail::kKeypadCodes)
            if (k.key == key) return k.code;
    for (const auto& k : vbcodes_detail::kKeyCodes)
        if (k.key == key) return k.code;
    for (const auto& k : vbcodes_detail::kCharacterCodes)
        if (k.key == key) return k.code;
    return 0;
}

// A colour with the system flag (top byte &H80) names a system colour by the three bytes below it;
// a known one has a default, &H80000000 to &H80000018.
constexpr bool IsSystemColor(std::uint32_t c) { return (c >> 24) == 0x80; }
constexpr bool IsKnownSystemColor(std::uint32_t c) {
    return IsSystemColor(c) && (c & 0xFFFFFFu) < std::size(vbcodes_detail::kSystemColors);
}

// A colour as drawn, &H00BBGGRR: a system colour gives its default (black for an index the table
// lacks); any other value its low three bytes, a palette flag dropped.
constexpr std::uint32_t ResolveOleColor(std::uint32_t c) {
    if (IsSystemColor(c)) return IsKnownSystemColor(c) ? vbcodes_detail::kSystemColors[c & 0xFFFFFFu] : 0;
    return c & 0xFFFFFFu;
}

}  // namespace kelvo
