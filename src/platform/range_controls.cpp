/*
 * Wraps the Qt scroll bar, slider and progress bar behind Controls whose Min, Max and Value live
 * in fields, so they can be set before any Qt widget exists. sync copies the fields into the
 * widget while syncing_ is set, so the widget's own valueChanged does not come back as a Change.
 * User moves go the other way, through the connected lambdas into value_ and then Change or
 * Scroll. A drag raises Scroll on each step and one Change on release when the value differs from
 * where it began.
 */
#include "platform/range_controls.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "platform/platform_p.h"

namespace kelvo::platform {

// The base gets Deferred{} instead of a widget, so sync finds none until makeWidget has run;
// values set before that stay in the fields and applyState pushes them through sync.
ScrollBar::ScrollBar(Control* container, bool vertical)
    : Control(container, Deferred{}), vertical_(vertical) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* ScrollBar::makeWidget() {
    auto* sb = MakeWidget<QScrollBar>(vertical_ ? Qt::Vertical : Qt::Horizontal);
    QObject::connect(sb, &QScrollBar::valueChanged, [this, sb](int v) {
        if (syncing_) return;
        // Qt only knows lo..hi, so a reversed bar is mirrored: with Min 10 and Max 0, a Qt value
        // of 7 is Value 3, and sync maps it back the same way.
        if (min_ > max_) v = min_ + max_ - v;  // shown reversed
        if (v == value_) return;
        value_ = v;
        // While the thumb is held each step raises only Scroll; the release handler then raises
        // the single Change.
        if (sb->isSliderDown()) {
            if (Scroll) Scroll();
        } else if (Change) {
            Change();
        }
    });
    // pressValue_ keeps the value at the start of a drag, so a drag that ends where it began
    // raises no Change.
    QObject::connect(sb, &QScrollBar::sliderPressed, [this] { pressValue_ = value_; });
    QObject::connect(sb, &QScrollBar::sliderReleased, [this] {
        if (value_ != pressValue_ && Change) Change();
    });
    return sb;
}
void ScrollBar::applyState() { sync(); }

void ScrollBar::sync() {
    auto* sb = static_cast<QScrollBar*>(madeWidget());
    if (!sb) return;
    // While this is set the valueChanged handler ignores what setRange and setValue emit, so a
    // value set from code fires Change once, from the setter.
    syncing_ = true;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    sb->setRange(lo, hi);
    sb->setSingleStep(small_);
    sb->setPageStep(large_);
    sb->setValue(min_ > max_ ? min_ + max_ - value_ : value_);
    syncing_ = false;
}

void ScrollBar::setMin(int v) {
    min_ = v;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // Narrowing the range pulls Value in: with Value 50 and a new Max of 20, Value becomes 20 and
    // Change fires once, after the widget is updated.
    const int clamped = std::clamp(value_, lo, hi);
    const bool changed = clamped != value_;
    value_ = clamped;
    sync();
    if (changed && Change) Change();
}
void ScrollBar::setMax(int v) {
    max_ = v;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    const int clamped = std::clamp(value_, lo, hi);
    const bool changed = clamped != value_;
    value_ = clamped;
    sync();
    if (changed && Change) Change();
}
bool ScrollBar::setValue(int v) {
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // The bounds are the ordered pair, so with Min above Max any value between the two is
    // accepted.
    if (v < lo || v > hi) return false;
    if (v == value_) return true;
    value_ = v;
    sync();
    if (Change) Change();
    return true;
}
void ScrollBar::setSmallChange(int v) {
    small_ = v;
    sync();
}
void ScrollBar::setLargeChange(int v) {
    large_ = v;
    sync();
}
void ScrollBar::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const ScrollBar*>(&from)) {
        min_ = o->min_;
        max_ = o->max_;
        value_ = o->value_;
        small_ = o->small_;
        large_ = o->large_;
        sync();
    }
}

Slider::Slider(Control* container, bool vertical) : Control(container, Deferred{}), vertical_(vertical) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* Slider::makeWidget() {
    auto* s = MakeWidget<QSlider>(vertical_ ? Qt::Vertical : Qt::Horizontal);
    if (vertical_) s->setInvertedAppearance(true);  // a vertical slider has Min on top
    QObject::connect(s, &QSlider::valueChanged, [this, s](int v) {
        if (syncing_ || v == value_) return;
        value_ = v;
        if (s->isSliderDown()) {
            if (Scroll) Scroll();
        } else if (Change) {
            Change();
        }
    });
    QObject::connect(s, &QSlider::sliderPressed, [this] { pressValue_ = value_; });
    QObject::connect(s, &QSlider::sliderReleased, [this] {
        if (value_ != pressValue_ && Change) Change();
    });
    return s;
}
void Slider::applyState() { sync(); }
void Slider::sync() {
    auto* s = static_cast<QSlider*>(madeWidget());
    if (!s) return;
    syncing_ = true;
    s->setRange(std::min(min_, max_), std::max(min_, max_));
    s->setValue(value_);
    syncing_ = false;
}
void Slider::setMin(int v) {
    min_ = v;
    // setValue clamps value_ into the new range and fires Change if that moved it; the sync after
    // it still pushes the new range when the value stayed put.
    setValue(value_);
    sync();
}
void Slider::setMax(int v) {
    max_ = v;
    setValue(value_);
    sync();
}
void Slider::setValue(int v) {
    // Unlike ScrollBar::setValue this clamps instead of refusing: with range 0..10, setValue(15)
    // gives 10.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == value_) return;
    value_ = v;
    sync();
    if (Change) Change();
}

// Unlike the other two, the progress bar builds its widget at once, so widget() is there for the
// calls below.
ProgressBar::ProgressBar(Control* container) : Control(container, MakeWidget<QProgressBar>()) {
    customMouse_ = false;
    static_cast<QProgressBar*>(widget())->setTextVisible(false);
    sync();
}
void ProgressBar::sync() {
    auto* p = static_cast<QProgressBar*>(widget());
    if (!p) return;
    // Hundredths keep fractional values visible.
    p->setRange(int(std::lround(min_ * 100)), int(std::lround(max_ * 100)));
    // With Min 0, Max 10 and Value 2.5 the widget gets range 0..1000 and value 250.
    p->setValue(int(std::lround(value_ * 100)));
}
void ProgressBar::setMin(float v) {
    min_ = v;
    if (value_ < min_) value_ = min_;
    sync();
}
void ProgressBar::setMax(float v) {
    max_ = v;
    if (value_ > max_) value_ = max_;
    sync();
}
bool ProgressBar::setValue(float v) {
    if (v < min_ || v > max_) return false;
    value_ = v;
    sync();
    return true;
}

}  // namespace kelvo::platform
