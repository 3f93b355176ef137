// The translation of the window system's events into the controls' events: mouse, keys, focus
// and the automatic drag.
#include "platform/core/control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include "platform/core/control_p.h"
#include "platform/core/events.h"
#include "platform/core/form.h"
#include "platform/core/platform_p.h"

namespace kelvo::platform {

namespace {
// The automatic drag in progress.
struct DragState {
    QPointer<QWidget> sourceWidget;
    Control* source = nullptr;
    QPointer<QWidget> overWidget;
    Control* over = nullptr;
    // The outline that follows the pointer while the control itself stays put.
    QPointer<QRubberBand> outline;
    QPoint pressGlobal;
    QRect startRect;  // the source in its window's coordinates
};
DragState g_drag;

void EndDrag() {
    if (g_drag.sourceWidget) g_drag.sourceWidget->releaseMouse();
    delete g_drag.outline.data();
    g_drag = DragState{};
}

Control* ControlAt(QPoint globalPos, QWidget* anyInWindow) {
    QWidget* top = anyInWindow ? anyInWindow->window() : nullptr;
    if (!top) return nullptr;
    QWidget* w = top->childAt(top->mapFromGlobal(globalPos));
    if (!w) w = top;
    // Widgets that do not take the mouse (shapes) pass it on to what lies under them.
    while (w && w->testAttribute(Qt::WA_TransparentForMouseEvents)) w = w->parentWidget();
    return w ? Control::FromWidget(w) : nullptr;
}

}  // namespace

// Twips relative to the control's client area (inside a picture box's border, below a form's
// menu bar), as the mouse events give them.
QPointF ControlEvents::LocalTwips(Control* c, QPoint globalPos) {
    QWidget* w = c->clientWidget();
    QPoint p = w ? w->mapFromGlobal(globalPos) : globalPos;
    if (w == c->widget()) p -= QPoint(c->clientOffsetPx(), c->clientOffsetPx());
    return QPointF(double(p.x()) * TwipsPerPixel, double(p.y()) * TwipsPerPixel);
}

ControlEvents::ControlEvents(Control* c) : c_(c) {}

void ControlEvents::watch(QWidget* w) {
    if (!root_) root_ = w;
    w->installEventFilter(this);
    w->setMouseTracking(true);  // MouseMove without a button held too
    // Scroll areas (text boxes, lists) take the mouse in their viewport.
    for (QObject* o : w->children()) {
        QWidget* ch = qobject_cast<QWidget*>(o);
        if (ch && ch->objectName() == QLatin1String("qt_scrollarea_viewport")) {
            ch->installEventFilter(this);
            ch->setMouseTracking(true);
        }
    }
}

bool ControlEvents::controlAlive() const {
    return root_ && root_->property(kControlProperty).value<void*>() == static_cast<void*>(c_);
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* e) {
    if (!controlAlive() || !c_->adaptInput_) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return mouse(static_cast<QWidget*>(watched), e);
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return dispatchKey(c_, watched, e);
        case QEvent::FocusIn:
            if (Form* f = c_->ParentForm()) f->activeControl_ = c_;
            if (c_->GotFocus) c_->GotFocus();
            return false;
        case QEvent::FocusOut:
            if (c_->LostFocus) c_->LostFocus();
            return false;
        default:
            return false;
    }
}

bool ControlEvents::mouse(QWidget*, QEvent* e) {
    auto* me = static_cast<QMouseEvent*>(e);
    Control* c = c_;
    const QPoint gp = me->globalPosition().toPoint();
    const int shift = VbShift(me->modifiers());

    const QPointF tw = LocalTwips(c, gp);
    const float X = float(tw.x()), Y = float(tw.y());

    // An automatic drag in progress runs on the source's events.
    if (g_drag.source == c && g_drag.sourceWidget) {
        Control* target = ControlAt(gp, g_drag.sourceWidget);
        if (e->type() == QEvent::MouseMove) {
            if (g_drag.outline)
                g_drag.outline->setGeometry(g_drag.startRect.translated(gp - g_drag.pressGlobal));
            if (target != g_drag.over) {
                if (g_drag.over && g_drag.overWidget && g_drag.over->DragOver) {
                    QPointF p = LocalTwips(g_drag.over, gp);
                    g_drag.over->DragOver(*c, float(p.x()), float(p.y()), vbLeave);
                }
                g_drag.over = target;
                g_drag.overWidget = target ? target->widget() : nullptr;
                if (target && target->DragOver) {
                    QPointF p = LocalTwips(target, gp);
                    target->DragOver(*c, float(p.x()), float(p.y()), vbEnter);
                }
            } else if (target && target->DragOver) {
                QPointF p = LocalTwips(target, gp);
                target->DragOver(*c, float(p.x()), float(p.y()), vbOver);
            }
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            EndDrag();
            if (target && target->DragDrop) {
                QPointF p = LocalTwips(target, gp);
                target->DragDrop(*c, float(p.x()), float(p.y()));
            }
            return true;
        }
        return true;
    }

    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            if (c->DragMode() == vbAutomatic && me->button() == Qt::LeftButton) {
                // The drag starts at once: the control under the pointer (the source) gets the
                // first DragOver where the button went down.
                g_drag = DragState{};
                g_drag.source = c;
                g_drag.sourceWidget = c->widget();
                g_drag.over = c;
                g_drag.overWidget = c->widget();
                if (QWidget* sw = c->widget()) {
                    sw->grabMouse();
                    QWidget* win = sw->window();
                    g_drag.pressGlobal = gp;
                    g_drag.startRect = QRect(sw->mapTo(win, QPoint(0, 0)), sw->size());
                    auto* band = new QRubberBand(QRubberBand::Rectangle, win);
                    band->setAttribute(Qt::WA_TransparentForMouseEvents);
                    band->setGeometry(g_drag.startRect);
                    band->show();
                    g_drag.outline = band;
                }
                if (c->DragOver) c->DragOver(*c, X, Y, vbEnter);
                return true;
            }
            pressed_ = true;
            afterDouble_ = false;
            if (c->MouseDown) c->MouseDown(VbButton(me->button()), shift, X, Y);
            return c->customMouse_;  // not on to the container as well
        }
        case QEvent::MouseButtonDblClick: {
            if (!c->customMouse_) {
                if (c->DblClick) c->DblClick();
                return false;
            }
            // Down, Up, (Click,) DblClick, Up: the second press raises no Down.
            afterDouble_ = true;
            if (c->DblClick) c->DblClick();
            return true;
        }
        case QEvent::MouseMove:
            if (c->MouseMove) c->MouseMove(VbButtons(me->buttons()), shift, X, Y);
            return c->customMouse_;
        case QEvent::MouseButtonRelease: {
            bool click = pressed_ && !afterDouble_ && c->customMouse_ && me->button() == Qt::LeftButton;
            pressed_ = false;
            afterDouble_ = false;
            if (c->MouseUp) c->MouseUp(VbButton(me->button()), shift, X, Y);
            if (click && c->Click && !Released(c)) {
                QWidget* w = c->widget();
                if (w && w->rect().contains(w->mapFromGlobal(gp))) c->Click();
            }
            return c->customMouse_;
        }
        default:
            return false;
    }
}

namespace {
// The last key event raised and the control that raised it: an event a child widget ignored
// travels on to its parents, and must not raise the events a second time there. Only within one
// delivery: a later event may reuse the address of an earlier one.
const QEvent* g_lastKeyEvent = nullptr;
QPointer<QWidget> g_lastKeyWidget;
}  // namespace

KeyDeliveryScope::KeyDeliveryScope() : outerEvent_(g_lastKeyEvent), outerWidget_(g_lastKeyWidget) {
    g_lastKeyEvent = nullptr;
    g_lastKeyWidget = nullptr;
}

KeyDeliveryScope::~KeyDeliveryScope() {
    g_lastKeyEvent = outerEvent_;
    g_lastKeyWidget = outerWidget_;
}

bool ControlEvents::dispatchKey(Control* c, QObject*, QEvent* e) {
    auto* ke = static_cast<QKeyEvent*>(e);
    if (e == g_lastKeyEvent && g_lastKeyWidget && c->widget() && c->widget() != g_lastKeyWidget &&
        c->widget()->isAncestorOf(g_lastKeyWidget))
        return false;
    g_lastKeyEvent = e;
    g_lastKeyWidget = c->widget();
    const bool down = e->type() == QEvent::KeyPress;
    int code = VbKeyCode(ke->key(), (ke->modifiers() & Qt::KeypadModifier) != 0);
    int shift = VbShift(ke->modifiers());
    Form* form = dynamic_cast<Form*>(c);
    if (!form) form = c->ParentForm();
    const bool preview = form && form != c && form->KeyPreview();

    if (code != 0) {
        if (preview) {
            auto& h = down ? form->KeyDown : form->KeyUp;
            if (h) {
                KeySourceScope scope(*form, c);
                h(code, shift);
            }
            if (code == 0) return true;
            if (Released(c)) return true;  // the form's handler unloaded the control
        }
        auto& h = down ? c->KeyDown : c->KeyUp;
        if (h) h(code, shift);
        if (code == 0 || Released(c)) return true;
    }
    if (down) {
        int ascii = 0;
        const QString t = ke->text();
        if (!t.isEmpty()) {
            std::string b = FromQ(t.left(1));
            if (!b.empty()) ascii = static_cast<unsigned char>(b[0]);
        } else if ((ke->modifiers() & Qt::ControlModifier) && ke->key() >= Qt::Key_A &&
                   ke->key() <= Qt::Key_Z) {
            ascii = ke->key() - Qt::Key_A + 1;
        } else if (ke->key() == Qt::Key_Escape) {
            ascii = 27;
        } else if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            ascii = 13;
        }
        if (ascii != 0) {
            if (preview && form->KeyPress) {
                {
                    KeySourceScope scope(*form, c);
                    form->KeyPress(ascii);
                }
                if (ascii == 0 || Released(c)) return true;
            }
            if (c->KeyPress) {
                c->KeyPress(ascii);
                if (ascii == 0) return true;
            }
        }
    }
    // Custom-drawn controls and forms have no key handling of their own.
    return c->customMouse_;
}

}  // namespace kelvo::platform
