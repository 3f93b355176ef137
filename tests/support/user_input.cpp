/*
 * Drives Qt widgets as a user would. Each action picks a point in a control's widget, maps it into
 * the widget's top-level window and sends it there through QTest, so Qt routes it to whatever
 * widget lies at that point. Wheel and the close box are instead delivered as spontaneous events
 * straight to their receiver. ChooseMenu clicks down from the menu bar through the item's parents.
 * DuringHandlerOf and EnteredWidgets use event filters, to run work during an input and to record
 * which widgets the pointer entered.
 */
#include "support/user_input.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegion>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QSpontaneKeyEvent>

#include <utility>
#include <vector>

#include "platform/core/control.h"
#include "platform/core/form.h"
#include "platform/core/menu.h"

namespace kelvo::test {

namespace {

// The window a widget lies in and a point of it in the window's coordinates.
struct Spot {
    QWindow* window = nullptr;
    QPoint pos;
};

// QTest sends to the QWindow, so the point is mapped into the top-level window's coordinates;
// local is in w's own pixels.
Spot SpotIn(QWidget* w, QPoint local) {
    QWidget* top = w->window();
    return {top->windowHandle(), w->mapTo(top, local)};
}

// The middle of the largest part of the widget that nothing covers.
QPoint VisibleMiddle(QWidget* w) {
    // Keeps the visible rectangle of largest area: of 10x10 and 30x5, the 150-pixel one wins over
    // 100. With nothing visible, the widget's own centre is used.
    QRect best;
    for (const QRect& r : w->visibleRegion())
        if (r.width() * r.height() > best.width() * best.height()) best = r;
    return best.isEmpty() ? w->rect().center() : best.center();
}

Spot MiddleOf(platform::Control& c) {
    QWidget* w = c.widget();
    return SpotIn(w, VisibleMiddle(w));
}

// Uses the widget's mask, the shape it is drawn in, so the click lands on a drawn part; with no
// mask, the visible middle is used.
Spot DrawnMiddleOf(platform::Control& c) {
    QWidget* w = c.widget();
    QRect best;
    for (const QRect& r : w->mask())
        if (r.width() * r.height() > best.width() * best.height()) best = r;
    return best.isEmpty() ? MiddleOf(c) : SpotIn(w, best.center());
}

// Delivered as the window system delivers it, at once.
void Spontaneous(QObject* receiver, QEvent& e) {
    // Marking the event spontaneous makes code that checks spontaneous() treat it as window-system
    // input; notify delivers it at once.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(receiver, &e);
}

// Whether a window takes a move while it runs.
class MoveSeen : public QObject {
public:
    explicit MoveSeen(QWindow* w) : window_(w) { w->installEventFilter(this); }
    ~MoveSeen() override {
        if (window_) window_->removeEventFilter(this);
    }
    bool seen = false;
    // It only records; returning false lets the move reach the window as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseMove) seen = true;
        return false;
    }

private:
    // QPointer turns null if the window is destroyed first, so the destructor then skips it.
    QPointer<QWindow> window_;
};

// A move to where the pointer already stands brings no event: the pointer leaves and comes back.
void MoveWithin(const Spot& s) {
    {
        // The filter is removed when taken goes out of scope, before the fallback moves below.
        const MoveSeen taken(s.window);
        QTest::mouseMove(s.window, s.pos);
        if (taken.seen) return;
    }
    // One pixel right and back gives two moves, the last at the point asked for.
    QTest::mouseMove(s.window, s.pos + QPoint(1, 0));
    QTest::mouseMove(s.window, s.pos);
}

// Runs its work once after the control's next press or release has been taken.
class AfterInput : public QObject {
public:
    // Parented to w, so it goes with the widget if the input never comes.
    AfterInput(QWidget* w, QEvent::Type type, std::function<void()> work)
        : QObject(w), type_(type), work_(std::move(work)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_ && work_) {
            // The work is queued rather than run here, so it runs once the event loop is back from
            // the press or release; exchange empties work_, so a second matching event before the
            // deletion does nothing.
            QTimer::singleShot(0, qApp, std::exchange(work_, {}));
            deleteLater();
        }
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> work_;
};

// The popup of a menu that has items, once it is open: the menu bar's opens at its click, a
// submenu a moment after the click on its item in an open popup.
QMenu* OpenedPopup(platform::Menu& m) {
    // A menu with no items has no popup to open.
    QMenu* popup = m.submenu();
    if (!popup) return nullptr;
    const bool submenu = m.Parent() != nullptr;
    // Waits up to 1000 ms for a submenu's popup, only while its parent's popup is open; otherwise
    // the check below answers at once.
    if (submenu && m.Parent()->submenu()->isVisible())
        (void)QTest::qWaitFor([popup] { return popup->isVisible(); }, 1000);
    return popup->isVisible() ? popup : nullptr;
}

}  // namespace

void ShowForInput(platform::Form& form) {
    form.Show();
    QMainWindow* w = form.window();
    w->activateWindow();
    // After activating, waits up to 2000 ms for the window to be exposed; the result is ignored,
    // so a window that never shows only costs the time.
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitFor([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }, 2000);
}

void Press(platform::Control& c, Qt::MouseButton b, Qt::KeyboardModifiers mods) {
    const Spot s = MiddleOf(c);
    QTest::mousePress(s.window, b, mods, s.pos);
}

void Release(platform::Control& c, Qt::MouseButton b, Qt::KeyboardModifiers mods) {
    const Spot s = MiddleOf(c);
    QTest::mouseRelease(s.window, b, mods, s.pos);
}

void Click(platform::Control& c, Qt::MouseButton b, Qt::KeyboardModifiers mods) {
    const Spot s = MiddleOf(c);
    QTest::mouseClick(s.window, b, mods, s.pos);
}

// xPx and yPx are pixels from the widget's top-left corner.
void ClickAt(platform::Control& c, int xPx, int yPx) {
    const Spot s = SpotIn(c.widget(), {xPx, yPx});
    QTest::mouseClick(s.window, Qt::LeftButton, {}, s.pos);
}

void DoubleClick(platform::Control& c) {
    const Spot s = MiddleOf(c);
    QTest::mouseDClick(s.window, Qt::LeftButton, {}, s.pos);
}

void ClickDrawn(platform::Control& c, Qt::MouseButton b) {
    const Spot s = DrawnMiddleOf(c);
    QTest::mouseClick(s.window, b, {}, s.pos);
}

void DoubleClickDrawn(platform::Control& c) {
    const Spot s = DrawnMiddleOf(c);
    QTest::mouseDClick(s.window, Qt::LeftButton, {}, s.pos);
}

void MoveOver(platform::Control& c) { MoveWithin(MiddleOf(c)); }

void MoveTo(platform::Control& c, int xPx, int yPx) { MoveWithin(SpotIn(c.widget(), {xPx, yPx})); }

void Drag(platform::Control& c, int fromXPx, int fromYPx, int toXPx, int toYPx) {
    const Spot from = SpotIn(c.widget(), {fromXPx, fromYPx});
    const Spot to = SpotIn(c.widget(), {toXPx, toYPx});
    QTest::mousePress(from.window, Qt::LeftButton, {}, from.pos);
    QTest::mouseMove(to.window, to.pos);
    QTest::mouseRelease(to.window, Qt::LeftButton, {}, to.pos);
}

void Wheel(platform::Control& c) {
    QWidget* w = c.widget();
    const QPoint at = VisibleMiddle(w);
    // A delta of -120 is one notch of the wheel turned toward the user; the position is given both
    // in the widget's coordinates and globally.
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    Spontaneous(w, e);
}

void Key(platform::Form& form, Qt::Key key, Qt::KeyboardModifiers mods, platform::Control* focus) {
    // Focus is set first so that Qt delivers the key sent to the form's window to that control.
    if (focus) focus->widget()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.window()->windowHandle(), key, mods);
}

bool ChooseMenu(platform::Menu& item) {
    std::vector<platform::Menu*> way;
    // way runs from the menu bar's entry down to the item: for an item two levels deep it holds
    // its grandparent, its parent, then the item.
    for (platform::Menu* m = &item; m; m = m->Parent()) way.insert(way.begin(), m);
    QMenuBar* bar = way.front()->ParentForm()->window()->menuBar();
    const Spot top = SpotIn(bar, bar->actionGeometry(way.front()->action()).center());
    // The bar entry's click opens its popup; each later step clicks the next item in the popup
    // opened by the step before. A popup that does not open returns false with the menus left as
    // they are.
    QTest::mouseClick(top.window, Qt::LeftButton, {}, top.pos);
    for (std::size_t i = 1; i < way.size(); ++i) {
        QMenu* popup = OpenedPopup(*way[i - 1]);
        if (!popup) return false;
        const Spot at = SpotIn(popup, popup->actionGeometry(way[i]->action()).center());
        QTest::mouseClick(at.window, Qt::LeftButton, {}, at.pos);
    }
    return true;
}

void CloseMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

void CloseBox(platform::Form& form) {
    QCloseEvent e;
    // Delivered as window-system input, so the form's close handling runs as for the title bar's
    // close button.
    Spontaneous(form.window()->windowHandle(), e);
}

void DuringHandlerOf(platform::Control& c, Taken input, std::function<void()> work) {
    // The filter is parented to the widget and deletes itself once it has fired, so nothing here
    // keeps it.
    new AfterInput(c.widget(), input == Taken::Press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                   std::move(work));
}

// Filters the whole application and records every widget that gets an Enter event, in order and
// with repeats.
struct EnteredWidgets::Watch : QObject {
    Watch() { qApp->installEventFilter(this); }
    ~Watch() override { qApp->removeEventFilter(this); }
    std::vector<const QWidget*> entered;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Enter && o->isWidgetType()) entered.push_back(static_cast<QWidget*>(o));
        return false;
    }
};

EnteredWidgets::EnteredWidgets() : watch_(std::make_unique<Watch>()) {}
EnteredWidgets::~EnteredWidgets() = default;

std::size_t EnteredWidgets::Count() const { return watch_->entered.size(); }

// Gives, in the order entered, the index of the control whose widget was entered; null controls
// never match, and a widget entered twice is listed twice.
std::vector<int> EnteredWidgets::Among(const std::vector<platform::Control*>& controls) const {
    std::vector<int> places;
    for (const QWidget* w : watch_->entered)
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i] && controls[i]->widget() == w) places.push_back(int(i));
    return places;
}

}  // namespace kelvo::test
