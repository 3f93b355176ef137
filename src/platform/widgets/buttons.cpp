/*
 * Three controls whose Qt widgets are made late: each constructor passes Deferred and calls
 * makeWidgetIfShown, makeWidget builds the widget and wires its click, and applyState copies the
 * held fields onto it. Every setter stores its field first and touches the widget only when
 * madeWidget returns one, so values set before the widget exists reach it later through
 * applyState. Option buttons keep their own exclusivity across their container, and the option
 * button and check box fire Click only when their value changes.
 */
#include "platform/widgets/buttons.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/core/platform_p.h"

namespace kelvo::platform {

// ---------------------------------------------------------------------------------------------
// CommandButton

CommandButton::CommandButton(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* CommandButton::makeWidget() {
    auto* b = MakeWidget<QPushButton>();
    QObject::connect(b, &QPushButton::clicked, [this] {
        if (Click) Click();
    });
    return b;
}
// Uses the made widget without a null check, so it must only run once the widget exists.
void CommandButton::applyState() {
    auto* b = static_cast<QPushButton*>(madeWidget());
    b->setText(ToQ(caption_));
    b->setDefault(default_);
    // Goes through setPicture so the icon follows the present Style.
    setPicture(picture_);
}
void CommandButton::setCaption(const std::string& c) {
    caption_ = c;
    if (auto* b = static_cast<QPushButton*>(madeWidget())) b->setText(ToQ(c));
}
void CommandButton::setStyle(int s) {
    style_ = s;
    setPicture(picture_);
}
void CommandButton::setPicture(const Picture& p) {
    picture_ = p;
    auto* b = static_cast<QPushButton*>(madeWidget());
    if (!b) return;
    // Only the graphical style (1) with a non-empty picture shows an icon, at the picture's pixel
    // size; any other case clears it, so setting Style back to 0 drops a shown icon.
    if (style_ == 1 && !p.empty()) {
        b->setIcon(QIcon(QPixmap::fromImage(p.image())));
        b->setIconSize(QSize(p.widthPx(), p.heightPx()));
    } else {
        b->setIcon(QIcon());
    }
}
void CommandButton::setDefault(bool d) {
    default_ = d;
    if (auto* b = static_cast<QPushButton*>(madeWidget())) b->setDefault(d);
}
void CommandButton::press() {
    // A press from code is ignored while the control is disabled, as a disabled push button sends
    // no clicked.
    if (Enabled() && Click) Click();
}
void CommandButton::applyColors() {
    Control::applyColors();
    QWidget* w = madeWidget();
    // Only graphical buttons take BackColor as the button colour; standard ones keep the style's
    // palette.
    if (!w || style_ != 1) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Button, ToQColor(BackColor()));
    w->setPalette(pal);
}
void CommandButton::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const CommandButton*>(&from)) {
        // Style is copied before the picture so setPicture decides the icon by the source's style.
        style_ = o->style_;
        setPicture(o->picture_);
        setCaption(o->caption_);
    }
}

// ---------------------------------------------------------------------------------------------
// OptionButton, CheckBox

OptionButton::OptionButton(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* OptionButton::makeWidget() {
    auto* r = MakeWidget<QRadioButton>();
    r->setAutoExclusive(false);  // exclusivity follows our own Value
    QObject::connect(r, &QRadioButton::clicked, [this] {
        // With auto-exclusivity off, a click on a checked radio unchecks it; putting the widget
        // back to value_ first and then setting true keeps a selected button selected, and
        // setValue fires Click only when it was not selected.
        if (auto* r2 = static_cast<QRadioButton*>(madeWidget())) r2->setChecked(value_);
        setValue(true);
    });
    return r;
}
void OptionButton::applyState() {
    auto* r = static_cast<QRadioButton*>(madeWidget());
    r->setText(ToQ(caption_));
    r->setChecked(value_);
}
void OptionButton::setCaption(const std::string& c) {
    caption_ = c;
    if (auto* r = static_cast<QRadioButton*>(madeWidget())) r->setText(ToQ(c));
}
void OptionButton::setValue(bool v) {
    const bool was = value_;
    value_ = v;
    if (auto* r = static_cast<QRadioButton*>(madeWidget())) r->setChecked(v);
    if (!v) return;
    // Clear the other option buttons of the same container, their widgets made or not.
    QWidget* own = placeWidget();
    // Walks the siblings of this control's placement widget, so only buttons of the same container
    // are cleared.
    if (QWidget* parent = own ? own->parentWidget() : nullptr) {
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w == own) continue;
            // Matching placeWidget skips widgets that are only parts of another control.
            if (auto* other = dynamic_cast<OptionButton*>(Control::FromWidget(w));
                other && other->placeWidget() == w && other->value_) {
                // Writes the field directly instead of calling setValue(false), so cleared buttons
                // fire no Click and do not walk the container again.
                other->value_ = false;
                if (auto* r = static_cast<QRadioButton*>(other->madeWidget())) r->setChecked(false);
            }
        }
    }
    // Click comes after the others are cleared, so a handler already sees one selected button.
    if (!was && Click) Click();
}
void OptionButton::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const OptionButton*>(&from)) setCaption(o->caption_);
}

CheckBox::CheckBox(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* CheckBox::makeWidget() {
    auto* c = MakeWidget<QCheckBox>();
    // A user click only gives 0 or 1; the grey state 2 comes only from code.
    QObject::connect(c, &QCheckBox::clicked, [this](bool on) { setValue(on ? 1 : 0); });
    return c;
}
void CheckBox::applyState() {
    auto* b = static_cast<QCheckBox*>(madeWidget());
    b->setText(ToQ(caption_));
    b->setCheckState(value_ == 1 ? Qt::Checked : value_ == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    // Alignment 0 leaves the widget's own layout direction as it is.
    if (alignment_ != 0) setAlignment(alignment_);
}
void CheckBox::setCaption(const std::string& c) {
    caption_ = c;
    if (auto* b = static_cast<QCheckBox*>(madeWidget())) b->setText(ToQ(c));
}
void CheckBox::setValue(int v) {
    const int was = value_;
    value_ = v;
    if (auto* b = static_cast<QCheckBox*>(madeWidget()))
        b->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    // Setting the value it already holds fires nothing.
    if (was != v && Click) Click();
}
void CheckBox::setAlignment(int a) {
    alignment_ = a;
    if (QWidget* w = madeWidget()) w->setLayoutDirection(a == 1 ? Qt::RightToLeft : Qt::LeftToRight);
}
void CheckBox::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const CheckBox*>(&from)) {
        setCaption(o->caption_);
        setAlignment(o->alignment_);
    }
}

}  // namespace kelvo::platform
