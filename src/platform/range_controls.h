#pragma once
// Controls that hold a value in a range: scroll bars, the slider and the progress bar.

#include <functional>

#include "platform/control.h"

namespace kelvo::platform {

// Scroll bars: Change fires only when Value really changes (from code or the user);
// Scroll fires while the thumb is dragged. Min may lie above Max.
class ScrollBar : public Control {
public:
    ScrollBar(Control* container, bool vertical);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Value() const { return value_; }
    // A value out of the Min..Max range is refused (false, the value kept): an invalid property
    // value to the caller.
    bool setValue(int v);
    int SmallChange() const { return small_; }
    void setSmallChange(int v);
    int LargeChange() const { return large_; }
    void setLargeChange(int v);
    bool Vertical() const { return vertical_; }
    std::function<void()> Change, Scroll;
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void sync();
    int min_ = 0, max_ = 32767, value_ = 0, small_ = 1, large_ = 1;
    int pressValue_ = 0;
    bool vertical_;
    bool syncing_ = false;
};
class VScrollBar : public ScrollBar {
public:
    explicit VScrollBar(Control* container) : ScrollBar(container, true) {}
};
class HScrollBar : public ScrollBar {
public:
    explicit HScrollBar(Control* container) : ScrollBar(container, false) {}
};

class Slider : public Control {
public:
    explicit Slider(Control* container, bool vertical = false);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Value() const { return value_; }
    // Clamped to Min..Max; Change fires on a real change.
    void setValue(int v);
    std::function<void()> Change, Scroll;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void sync();
    int min_ = 0, max_ = 10, value_ = 0;
    int pressValue_ = 0;
    bool vertical_;
    bool syncing_ = false;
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
