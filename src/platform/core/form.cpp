#include "platform/core/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "platform/core/interaction.h"
#include "platform/core/menu.h"
#include "platform/core/platform_p.h"

namespace kelvo::platform {

namespace {
std::vector<Form*>& OpenList() {
    static std::vector<Form*> list;
    return list;
}
Form* g_activeForm = nullptr;

// Title bar and menu bar heights (pixels) of the classic window the forms were laid out for: a
// window capture and the client's place in it keep to them.
constexpr int kTitlePx = 23;
constexpr int kMenuPx = 15;
}  // namespace

class FormWindow : public QMainWindow {
public:
    explicit FormWindow(Form* f) : form(f) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* central = new QWidget(this);
        central->setAutoFillBackground(true);
        setCentralWidget(central);
    }
    Form* form;
    bool noClose = false;
    QSize applied;  // the size our own state last gave the window

protected:
    void resizeEvent(QResizeEvent* e) override {
        QMainWindow::resizeEvent(e);
        // A size the user (or the window manager) chose becomes the form's own size: the size the
        // window has now, not the event's. The window system's sizes are queued; when a later one
        // has already reached the window, an older event carries the older size, and the later
        // one then finds nothing changed and never reaches us (a window maximised as it maps).
        const QSize now = size();
        if (form && applied.isValid() && now != applied) {
            applied = now;
            form->adoptWindowSize(now.width(), now.height() + kTitlePx);
        }
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (noClose || !form) return;
        if (form->onCloseRequested)
            form->onCloseRequested();
        else
            form->Hide();
    }
    void changeEvent(QEvent* e) override {
        QMainWindow::changeEvent(e);
        if (!form) return;
        if (e->type() == QEvent::WindowStateChange) {
            // A state the user chose (minimise, restore, maximise) becomes the form's own.
            const Qt::WindowStates st = windowState();
            const int vb = (st & Qt::WindowMinimized)   ? vbMinimized
                           : (st & Qt::WindowMaximized) ? vbMaximized
                                                        : vbNormal;
            form->adoptWindowState(vb);
        }
        if (e->type() == QEvent::ActivationChange) {
            if (isActiveWindow() && g_activeForm != form) {
                g_activeForm = form;
                if (form->Activate) form->Activate();
            }
        }
    }
};

struct Form::Impl {
    FormWindow* win = nullptr;
    QPointer<FormWindow> owner;
};

struct FormWindowAccess {};

Form::Form() : Control(nullptr, MakeWidget<FormWindow>(nullptr)), d_(std::make_unique<Impl>()) {
    AwaitFontSetup();
    d_->win = static_cast<FormWindow*>(widget());
    d_->win->form = this;
    setBackColor(vbButtonFace);
    OpenList().push_back(this);
}

Form::~Form() {
    markUnloaded();
    if (g_activeForm == this) g_activeForm = nullptr;
    // A released form's window is already gone (widget() is null then).
    if (widget() && d_->win) d_->win->form = nullptr;
}

void Form::markUnloaded() {
    loaded_ = false;
    auto& l = OpenList();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    if (g_activeForm == this) g_activeForm = nullptr;
}

void Form::markLoaded() {
    if (loaded_) return;
    loaded_ = true;
    OpenList().push_back(this);
}

int Form::OpenForms() { return int(OpenList().size()); }
Form* Form::ActiveForm() { return g_activeForm; }
bool Form::AnyTopmost() {
    for (Form* f : OpenList())
        if (f->Topmost() && f->Visible()) return true;
    return false;
}

QMainWindow* Form::window() const { return d_ && widget() ? d_->win : nullptr; }
QWidget* Form::clientWidget() const {
    QMainWindow* w = window();
    return w ? w->centralWidget() : nullptr;
}

void Form::setCaption(const std::string& c) {
    caption_ = c;
    if (window()) window()->setWindowTitle(ToQ(c));
}

void Form::setOwner(Form* owner) { d_->owner = owner && owner != this ? owner->d_->win : nullptr; }

Form* Form::Owner() const { return d_->owner ? d_->owner->form : nullptr; }

namespace {
// The window system keeps a window in front of the one it is transient for only when it is a
// dialog (a tool window is one already); both need their native windows for the link.
void MakeTransientFor(QWidget* w, QWidget* owner) {
    if (w->windowType() == Qt::Window)
        w->setWindowFlags((w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    w->winId();
    owner->winId();
    w->windowHandle()->setTransientParent(owner->windowHandle());
}
}  // namespace

void Form::Show() {
    if (!shownOnce_ && startUpPosition_ == 2) CenterOnScreen();
    shownOnce_ = true;
    // Made a dialog of its owner before it is mapped: a change of type unmaps a shown window.
    if (Form* owner = Owner(); owner && owner->window() && window())
        MakeTransientFor(window(), owner->window());
    setVisible(true);
    if (QMainWindow* w = window()) {
        if (windowState_ == vbMaximized)
            w->showMaximized();
        else if (windowState_ == vbMinimized)
            w->showMinimized();
        else
            w->show();
        w->raise();
        w->activateWindow();
    }
    if (g_activeForm != this) {
        g_activeForm = this;
        if (Activate) Activate();
    }
}

void Form::ZOrder(int position) {
    Control::ZOrder(position);
    if (position != 0) return;
    for (Form* f : std::vector<Form*>(OpenList()))
        if (f->Owner() == this && f->Visible()) f->ZOrder(0);
}

void Form::Hide() {
    setVisible(false);
    if (g_activeForm == this) g_activeForm = nullptr;
}

void Form::setWindowState(int s) {
    windowState_ = s;
    QMainWindow* w = window();
    if (!w) return;
    Qt::WindowStates st = Qt::WindowNoState;
    if (s == vbMinimized) st = Qt::WindowMinimized;
    if (s == vbMaximized) st = Qt::WindowMaximized;
    w->setWindowState(st);
}

float Form::ChromeTop() const { return float((kTitlePx + (HasMenuBar() ? kMenuPx : 0)) * TwipsPerPixel); }
float Form::ScaleWidth() const { return Width(); }
float Form::ScaleHeight() const {
    return std::max(0.0f, Height() - float((kTitlePx + MenuBarHeightPx()) * TwipsPerPixel));
}

int Form::MenuBarHeightPx() const {
    QMainWindow* w = window();
    if (!w || !HasMenuBar()) return 0;
    // As the window's layout sizes its menu bar: the height for the window's width (a narrow
    // window wraps the menus onto more rows).
    const QMenuBar* bar = w->menuBar();
    const int h = bar->heightForWidth(std::max(PxFromTwips(Width()), bar->minimumWidth()));
    return h >= 0 ? h : bar->sizeHint().height();
}

bool Form::HasMenuBar() const {
    for (Menu* m : menus_)
        if (m->Visible()) return true;
    return false;
}

void Form::geometryChanged() {
    QMainWindow* w = window();
    if (!w) return;
    // Resize runs when the size changed, not when the window only moved.
    const bool resized = Width() != lastWidth_ || Height() != lastHeight_;
    lastWidth_ = Width();
    lastHeight_ = Height();
    if (adopting_) {
        if (resized && Resize) Resize();
        return;
    }
    w->move(PxFromTwips(Left()), PxFromTwips(Top()));
    int wpx = std::max(1, PxFromTwips(Width()));
    int hpx = std::max(1, PxFromTwips(Height()) - kTitlePx);
    if (Width() > 0 && Height() > 0) {
        d_->win->applied = QSize(wpx, hpx);
        w->resize(wpx, hpx);
    }
    if (resized && Resize) Resize();
}

void Form::adoptWindowState(int s) {
    if (s == windowState_) return;
    windowState_ = s;
    if (Resize) Resize();
}

void Form::adoptWindowSize(int wPx, int hPx) {
    const float w = float(wPx * TwipsPerPixel), h = float(hPx * TwipsPerPixel);
    if (PxFromTwips(Width()) == wPx && PxFromTwips(Height()) == hPx) return;
    adopting_ = true;
    Move(Left(), Top(), w, h);
    adopting_ = false;
}

void Form::RemoveCloseButton() {
    noClose_ = true;
    if (!window()) return;
    d_->win->noClose = true;
    Qt::WindowFlags f = d_->win->windowFlags();
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    f &= ~Qt::WindowCloseButtonHint;
    bool shown = d_->win->isVisible();
    d_->win->setWindowFlags(f);
    if (shown) d_->win->show();
}

void Form::setTopmost(bool on) {
    topmost_ = on;
    if (!window()) return;
    bool shown = d_->win->isVisible();
    QRect g = d_->win->geometry();
    d_->win->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    d_->win->setGeometry(g);
    if (shown) d_->win->show();
}

void Form::setShowInTaskbar(bool on) {
    if (!window()) return;
    bool shown = d_->win->isVisible();
    d_->win->setWindowFlag(Qt::Tool, !on);
    if (shown) d_->win->show();
}

void Form::CenterOnScreen() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    QRect a = s->availableGeometry();
    float l = float((a.width() - PxFromTwips(Width())) / 2 + a.x()) * TwipsPerPixel;
    float t = float((a.height() - PxFromTwips(Height())) / 2 + a.y()) * TwipsPerPixel;
    Move(std::max(0.0f, l), std::max(0.0f, t));
}

void Form::PopupMenu(Menu& menu, int flags, std::optional<float> X, std::optional<float> Y) {
    QWidget* client = clientWidget();
    QPoint pos = client ? client->mapFromGlobal(QCursor::pos()) : QPoint();
    if (X) pos.setX(PxFromTwips(*X));
    if (Y) pos.setY(PxFromTwips(*Y));
    interaction().PopupMenu(*this, menu, flags, pos.x(), pos.y());
}

Picture Form::CaptureWindow() const {
    const int wpx = std::max(1, PxFromTwips(Width()));
    const int hpx = std::max(1, PxFromTwips(Height()));
    const int top = PxFromTwips(ChromeTop());
    QImage img(wpx, hpx, QImage::Format_RGB32);
    img.fill(ToQColor(BackColor()));
    QPainter p(&img);
    p.fillRect(0, 0, wpx, std::min(kTitlePx, top), ToQColor(0x80000002));  // the active title bar
    QMainWindow* w = window();
    if (w) {
        if (HasMenuBar() && w->menuBar()) {
            QPixmap mb = w->menuBar()->grab();
            int mh = std::min(mb.height(), kMenuPx);
            p.fillRect(0, top - kMenuPx, wpx, kMenuPx, ToQColor(0x80000004));
            p.drawPixmap(0, top - mh, mb, 0, 0, mb.width(), mh);
        }
        if (QWidget* c = clientWidget()) {
            MakeShownWidgets(c, false);  // a form never shown draws what it would show
            QPixmap cp = c->grab();
            p.drawPixmap(0, top, cp);
        }
    }
    p.end();
    return Picture::FromImage(img);
}

void releaseFormLater(std::unique_ptr<Form> f) {
    if (!f) return;
    f->markUnloaded();
    Control::releaseLater(std::unique_ptr<Control>(f.release()));
}

namespace {

// Qt taken to know the pointer away from the window: it leaves every control it had entered.
void LeaveWindow(QWindow* window) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
}

// The pointer set aside from a window (PointerSetAside): while it lives, the window system's
// entry of the pointer into the window is held back, and a move over the window is delivered,
// then the pointer set aside again, so that Qt, which takes the pointer to be away, looks for it
// at no control shown or hidden. Deleted with the window, or when the last hold ends.
class PointerAside : public QObject {
public:
    explicit PointerAside(QWindow* window) : QObject(window) { window->installEventFilter(this); }
    int holds = 0;
    // The pointer was over the window when the first hold began, or came over it meanwhile.
    bool enterAtEnd = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Enter:
                enterAtEnd = true;
                return true;
            case QEvent::Leave:
                if (!delivering_) enterAtEnd = false;
                return false;
            case QEvent::MouseMove: {
                if (delivering_ || static_cast<QMouseEvent*>(e)->buttons() != Qt::NoButton) return false;
                delivering_ = true;
                QCoreApplication::sendEvent(watched, e);
                LeaveWindow(static_cast<QWindow*>(watched));
                delivering_ = false;
                enterAtEnd = true;
                return true;
            }
            default:
                return false;
        }
    }

private:
    bool delivering_ = false;
};

// The pointer entered where it is, as the window system enters it: one question for its place.
void EnterWherePointerIs(QWindow* window) {
    const QPoint global = QCursor::pos(window->screen());
    const QPoint local = window->mapFromGlobal(global);
    if (!QRect(QPoint(), window->size()).contains(local)) return;
    QEnterEvent enter(local, local, global);
    QCoreApplication::sendEvent(window, &enter);
}

}  // namespace

struct PointerSetAside::Hold {
    QPointer<PointerAside> aside;
};

PointerSetAside::PointerSetAside(Form& form) : hold_(std::make_unique<Hold>()) {
    QMainWindow* w = form.window();
    QWindow* window = w ? w->windowHandle() : nullptr;
    if (!window) return;
    auto* aside = window->findChild<PointerAside*>(QString(), Qt::FindDirectChildrenOnly);
    if (!aside) {
        // Qt knows the pointer over the window by the controls it entered: it leaves them all.
        const bool over = w->underMouse();
        if (over) LeaveWindow(window);
        aside = new PointerAside(window);
        aside->enterAtEnd = over;
    }
    ++aside->holds;
    hold_->aside = aside;
}

PointerSetAside::~PointerSetAside() {
    PointerAside* aside = hold_->aside.data();
    if (!aside || --aside->holds > 0) return;
    auto* window = static_cast<QWindow*>(aside->parent());
    const bool enter = aside->enterAtEnd;
    delete aside;
    if (enter) EnterWherePointerIs(window);
}

}  // namespace kelvo::platform
