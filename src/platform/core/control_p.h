#pragma once
// What the control base and its event translation share, within the layer only.

#include "platform/core/control.h"
#include "platform/core/form.h"

namespace kelvo::platform {

// The widget property that names the control a widget belongs to.
extern const char* const kControlProperty;

// True for a control unloaded while an event of its may still run: it raises no further event.
bool Released(const Control* c);

// The control a form's preview handler sees the key of, for the length of that handler.
class KeySourceScope {
public:
    KeySourceScope(Form& f, const Control* source) : form_(f), outer_(f.keySource_) { f.keySource_ = source; }
    ~KeySourceScope() { form_.keySource_ = outer_; }
    KeySourceScope(const KeySourceScope&) = delete;
    KeySourceScope& operator=(const KeySourceScope&) = delete;

private:
    Form& form_;
    const Control* outer_;
};

}  // namespace kelvo::platform
