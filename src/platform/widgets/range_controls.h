#pragma once
// Controls that hold a value in a range: scroll bars, the slider and the progress bar.

#include <functional>

#include "platform/core/control.h"

class QAbstractSlider;

namespace kelvo::platform {

// What scroll bars and the slider share: a value the user moves with a thumb. Scroll fires while
// the thumb is dragged, Change for any other move of the value and once more when a dragged thumb
// is let go elsewhere than it was taken.
class RangeControl : public Control {
public:
    int Value() const { return value_; }
    std::function<void()> Change, Scroll;

protected:
    RangeControl(Control* container, bool vertical);
    // Connects the widget's moves to the value and the events; nothing fires while syncing_ is
    // set (the control moving its own widget).
    void connectMoves(QAbstractSlider* widget);
    // The value a position of the widget stands for.
    virtual int valueAt(int position) const { return position; }

    int value_ = 0;
    bool vertical_;
    bool syncing_ = false;

private:
    int pressValue_ = 0;
};

// Scroll bars: Change fires only when Value really changes (from code or the user);
// Scroll fires while the thumb is dragged. Min may lie above Max.
class ScrollBar : public RangeControl {
public:
    ScrollBar(Control* container, bool vertical);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    // A value out of the Min..Max range is refused (false, the value kept): an invalid property
    // value to the caller.
    bool setValue(int v);
    int SmallChange() const { return small_; }
    void setSmallChange(int v);
    int LargeChange() const { return large_; }
    void setLargeChange(int v);
    bool Vertical() const { return vertical_; }
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    // The widget runs from the lower bound up: with Min above Max it shows the value mirrored.
    int valueAt(int position) const override { return min_ > max_ ? min_ + max_ - position : position; }
    void sync();
    // After a new Min or Max: the value clamped into the range, and Change when that moved it.
    void keepValueInRange();
    int min_ = 0, max_ = 32767, small_ = 1, large_ = 1;
};
class VScrollBar : public ScrollBar {
public:
    explicit VScrollBar(Control* container) : ScrollBar(container, true) {}
};
class HScrollBar : public ScrollBar {
public:
    explicit HScrollBar(Control* container) : ScrollBar(container, false) {}
};

class Slider : public RangeControl {
public:
    explicit Slider(Control* container, bool vertical = false);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    // Clamped to Min..Max; Change fires on a real change.
    void setValue(int v);

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void sync();
    int min_ = 0, max_ = 10;
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(Control* container);
    float Min() const { return min_; }
    void setMin(float v);
    float Max() const { return max_; }
    void setMax(float v);
    float Value() const { return value_; }
    // Out of Min..Max is refused (false).
    bool setValue(float v);

private:
    void sync();
    float min_ = 0, max_ = 100, value_ = 0;
};

}  // namespace kelvo::platform
