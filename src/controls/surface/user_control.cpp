/*
 * Implements the surface's property setters, its scale conversions, its mouse pointer and popup
 * menu, and the step from Qt mouse and key events to the control's events. Each validating setter
 * checks the value first and returns false with nothing changed. Setters that alter what shows
 * mark the cached face stale or run updateMask, then queue a repaint. A mouse position goes from
 * window pixels to client pixels (minus the border), then to scale units through twips per unit,
 * which user mode (0) derives from the client size and the stored ScaleWidth and ScaleHeight.
 * Handlers that call into the control hold a QPointer to the window, because the control's handler
 * may destroy it.
 */
#include "user_control.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "glimmerax.h"
#include "input_codes.h"
#include "raster.h"
#include "shared/vb_codes.h"

namespace kelvo::surface {

namespace {
// A system colour must be one IsKnownSystemColor accepts; any other colour may have a high byte of
// at most 2, so 0x000000FF passes and 0x03000000 is refused.
bool ValidColour(OLE_COLOR c) { return IsSystemColor(c) ? IsKnownSystemColor(c) : (c >> 24) <= 0x02; }
}  // namespace

// Font starts as a default StdFont, and setFont refuses null, so Font is never null.
UserControl::UserControl(QWidget* window, GlimmeraxOCXControl* control)
    : Font(std::make_shared<StdFont>()), window_(window), control_(control) {
    // Mouse tracking makes Qt deliver moves with no button held, so MouseMove is raised for
    // hovering too; StrongFocus lets the window take keys by click and by tab.
    window_->setMouseTracking(true);
    window_->setFocusPolicy(Qt::StrongFocus);
}

bool UserControl::setBackColor(OLE_COLOR c) {
    if (!ValidColour(c)) return false;
    // The background is part of the cached face, so it is marked stale before the repaint is
    // queued.
    BackColor = c;
    faceChanged();
    repaintLater();
    return true;
}

bool UserControl::setForeColor(OLE_COLOR c) {
    if (!ValidColour(c)) return false;
    // ForeColor and FillColor only affect later drawing, so nothing is repainted.
    ForeColor = c;
    return true;
}

bool UserControl::setFillColor(OLE_COLOR c) {
    if (!ValidColour(c)) return false;
    FillColor = c;
    return true;
}

void UserControl::setEnabled(bool on) {
    enabled_ = on;
    window_->setEnabled(on);
}

bool UserControl::setFont(FontPtr font) {
    if (!font) return false;
    Font = std::move(font);
    return true;
}

bool UserControl::setFontName(const std::string& name) {
    // An empty name (what a bag without the key hands on) keeps the current face.
    if (!name.empty()) Font->Name = name;
    return true;
}

bool UserControl::setFontSize(float size) {
    // NaN, infinity and sizes above 2160 are refused: 3000 returns false, while 0 returns true and
    // leaves the size as it was.
    if (!std::isfinite(size) || size > 2160.0f) return false;
    // Zero or less (a bag without the key) keeps the current size.
    if (size > 0) Font->Size = size;
    return true;
}

bool UserControl::setBackStyle(std::int16_t v) {
    if (v != 0 && v != 1) return false;
    backStyle_ = v;
    updateMask();
    repaintLater();
    return true;
}

bool UserControl::setBorderStyle(std::int16_t v) {
    if (v != 0 && v != 1) return false;
    // An unchanged value returns early and skips resized(); a real change runs it because the
    // border moves clientRect by 2 pixels on each side.
    if (v == borderStyle_) return true;
    borderStyle_ = v;
    resized();
    repaintLater();
    return true;
}

bool UserControl::setDrawMode(std::int16_t v) {
    if (v < 1 || v > 16) return false;
    drawMode_ = v;
    return true;
}

bool UserControl::setDrawStyle(std::int16_t v) {
    if (v < 0 || v > 6) return false;
    drawStyle_ = v;
    return true;
}

bool UserControl::setDrawWidth(std::int16_t v) {
    if (v < 1) return false;
    drawWidth_ = v;
    return true;
}

bool UserControl::setFillStyle(std::int16_t v) {
    if (v < 0 || v > 7) return false;
    fillStyle_ = v;
    return true;
}

void UserControl::setMaskColor(std::int32_t v) {
    // Only a real change marks the mask shape stale, but updateMask runs on every call.
    if (v != maskColor_) maskShapeStale_ = true;
    maskColor_ = v;
    updateMask();
}

void UserControl::setMaskPicture(PicturePtr p) {
    maskPicture_ = std::move(p);
    // The cached shape was made from the old picture, so it is dropped rather than reused.
    maskShapeStale_ = true;
    maskShape_.reset();
    updateMask();
    repaintLater();
}

void UserControl::setPicture(PicturePtr p) {
    picture_ = std::move(p);
    faceChanged();
    repaintLater();
}

void UserControl::setMouseIcon(PicturePtr p) {
    mouseIcon_ = std::move(p);
    updateCursor();
}

bool UserControl::setMousePointer(std::int16_t v) {
    // Values 0 to 15 index the shapes table in updateCursor and 99 uses MouseIcon; refusing
    // everything else keeps that index in range.
    if (!((v >= 0 && v <= 15) || v == 99)) return false;
    mousePointer_ = v;
    updateCursor();
    return true;
}

bool UserControl::setOLEDropMode(std::int16_t v) {
    if (v != 0 && v != 1) return false;
    oleDropMode_ = v;
    // Qt only then delivers drag events; the drag handlers still check oleDropMode_ themselves.
    window_->setAcceptDrops(v == 1);
    return true;
}

bool UserControl::setPaletteMode(std::int16_t v) {
    if (v < 0 || v > 5) return false;
    paletteMode_ = v;
    return true;
}

void UserControl::setRightToLeft(bool on) {
    rightToLeft_ = on;
    window_->setLayoutDirection(on ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---- scale ----

QRect UserControl::clientRect() const {
    // With a border the client is inset 2 pixels on each side: a 100x50 window gives (2,2,96,46),
    // and a window narrower than 4 pixels gets width 0.
    const int b = borderStyle_ == 1 ? 2 : 0;
    QRect r(b, b, window_->width() - 2 * b, window_->height() - 2 * b);
    if (r.width() < 0) r.setWidth(0);
    if (r.height() < 0) r.setHeight(0);
    return r;
}

namespace {
// Modes 2 to 7 have fixed sizes: 20 twips per unit, one pixel (15), 120 across and 240 down, 1440
// (an inch), an inch over 25.4 (a millimetre) and over 2.54 (a centimetre); mode 1 and any other
// value fall to 1 twip.
double ModeTwipsPerUnit(std::int16_t mode, bool vertical) {
    switch (mode) {
        case 2:
            return 20.0;
        case 3:
            return kTwipsPerPixel;
        case 4:
            return vertical ? 240.0 : 120.0;
        case 5:
            return 1440.0;
        case 6:
            return 1440.0 / 25.4;
        case 7:
            return 1440.0 / 2.54;
        default:
            return 1.0;
    }
}
}  // namespace

double UserControl::twipsPerUnitX() const {
    if (scaleMode_ != 0) return ModeTwipsPerUnit(scaleMode_, false);
    // In user mode a unit is client pixels times 15 over ScaleWidth: 200 pixels with ScaleWidth
    // 100 give 30 twips, so a unit is 2 pixels. A negative ScaleWidth gives a negative result and
    // reverses the axis.
    return clientRect().width() * kTwipsPerPixel / scaleWidth_;
}

double UserControl::twipsPerUnitY() const {
    if (scaleMode_ != 0) return ModeTwipsPerUnit(scaleMode_, true);
    return clientRect().height() * kTwipsPerPixel / scaleHeight_;
}

float UserControl::ScaleWidth() const {
    if (scaleMode_ == 0) return scaleWidth_;
    // In a fixed mode the width follows the client: in mode 3, 200 client pixels give 200.
    return static_cast<float>(clientRect().width() * kTwipsPerPixel / ModeTwipsPerUnit(scaleMode_, false));
}

float UserControl::ScaleHeight() const {
    if (scaleMode_ == 0) return scaleHeight_;
    return static_cast<float>(clientRect().height() * kTwipsPerPixel / ModeTwipsPerUnit(scaleMode_, true));
}

namespace {
bool UsableScale(float v) { return std::isfinite(v); }
}  // namespace

bool UserControl::setScaleWidth(float v) {
    // Zero is refused because scaleWidth_ divides in twipsPerUnitX. The height is frozen from the
    // present mode before the switch, so only the width changes.
    if (!UsableScale(v) || v == 0) return false;
    if (v == ScaleWidth()) return true;
    scaleHeight_ = ScaleHeight();
    scaleWidth_ = v;
    scaleMode_ = 0;
    return true;
}

bool UserControl::setScaleHeight(float v) {
    if (!UsableScale(v) || v == 0) return false;
    if (v == ScaleHeight()) return true;
    scaleWidth_ = ScaleWidth();
    scaleHeight_ = v;
    scaleMode_ = 0;
    return true;
}

bool UserControl::setScaleLeft(float v) {
    if (!UsableScale(v)) return false;
    if (v == scaleLeft_) return true;
    // The width and height are frozen first so that moving the origin into user mode keeps the
    // coordinate system's size.
    scaleWidth_ = ScaleWidth();
    scaleHeight_ = ScaleHeight();
    scaleLeft_ = v;
    scaleMode_ = 0;
    return true;
}

bool UserControl::setScaleTop(float v) {
    if (!UsableScale(v)) return false;
    if (v == scaleTop_) return true;
    scaleWidth_ = ScaleWidth();
    scaleHeight_ = ScaleHeight();
    scaleTop_ = v;
    scaleMode_ = 0;
    return true;
}

bool UserControl::setScaleMode(std::int16_t v) {
    if (v < 0 || v > 7) return false;
    // ScaleWidth() and ScaleHeight() must be read while scaleMode_ still holds the old mode, so
    // that user mode starts from the same coordinates.
    if (v == 0) {
        scaleWidth_ = ScaleWidth();
        scaleHeight_ = ScaleHeight();
    } else {
        scaleLeft_ = 0;
        scaleTop_ = 0;
    }
    scaleMode_ = v;
    return true;
}

float UserControl::toScaleX(double px) const {
    double t = twipsPerUnitX();
    // For 10 client pixels in mode 1 this gives scaleLeft_ plus 150. A zero or non-finite divisor,
    // as from an empty client in user mode, gives scaleLeft_.
    return static_cast<float>(scaleLeft_ + (t != 0 && std::isfinite(t) ? px * kTwipsPerPixel / t : 0.0));
}

float UserControl::toScaleY(double px) const {
    double t = twipsPerUnitY();
    return static_cast<float>(scaleTop_ + (t != 0 && std::isfinite(t) ? px * kTwipsPerPixel / t : 0.0));
}

// The inverse of toScaleX and toScaleY, in client pixels, with no guard: an empty client in user
// mode gives 0.
double UserControl::fromScaleX(float x) const { return (x - scaleLeft_) * twipsPerUnitX() / kTwipsPerPixel; }
double UserControl::fromScaleY(float y) const { return (y - scaleTop_) * twipsPerUnitY() / kTwipsPerPixel; }

void UserControl::updateCursor() {
    static const Qt::CursorShape shapes[16] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor};
    if (mousePointer_ == 0) {
        window_->unsetCursor();
    } else if (mousePointer_ == 99) {
        // An icon with no width falls back to the default cursor; QCursor takes a hot spot of -1
        // as the centre.
        if (mouseIcon_ && mouseIcon_->Width > 0) {
            QPixmap pm = QPixmap::fromImage(ToImage(*mouseIcon_));
            window_->setCursor(QCursor(pm, mouseIcon_->HotSpotX, mouseIcon_->HotSpotY));
        } else {
            window_->unsetCursor();
        }
    } else {
        window_->setCursor(QCursor(shapes[mousePointer_]));
    }
}

bool UserControl::PopupMenu(QMenu* menu, std::optional<std::int16_t> flags, std::optional<float> x,
                            std::optional<float> y, QAction* defaultMenu) {
    if (!menu) return false;
    QPoint pos = QCursor::pos();
    // Positions given in scale units become client pixels, rounded and clamped to ±1e6 so that a
    // huge or non-finite value cannot overflow int.
    if (x || y) {
        // A coordinate left out stays the pointer's.
        const QRect c = clientRect();
        auto px = [](double v) {
            return static_cast<int>(std::isfinite(v) ? std::clamp(std::round(v), -1e6, 1e6) : 0.0);
        };
        QPoint local = window_->mapFromGlobal(pos);
        if (x) local.setX(c.left() + px(fromScaleX(*x)));
        if (y) local.setY(c.top() + px(fromScaleY(*y)));
        pos = window_->mapToGlobal(local);
    }
    const int f = flags ? *flags : 0;
    // Flag 4 centres the menu on the point and flag 8 puts its right edge there, using the menu's
    // size hint; 4 wins when both are set. exec then blocks until the menu closes.
    if (f & 4)
        pos.rx() -= menu->sizeHint().width() / 2;
    else if (f & 8)
        pos.rx() -= menu->sizeHint().width();
    if (defaultMenu) menu->setDefaultAction(defaultMenu);
    menu->exec(pos);
    return true;
}

// ---- events ----

void UserControl::mousePress(QMouseEvent* e) {
    // Only the left, right and middle buttons have a Button code; the others raise nothing.
    if (ButtonCode(e->button()) == 0) return;
    // Positions are measured from the client's corner, so a press on the border gives negative
    // coordinates.
    const QPointF at = e->position() - clientRect().topLeft();
    std::int16_t button = ButtonCode(e->button());
    std::int16_t shift = ShiftBits(e->modifiers());
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    // Cleared so that the release of a fresh press raises Click again.
    afterDoubleClick_ = false;
    control_->UserControl_MouseDown(button, shift, x, y);
}

void UserControl::mouseRelease(QMouseEvent* e) {
    if (ButtonCode(e->button()) == 0) return;
    // The MouseUp handler may destroy the window; Click is then skipped. inside is computed before
    // that call for the same reason.
    QPointer<QWidget> alive(window_);
    const QPointF at = e->position() - clientRect().topLeft();
    std::int16_t button = ButtonCode(e->button());
    std::int16_t shift = ShiftBits(e->modifiers());
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    const bool inside = window_->rect().contains(e->position().toPoint());
    const bool wasDouble = afterDoubleClick_;
    afterDoubleClick_ = false;
    control_->UserControl_MouseUp(button, shift, x, y);
    if (!alive) return;
    // Click needs the release inside the window and not ending a double click.
    if (inside && !wasDouble) control_->UserControl_Click();
}

void UserControl::mouseDoubleClick(QMouseEvent* e) {
    if (ButtonCode(e->button()) == 0) return;
    // The second press of a double click raises DblClick in place of MouseDown.
    afterDoubleClick_ = true;
    control_->UserControl_DblClick();
}

void UserControl::mouseMove(QMouseEvent* e) {
    const QPointF at = e->position() - clientRect().topLeft();
    // Moves report every held button through ButtonBits and are not filtered the way presses are.
    std::int16_t button = ButtonBits(e->buttons());
    std::int16_t shift = ShiftBits(e->modifiers());
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    control_->UserControl_MouseMove(button, shift, x, y);
}

void UserControl::keyPress(QKeyEvent* e) {
    QPointer<QWidget> alive(window_);
    std::int16_t code = KeyCodeOf(e);
    std::int16_t shift = ShiftBits(e->modifiers());
    control_->UserControl_KeyDown(code, shift);
    // KeyPress follows KeyDown only while the window lives and only for keys KeyAsciiOf gives a
    // nonzero value.
    if (!alive) return;
    std::int16_t ascii = KeyAsciiOf(e);
    if (ascii != 0) control_->UserControl_KeyPress(ascii);
    e->accept();
}

void UserControl::keyRelease(QKeyEvent* e) {
    // Accepted before the auto-repeat check, so repeats stop here as well.
    e->accept();
    // The window system repeats a held key as release-press pairs; the key is not up until the real release.
    if (e->isAutoRepeat()) return;
    std::int16_t code = KeyCodeOf(e);
    std::int16_t shift = ShiftBits(e->modifiers());
    control_->UserControl_KeyUp(code, shift);
}

}  // namespace kelvo::surface
