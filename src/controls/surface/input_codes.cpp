#include "input_codes.h"

#include "shared/vb_codes.h"

namespace kelvo::surface {

std::int16_t ButtonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

std::int16_t ButtonBits(Qt::MouseButtons b) {
    std::int16_t r = 0;
    if (b & Qt::LeftButton) r |= 1;
    if (b & Qt::RightButton) r |= 2;
    if (b & Qt::MiddleButton) r |= 4;
    return r;
}

std::int16_t ShiftBits(Qt::KeyboardModifiers m) {
    std::int16_t r = 0;
    if (m & Qt::ShiftModifier) r |= 1;
    if (m & Qt::ControlModifier) r |= 2;
    if (m & Qt::AltModifier) r |= 4;
    return r;
}

std::int16_t KeyCodeOf(const QKeyEvent* e) {
    return static_cast<std::int16_t>(VbKeyCode(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0));
}

std::int16_t KeyAsciiOf(const QKeyEvent* e) {
    // The Delete key arrives with DEL as its text, yet it types no character.
    if (e->key() == Qt::Key_Delete) return 0;
    const QString t = e->text();
    if (!t.isEmpty()) {
        char16_t c = t.at(0).unicode();
        return c <= 0xFF ? static_cast<std::int16_t>(c) : 0;
    }
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return static_cast<std::int16_t>(e->key() - Qt::Key_A + 1);
    return 0;
}

}  // namespace kelvo::surface
