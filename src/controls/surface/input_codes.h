#pragma once
// Qt's mouse buttons, modifiers and keys as the surface's events carry them.

#include <QKeyEvent>

#include <cstdint>

namespace kelvo::surface {

// The Button of MouseDown and MouseUp: 1 left, 2 right, 4 middle; 0 for another button.
std::int16_t ButtonCode(Qt::MouseButton b);
// The buttons held, as bits of the same values (MouseMove, OLEDragOver).
std::int16_t ButtonBits(Qt::MouseButtons b);
// The Shift argument: 1 Shift, 2 Ctrl, 4 Alt.
std::int16_t ShiftBits(Qt::KeyboardModifiers m);
// The KeyCode of KeyDown and KeyUp (shared/vb_codes.h).
std::int16_t KeyCodeOf(const QKeyEvent* e);
// The character a key press types, 0 when it types none (or none in the one-byte range).
std::int16_t KeyAsciiOf(const QKeyEvent* e);

}  // namespace kelvo::surface
