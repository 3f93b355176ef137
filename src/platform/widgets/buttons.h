#pragma once
// Command buttons, option buttons and check boxes.

#include <string>

#include "platform/core/control.h"
#include "platform/pictures/picture.h"

namespace kelvo::platform {

class CommandButton : public Control {
public:
    explicit CommandButton(Control* container);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // 0 standard, 1 graphical (shows Picture).
    int Style() const { return style_; }
    void setStyle(int s);
    const Picture& picture() const { return picture_; }
    void setPicture(const Picture& p);
    bool Default() const { return default_; }
    void setDefault(bool d);
    // Presses the button from code (Value = True).
    void press();
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void applyColors() override;
    std::string caption_;
    int style_ = 0;
    Picture picture_;
    bool default_ = false;
};

class OptionButton : public Control {
public:
    explicit OptionButton(Control* container);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // Setting True clears the other option buttons of the same container and fires Click
    // when the button was not already selected.
    bool Value() const { return value_; }
    void setValue(bool v);
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    std::string caption_;
    bool value_ = false;
};

class CheckBox : public Control {
public:
    explicit CheckBox(Control* container);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // 0 unchecked, 1 checked, 2 grey. Setting a different value fires Click.
    int Value() const { return value_; }
    void setValue(int v);
    // 0 text right of the box, 1 text left.
    int Alignment() const { return alignment_; }
    void setAlignment(int a);
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    std::string caption_;
    int value_ = 0;
    int alignment_ = 0;
};

}  // namespace kelvo::platform
