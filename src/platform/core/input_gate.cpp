// The gate of the user's input: every event the window system brings passes it on its way into
// the program (the application's event delivery, events.cpp), before any window, menu or control
// sees it.
#include "platform/core/input_gate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "platform/core/platform_p.h"
#include "shared/vb_codes.h"

namespace kelvo::platform {

namespace {

struct HeldEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
};

struct Gate {
    int depth = 0;
    // The modal dialog on screen when the gate closed: one opened later is the work's own.
    QPointer<QWidget> modalAtClose;
    // Presses and keys refused, whose moves and releases go with them.
    Qt::MouseButtons refusedButtons;
    std::vector<int> refusedKeys;
    // Releases of presses made before the gate closed, for when it opens.
    std::vector<HeldEvent> held;
    bool deliveringHeld = false;
    // Keys that change no step (key codes as the forms' key events give them).
    std::vector<int> stepFreeKeys;
};

Gate& G() {
    static Gate gate;
    return gate;
}

bool IsModifier(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return true;
        default:
            return false;
    }
}

// The events the user's input comes in, delivered on the window's thread only.
bool IsInput(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// A key's press, repeat, release or shortcut test, of a key named as changing no step.
bool StepFreeKey(QEvent* e) {
    const QEvent::Type t = e->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::ShortcutOverride) return false;
    const auto* ke = static_cast<QKeyEvent*>(e);
    const int code = VbKeyCode(ke->key(), (ke->modifiers() & Qt::KeypadModifier) != 0);
    const std::vector<int>& keys = G().stepFreeKeys;
    return code != 0 && std::find(keys.begin(), keys.end(), code) != keys.end();
}

bool KeyRefused(int key) {
    const std::vector<int>& keys = G().refusedKeys;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void ForgetRefusedKey(int key) {
    std::vector<int>& keys = G().refusedKeys;
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

// A dialog the work itself opened (a message it asks) takes its answer.
bool ModalOpenedMeanwhile() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != G().modalAtClose;
}

void DeliverHeldInput() {
    Gate& g = G();
    if (g.depth > 0) return;  // closed again before this ran: its end delivers them
    std::vector<HeldEvent> held = std::move(g.held);
    g.held.clear();
    g.deliveringHeld = true;
    for (HeldEvent& h : held)
        if (h.receiver) QCoreApplication::sendEvent(h.receiver, h.event.get());
    g.deliveringHeld = false;
}

void Hold(QObject* receiver, QEvent* e) { G().held.push_back({receiver, std::unique_ptr<QEvent>(e->clone())}); }

// The rest of a gesture whose press the closed gate refused: also once it is open again. A button
// or key found up (its release went elsewhere) or pressed anew ends that gesture.
bool EndOfRefusedGesture(QEvent* e) {
    Gate& g = G();
    if (!e->spontaneous()) return false;
    switch (e->type()) {
        case QEvent::MouseMove:
            g.refusedButtons &= static_cast<QMouseEvent*>(e)->buttons();
            return g.refusedButtons != Qt::NoButton;
        case QEvent::MouseButtonPress:
            g.refusedButtons &= ~static_cast<QMouseEvent*>(e)->button();
            return false;
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
            if (!(g.refusedButtons & b)) return false;
            g.refusedButtons &= ~b;
            return true;
        }
        case QEvent::KeyPress: {
            const auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->isAutoRepeat()) return KeyRefused(ke->key());  // the key held since
            ForgetRefusedKey(ke->key());
            return false;
        }
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (!KeyRefused(key)) return false;
            ForgetRefusedKey(key);
            return true;
        }
        default:
            return false;
    }
}

bool RefuseWhileClosed(QObject* receiver, QEvent* e) {
    Gate& g = G();
    if (StepFreeKey(e)) return false;  // works at any time
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!e->spontaneous()) return false;
            // A double-click comes after the press of its second click, which beeped.
            if (e->type() == QEvent::MouseButtonPress) Beep();
            g.refusedButtons |= static_cast<QMouseEvent*>(e)->button();
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (!e->spontaneous()) return false;
            if (!(g.refusedButtons & static_cast<QMouseEvent*>(e)->button())) Hold(receiver, e);
            EndOfRefusedGesture(e);
            return true;
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return e->spontaneous();
        case QEvent::KeyPress: {
            if (!e->spontaneous()) return false;
            const auto* ke = static_cast<QKeyEvent*>(e);
            if (!ke->isAutoRepeat() && !IsModifier(ke->key())) Beep();
            if (!KeyRefused(ke->key())) g.refusedKeys.push_back(ke->key());
            return true;
        }
        case QEvent::KeyRelease:
            if (!e->spontaneous()) return false;
            if (!KeyRefused(static_cast<QKeyEvent*>(e)->key())) Hold(receiver, e);
            EndOfRefusedGesture(e);
            return true;
        case QEvent::ShortcutOverride:
            // Taken by the focus, so no shortcut (a menu's access key) is tried: the key press
            // that follows is refused.
            e->accept();
            return true;
        case QEvent::InputMethod:
            // Text an input method composed comes from the system, never from our code.
            if (!static_cast<QInputMethodEvent*>(e)->commitString().isEmpty()) Beep();
            return true;
        case QEvent::Close:
            if (!e->spontaneous()) return false;
            Beep();
            e->ignore();
            return true;
        default:
            return false;
    }
}

}  // namespace

RefuseUserInput::RefuseUserInput() {
    Gate& g = G();
    if (g.depth++ == 0 && QCoreApplication::instance()) g.modalAtClose = QApplication::activeModalWidget();
}

RefuseUserInput::~RefuseUserInput() {
    Gate& g = G();
    if (--g.depth > 0) return;
    g.modalAtClose = nullptr;
    if (!g.held.empty()) PostToApplicationThread(DeliverHeldInput);
}

void LetStepFreeKeyPass(int keyCode) {
    std::vector<int>& keys = G().stepFreeKeys;
    if (std::find(keys.begin(), keys.end(), keyCode) == keys.end()) keys.push_back(keyCode);
}

bool RefusedAsUserInput(QObject* receiver, QEvent* e) {
    if (!IsInput(e->type())) return false;
    Gate& g = G();
    if (g.deliveringHeld) return false;
    if (g.depth == 0) {
        if (!g.refusedButtons && g.refusedKeys.empty()) return false;
        return EndOfRefusedGesture(e);
    }
    if (!receiver->isWidgetType() && !receiver->isWindowType()) return false;
    if (ModalOpenedMeanwhile()) return false;
    return RefuseWhileClosed(receiver, e);
}

}  // namespace kelvo::platform
