#include "platform/core/control.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QRubberBand>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "platform/core/control_array.h"
#include "platform/core/control_p.h"
#include "platform/core/events.h"
#include "platform/core/form.h"
#include "platform/core/platform_p.h"
#include "shared/cp1252.h"

namespace kelvo::platform {

const char* const kControlProperty = "kelvoControl";

QString ToQ(const std::string& bytes) { return QString::fromStdString(Cp1252ToUtf8(bytes)); }
std::string FromQ(const QString& s) { return Utf8ToCp1252(s.toStdString()); }

QString ToQLines(const std::string& bytes) {
    std::string t;
    t.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            t += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            t += bytes[i];
        }
    }
    return ToQ(t);
}
std::string FromQLines(const QString& s) {
    std::string b = FromQ(s), t;
    t.reserve(b.size() + 16);
    for (char ch : b) {
        if (ch == '\n')
            t += "\r\n";
        else
            t += ch;
    }
    return t;
}

int PxFromTwips(float twips) { return int(std::lround(double(twips) / TwipsPerPixel)); }

QCursor CursorFor(int code, const Picture& icon) {
    switch (code) {
        case 1:
            return QCursor(Qt::ArrowCursor);
        case 2:
            return QCursor(Qt::CrossCursor);
        case 3:
            return QCursor(Qt::IBeamCursor);
        case 5:
            return QCursor(Qt::SizeAllCursor);
        case 6:
            return QCursor(Qt::SizeBDiagCursor);
        case 7:
            return QCursor(Qt::SizeVerCursor);
        case 8:
            return QCursor(Qt::SizeFDiagCursor);
        case 9:
            return QCursor(Qt::SizeHorCursor);
        case 10:
            return QCursor(Qt::UpArrowCursor);
        case 11:
            return QCursor(Qt::WaitCursor);
        case 12:
            return QCursor(Qt::ForbiddenCursor);
        case 13:
            return QCursor(Qt::BusyCursor);
        case 14:
            return QCursor(Qt::WhatsThisCursor);
        case 15:
            return QCursor(Qt::SizeAllCursor);
        case 99:
            if (!icon.empty()) return QCursor(QPixmap::fromImage(icon.image()));
            return QCursor(Qt::PointingHandCursor);
        default:
            return QCursor(Qt::ArrowCursor);
    }
}

int VbShift(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= vbShiftMask;
    if (m & Qt::ControlModifier) s |= vbCtrlMask;
    if (m & Qt::AltModifier) s |= vbAltMask;
    return s;
}
int VbButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return vbLeftButton;
        case Qt::RightButton:
            return vbRightButton;
        case Qt::MiddleButton:
            return vbMiddleButton;
        default:
            return 0;
    }
}
int VbButtons(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton) r |= vbLeftButton;
    if (b & Qt::RightButton) r |= vbRightButton;
    if (b & Qt::MiddleButton) r |= vbMiddleButton;
    return r;
}

// The key numbers the shared key table names without Qt.
static_assert(qtkey::Escape == Qt::Key_Escape && qtkey::Tab == Qt::Key_Tab &&
              qtkey::Backtab == Qt::Key_Backtab && qtkey::Backspace == Qt::Key_Backspace &&
              qtkey::Return == Qt::Key_Return && qtkey::Enter == Qt::Key_Enter &&
              qtkey::Insert == Qt::Key_Insert && qtkey::Delete == Qt::Key_Delete &&
              qtkey::Pause == Qt::Key_Pause && qtkey::Print == Qt::Key_Print &&
              qtkey::Clear == Qt::Key_Clear && qtkey::Home == Qt::Key_Home && qtkey::End == Qt::Key_End &&
              qtkey::Left == Qt::Key_Left && qtkey::Up == Qt::Key_Up && qtkey::Right == Qt::Key_Right &&
              qtkey::Down == Qt::Key_Down && qtkey::PageUp == Qt::Key_PageUp &&
              qtkey::PageDown == Qt::Key_PageDown && qtkey::Shift == Qt::Key_Shift &&
              qtkey::Control == Qt::Key_Control && qtkey::Alt == Qt::Key_Alt &&
              qtkey::CapsLock == Qt::Key_CapsLock && qtkey::NumLock == Qt::Key_NumLock &&
              qtkey::ScrollLock == Qt::Key_ScrollLock && qtkey::F1 == Qt::Key_F1 &&
              qtkey::F24 == Qt::Key_F24 && qtkey::Menu == Qt::Key_Menu && qtkey::Help == Qt::Key_Help);
static_assert(Qt::Key_A == 'A' && Qt::Key_0 == '0' && Qt::Key_Exclam == '!' && Qt::Key_AsciiTilde == '~');

// ---------------------------------------------------------------------------------------------
// Control

namespace {
int g_unshownWhileMade = 0;
}  // namespace

Control::UnshownWhileMade::UnshownWhileMade() { ++g_unshownWhileMade; }
Control::UnshownWhileMade::~UnshownWhileMade() { --g_unshownWhileMade; }

Control::Control(Control* container) : w_(std::make_unique<WidgetRef>()) {
    init(container, MakeWidget<QWidget>());
}

Control::Control(Control* container, QWidget* ownWidget) : w_(std::make_unique<WidgetRef>()) {
    EnsureApplicationForWidgets();
    init(container, ownWidget);
}

namespace {
// Holds a deferred control's place: never shown, so it takes no input and paints nothing. Should
// it be shown from outside the controls' own calls, the widget is made right after.
class WidgetSlot : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void showEvent(QShowEvent*) override {
        hide();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (Control* c = Control::FromWidget(this)) c->widget();
            },
            Qt::QueuedConnection);
    }
};
}  // namespace

Control::Control(Control* container, Deferred) : w_(std::make_unique<WidgetRef>()) {
    container_ = container;
    // Made on its parent at once: a widget made without one is a window until it is placed.
    QWidget* slot = MakeWidget<WidgetSlot>(container ? container->clientWidget() : nullptr);
    slot->hide();
    w_->slot = slot;
    slot->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
}

QWidget* Control::makeWidget() { return MakeWidget<QWidget>(); }

void Control::makeWidgetIfShown() {
    QWidget* slot = w_->slot.data();
    if (!slot) return;
    const QWidget* parent = slot->parentWidget();
    if (visible_ && !standIn_ && g_unshownWhileMade == 0 && parent && parent->isVisible()) widget();
}

void Control::init(Control* container, QWidget* w) {
    container_ = container;
    if (!container) visible_ = false;  // windows start hidden until shown
    w_->ptr = w;
    w->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
    if (container && container->clientWidget()) w->setParent(container->clientWidget());
    events_ = new ControlEvents(this);
    events_->setParent(w);
    events_->watch(w);
    applyGeometry();
    w->setVisible(visible_ && g_unshownWhileMade == 0);
}

Control::~Control() {
    if (drawingHeld_) NoteDrawingHold(-1);
    delete w_->slot.data();
    if (QWidget* w = w_->ptr.data()) {
        w->setProperty(kControlProperty, QVariant());
        w_->ptr.clear();
        delete w;
    }
}

QWidget* Control::madeWidget() const { return w_->ptr.data(); }
QWidget* Control::placeWidget() const { return w_->slot ? w_->slot.data() : w_->ptr.data(); }

QWidget* Control::widget() const {
    if (w_->slot) const_cast<Control*>(this)->adopt(const_cast<Control*>(this)->makeWidget());
    return w_->ptr.data();
}
QWidget* Control::clientWidget() const { return widget(); }

namespace {
// Puts w right after slot in its window's tab order. Qt moves only widgets that take the focus,
// and leaves a widget where it is when no such widget lies between: all three take it for the
// move (the one right after slot stands for what lies between).
void PlaceAfterInTabOrder(QWidget* slot, QWidget* w) {
    QWidget* between = slot->nextInFocusChain();
    if (between == w) return;
    const Qt::FocusPolicy ownPolicy = w->focusPolicy(), betweenPolicy = between->focusPolicy();
    slot->setFocusPolicy(Qt::TabFocus);
    between->setFocusPolicy(Qt::TabFocus);
    w->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(slot, w);
    w->setFocusPolicy(ownPolicy);
    between->setFocusPolicy(betweenPolicy);
}
}  // namespace

// A deferred control's widget takes the place of its slot and the control's state.
void Control::adopt(QWidget* w) {
    QWidget* slot = w_->slot.data();
    w_->slot.clear();
    w_->ptr = w;
    w->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
    if (slot && slot->parentWidget()) {
        // In the slot's place among its siblings and in the window's tab order.
        w->setParent(slot->parentWidget());
        w->stackUnder(slot);
        PlaceAfterInTabOrder(slot, w);
    }
    delete slot;
    events_ = new ControlEvents(this);
    events_->setParent(w);
    events_->watch(w);
    makingWidget_ = true;
    applyGeometry();
    w->setEnabled(enabled_);
    w->setToolTip(ToQ(toolTip_));
    applyCursor();
    applyFont();
    applyColors();
    makingWidget_ = false;
    applyState();
    if (drawingHeld_) w->setUpdatesEnabled(false);
    w->setVisible(visible_ && !standIn_ && g_unshownWhileMade == 0);
}

void MakeShownWidgets(QWidget* root, bool all) {
    std::vector<QWidget*> line{root};
    std::vector<Control*> due;
    while (!line.empty()) {
        QWidget* w = line.back();
        line.pop_back();
        for (QObject* o : w->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (!child || child->isWindow()) continue;
            Control* c = static_cast<Control*>(child->property(kControlProperty).value<void*>());
            if (c && c->w_->slot == child) {
                if (all || (c->visible_ && !c->standIn_)) due.push_back(c);
            } else if (all || !child->isHidden()) {
                line.push_back(child);
            }
        }
    }
    for (Control* c : due) c->widget();
}

Control* Control::FromWidget(const QWidget* w) {
    for (const QObject* o = w; o; o = o->parent()) {
        QVariant v = o->property(kControlProperty);
        if (v.isValid()) return static_cast<Control*>(v.value<void*>());
    }
    return nullptr;
}

Form* Control::ParentForm() const {
    for (Control* c = container_; c; c = c->container_)
        if (!c->container_) return dynamic_cast<Form*>(c);
    return nullptr;
}

void Control::replaceWidget(QWidget* nw) {
    QWidget* old = w_->ptr.data();
    if (old) {
        old->setProperty(kControlProperty, QVariant());
        w_->ptr.clear();
        old->hide();
        old->deleteLater();
    }
    w_->ptr = nw;
    nw->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
    if (container_ && container_->clientWidget()) nw->setParent(container_->clientWidget());
    events_ = new ControlEvents(this);
    events_->setParent(nw);
    events_->watch(nw);
    applyGeometry();
    nw->setEnabled(enabled_);
    nw->setToolTip(ToQ(toolTip_));
    applyCursor();
    applyFont();
    applyColors();
    nw->setVisible(visible_);
}

void Control::applyGeometry() {
    QWidget* w = madeWidget();
    if (!w) return;
    if (container_) {
        int off = container_->clientOffsetPx();
        w->setGeometry(PxFromTwips(left_) + off, PxFromTwips(top_) + off, std::max(0, PxFromTwips(width_)),
                       std::max(0, PxFromTwips(height_)));
    }
    geometryChanged();
}

void Control::setLeft(float t) {
    left_ = t;
    applyGeometry();
}
void Control::setTop(float t) {
    top_ = t;
    applyGeometry();
}
bool Control::setWidth(float t) {
    if (t < 0) return false;
    width_ = t;
    applyGeometry();
    return true;
}
bool Control::setHeight(float t) {
    if (t < 0) return false;
    height_ = t;
    applyGeometry();
    return true;
}
bool Control::Move(float l, float t) {
    left_ = l;
    top_ = t;
    applyGeometry();
    return true;
}
bool Control::Move(float l, float t, float w) {
    if (w < 0) return false;
    left_ = l;
    top_ = t;
    width_ = w;
    applyGeometry();
    return true;
}
bool Control::Move(float l, float t, float w, float h) {
    if (w < 0 || h < 0) return false;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    applyGeometry();
    return true;
}

void Control::setVisible(bool v) {
    visible_ = v;
    if (array_) array_->memberVisibleSet(index_, v);
    if (w_->slot) {
        makeWidgetIfShown();
        return;
    }
    QWidget* w = madeWidget();
    if (!w) return;
    // What shows with this control needs its widget first (a window shows all it holds).
    const QWidget* parent = w->parentWidget();
    if (v && !standIn_ && (w->isWindow() || (parent && parent->isVisible())))
        MakeShownWidgets(clientWidget(), false);
    w->setVisible(v && !standIn_);
}

void Control::setEnabled(bool e) {
    enabled_ = e;
    if (QWidget* w = madeWidget()) w->setEnabled(e);
}

void Control::setMousePointer(int code) {
    mousePointer_ = code;
    applyCursor();
}
void Control::setMouseIcon(const Picture& p) {
    mouseIcon_ = p;
    applyCursor();
}
void Control::applyCursor() {
    QWidget* w = madeWidget();
    if (!w) return;
    if (mousePointer_ == 0)
        w->unsetCursor();
    else
        w->setCursor(CursorFor(mousePointer_, mouseIcon_));
}

void Control::setToolTipText(const std::string& text) {
    toolTip_ = text;
    if (QWidget* w = madeWidget()) w->setToolTip(ToQ(text));
}

void Control::setBackColor(Color c) {
    backColor_ = c;
    applyColors();
}
void Control::setForeColor(Color c) {
    foreColor_ = c;
    applyColors();
}
void Control::applyColors() {
    QWidget* w = madeWidget();
    if (!w) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ToQColor(backColor_));
    pal.setColor(QPalette::WindowText, ToQColor(foreColor_));
    w->setPalette(pal);
    w->update();
}

void Control::setFontName(const std::string& n) {
    fontName_ = n;
    applyFont();
}
void Control::setFontSize(float p) {
    fontSize_ = p;
    applyFont();
}
void Control::setFontBold(bool b) {
    fontBold_ = b;
    applyFont();
}
void Control::setFontItalic(bool b) {
    fontItalic_ = b;
    applyFont();
}
void Control::setFontUnderline(bool b) {
    fontUnderline_ = b;
    applyFont();
}
namespace {
// Controls are placed in pixels (15 twips each) whatever the screen's resolution, so their fonts
// are sized in pixels too, at 96 pixels to the inch, the resolution the forms were laid out at: a
// caption fills its control alike on every desktop.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// The forms' design face is narrow: their captions fill their controls to a few pixels. It is
// drawn in DejaVu Sans Condensed, a tenth smaller, where the average character is as wide as the
// design face's (5 pixels at 8 points), so that every caption reads whole.
constexpr const char* kDesignUiFace = "MS Sans Serif";
constexpr const char* kUiFace = "DejaVu Sans Condensed";
constexpr double kUiFaceScale = 10.0 / 11.0;
}  // namespace

QFont ControlFont(const std::string& face, float points, bool bold, bool italic, bool underline) {
    const bool uiFace = QString::compare(ToQ(face), kDesignUiFace, Qt::CaseInsensitive) == 0;
    QFont f(uiFace ? QString(kUiFace) : ToQ(face));
    f.setStyleHint(QFont::SansSerif);
    if (points > 0)
        f.setPixelSize(
            std::max(1, int(std::lround(points * kPixelsPerPoint * (uiFace ? kUiFaceScale : 1.0)))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

void Control::applyFont() {
    if (QWidget* w = madeWidget())
        w->setFont(ControlFont(fontName_, fontSize_, fontBold_, fontItalic_, fontUnderline_));
}

void Control::ZOrder(int position) {
    QWidget* w = placeWidget();
    if (!w) return;
    if (position == 0)
        w->raise();
    else
        w->lower();
}

bool Control::SetFocus() {
    if (!visible_ || !enabled_ || standIn_) return false;
    QWidget* w = widget();
    if (!w) return false;
    if (Form* f = ParentForm()) f->activeControl_ = this;
    if (w->focusPolicy() == Qt::NoFocus) w->setFocusPolicy(Qt::ClickFocus);
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

void Control::Refresh() {
    if (QWidget* w = madeWidget()) w->update();
}

namespace {

// Holds a widget's drawing once its window has been shown on screen, and so painted: held
// before, the window would show nothing it drew (black) for as long as the hold lasts.
class HoldAfterExpose : public QObject {
public:
    HoldAfterExpose(QWidget* w, QWindow* window) : QObject(w), widget_(w), window_(window) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        // Queued: the window paints as it handles the event, after this filter.
        if (e->type() == QEvent::Expose)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!window_ || !window_->isExposed()) return;
                    widget_->setUpdatesEnabled(false);
                    window_->removeEventFilter(this);
                    deleteLater();
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    QWidget* widget_;
    QPointer<QWindow> window_;
};

// The hold that waits for the window, if it has to.
QObject* HoldDrawing(QWidget* w) {
    QWindow* window = w->window()->windowHandle();
    if (w->isVisible() && window && !window->isExposed()) return new HoldAfterExpose(w, window);
    w->setUpdatesEnabled(false);
    return nullptr;
}

// Has the window draw the area of w again, whole, as one change. Enabling a widget's updates
// tells every widget on it to draw, each a change of its own, which the window clips against
// all the widgets above it: on a canvas of thousands of overlapping elements, minutes of
// drawing. A widget shown and hidden over w marks the area instead, and the changes of the
// widgets inside it fall within it.
void MarkAreaForDrawing(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (!parent || !w->isVisible() || !parent->updatesEnabled()) return;
    QWidget cover(parent);
    cover.setAttribute(Qt::WA_TransparentForMouseEvents);
    cover.setFocusPolicy(Qt::NoFocus);
    cover.setGeometry(w->geometry());
    cover.show();
    cover.hide();
}

void ReleaseDrawing(QWidget* w, QObject* pendingHold) {
    delete pendingHold;
    MarkAreaForDrawing(w);
    w->setUpdatesEnabled(true);
}

}  // namespace

void Control::setDrawingHeld(bool held) {
    if (held == drawingHeld_) return;
    drawingHeld_ = held;
    NoteDrawingHold(held ? 1 : -1);
    // A form's menu bar stays live; enabling updates again repaints the whole widget.
    QWidget* w = w_->slot ? nullptr : clientWidget();
    if (!w) return;
    if (held)
        w_->pendingHold = HoldDrawing(w);
    else
        ReleaseDrawing(w, w_->pendingHold.data());
}

bool Control::PreviewKey(bool down, int& KeyCode, int& Shift) {
    Form* f = ParentForm();
    if (!f || !f->KeyPreview()) return KeyCode != 0;
    auto& h = down ? f->KeyDown : f->KeyUp;
    if (h && KeyCode != 0) {
        KeySourceScope scope(*f, this);
        h(KeyCode, Shift);
    }
    return KeyCode != 0;
}

bool Control::PreviewKeyPress(int& KeyAscii) {
    Form* f = ParentForm();
    if (f && f->KeyPreview() && f->KeyPress && KeyAscii != 0) {
        KeySourceScope scope(*f, this);
        f->KeyPress(KeyAscii);
    }
    return KeyAscii != 0;
}

void Control::copyDesign(const Control& from) {
    left_ = from.left_;
    top_ = from.top_;
    width_ = from.width_;
    height_ = from.height_;
    enabled_ = from.enabled_;
    mousePointer_ = from.mousePointer_;
    mouseIcon_ = from.mouseIcon_;
    toolTip_ = from.toolTip_;
    tag_ = from.tag_;
    backColor_ = from.backColor_;
    foreColor_ = from.foreColor_;
    fontName_ = from.fontName_;
    fontSize_ = from.fontSize_;
    fontBold_ = from.fontBold_;
    fontItalic_ = from.fontItalic_;
    fontUnderline_ = from.fontUnderline_;
    dragMode_ = from.dragMode_;
    if (QWidget* w = madeWidget()) {
        w->setEnabled(enabled_);
        w->setToolTip(ToQ(toolTip_));
    }
    applyGeometry();
    applyCursor();
    applyFont();
    applyColors();
}

namespace {
// Controls unloaded while an event of theirs may still run: they raise no further event.
std::unordered_set<const Control*>& ReleasedSet() {
    static std::unordered_set<const Control*> s;
    return s;
}
void MarkReleased(const Control* c, bool on) {
    if (on)
        ReleasedSet().insert(c);
    else
        ReleasedSet().erase(c);
}
}  // namespace

bool Released(const Control* c) { return ReleasedSet().count(c) != 0; }

void Control::releaseLater(std::unique_ptr<Control> c) {
    if (!c) return;
    MarkReleased(c.get(), true);
    c->setVisible(false);
    QWidget* w = c->placeWidget();
    if (!w) {  // the widget is already gone: destroy now
        MarkReleased(c.get(), false);
        return;
    }
    w->setProperty(kControlProperty, QVariant());
    Control* raw = c.release();
    QObject::connect(w, &QObject::destroyed, [raw] {
        MarkReleased(raw, false);
        raw->w_->ptr.clear();
        raw->w_->slot.clear();
        delete raw;
    });
    w->deleteLater();
}

}  // namespace kelvo::platform
