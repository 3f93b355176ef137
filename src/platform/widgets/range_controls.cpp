/*
 * Connects Qt slider widgets to the controls' stored values. RangeControl::connectMoves turns the
 * user's moves of a widget into value_ and the Scroll or Change events. Each control's sync pushes
 * its range and value the other way, with syncing_ set so that its own moves raise nothing.
 * ScrollBar and Slider create their widget on demand and sync it in applyState; ProgressBar builds
 * its widget at once. Every setter stores the new state before syncing, so the state stays right
 * while no widget exists.
 */
#include "platform/widgets/range_controls.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "platform/core/platform_p.h"

namespace kelvo::platform {

RangeControl::RangeControl(Control* container, bool vertical)
    : Control(container, Deferred{}), vertical_(vertical) {
    customMouse_ = false;
}

void RangeControl::connectMoves(QAbstractSlider* widget) {
    // While the thumb is held, a move counts as Scroll. A click on the track, a key or the wheel
    // counts as Change.
    QObject::connect(widget, &QAbstractSlider::valueChanged, [this, widget](int position) {
        if (syncing_) return;
        const int v = valueAt(position);
        if (v == value_) return;
        value_ = v;
        if (widget->isSliderDown()) {
            if (Scroll) Scroll();
        } else if (Change) {
            Change();
        }
    });
    // The value at the press lets the release fire Change once, and only when the drag ended on
    // another value.
    QObject::connect(widget, &QAbstractSlider::sliderPressed, [this] { pressValue_ = value_; });
    QObject::connect(widget, &QAbstractSlider::sliderReleased, [this] {
        if (value_ != pressValue_ && Change) Change();
    });
}

ScrollBar::ScrollBar(Control* container, bool vertical) : RangeControl(container, vertical) {
    makeWidgetIfShown();
}
QWidget* ScrollBar::makeWidget() {
    auto* sb = MakeWidget<QScrollBar>(vertical_ ? Qt::Vertical : Qt::Horizontal);
    connectMoves(sb);
    return sb;
}
void ScrollBar::applyState() { sync(); }

void ScrollBar::sync() {
    auto* sb = static_cast<QScrollBar*>(madeWidget());
    if (!sb) return;
    syncing_ = true;
    // Qt needs the lower bound first. With Min above Max, valueAt mirrors the value: Min 10, Max 0
    // and value 3 put the widget at 10 + 0 - 3 = 7.
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    sb->setRange(lo, hi);
    sb->setSingleStep(small_);
    sb->setPageStep(large_);
    sb->setValue(valueAt(value_));  // the mirror is its own inverse
    syncing_ = false;
}

void ScrollBar::setMin(int v) {
    min_ = v;
    keepValueInRange();
}
void ScrollBar::setMax(int v) {
    max_ = v;
    keepValueInRange();
}
void ScrollBar::keepValueInRange() {
    // sync runs even when the value is unchanged so that the widget gets the new range. Example:
    // value 50 and then setMax(20) gives value 20 and one Change.
    const int clamped = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
    const bool changed = clamped != value_;
    value_ = clamped;
    sync();
    if (changed && Change) Change();
}
bool ScrollBar::setValue(int v) {
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // A value out of range is refused; the same value is accepted without a Change.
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
    // The fields are copied directly rather than through the setters, so no Change fires.
    if (auto* o = dynamic_cast<const ScrollBar*>(&from)) {
        min_ = o->min_;
        max_ = o->max_;
        value_ = o->value_;
        small_ = o->small_;
        large_ = o->large_;
        sync();
    }
}

Slider::Slider(Control* container, bool vertical) : RangeControl(container, vertical) { makeWidgetIfShown(); }
QWidget* Slider::makeWidget() {
    auto* s = MakeWidget<QSlider>(vertical_ ? Qt::Vertical : Qt::Horizontal);
    if (vertical_) s->setInvertedAppearance(true);  // a vertical slider has Min on top
    connectMoves(s);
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
    // setValue clamps the value and fires Change if that moved it. sync follows because setValue
    // returns early when the value stays the same, and the new range must still reach the widget.
    setValue(value_);
    sync();
}
void Slider::setMax(int v) {
    max_ = v;
    setValue(value_);
    sync();
}
void Slider::setValue(int v) {
    // Unlike ScrollBar, an out-of-range value is clamped, not refused.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == value_) return;
    value_ = v;
    sync();
    if (Change) Change();
}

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
    // Example: Min 0, Max 1 and Value 0.5 give the widget a range of 0..100 and the position 50.
    p->setValue(int(std::lround(value_ * 100)));
}
void ProgressBar::setMin(float v) {
    min_ = v;
    // The value is pulled into the new range quietly, because a progress bar has no Change event.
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
