#pragma once
// The image control and the shape.

#include "platform/core/control.h"
#include "platform/pictures/picture.h"

namespace kelvo::platform {

class ImageControl : public Control {
public:
    explicit ImageControl(Control* container);
    const Picture& picture() const { return picture_; }
    // Without Stretch the control takes the picture's size.
    void setPicture(const Picture& p);
    bool Stretch() const { return stretch_; }
    void setStretch(bool s);
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    Picture picture_;
    bool stretch_ = false;
};
using Image = ImageControl;

// A lightweight rectangle drawn on its container, its border one pixel wide; mouse events pass
// through it.
class Shape : public Control {
public:
    explicit Shape(Control* container);
    // 0 transparent, 1 opaque (BackColor fills first).
    int BackStyle() const { return backStyle_; }
    void setBackStyle(int s);
    Color BorderColor() const { return borderColor_; }
    void setBorderColor(Color c);
    // 0 transparent, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int s);
    Color FillColor() const { return fillColor_; }
    void setFillColor(Color c);
    // 0 solid, 1 transparent, 2 horizontal, 3 vertical, 4 upward diagonal,
    // 5 downward diagonal, 6 cross, 7 diagonal cross.
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int s);
    void copyDesign(const Control& from) override;

private:
    void applyColors() override;
    int backStyle_ = 0;
    Color borderColor_ = vbWindowText;
    int borderStyle_ = 1;
    Color fillColor_ = vbBlack;
    int fillStyle_ = 1;
};

}  // namespace kelvo::platform
