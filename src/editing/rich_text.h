#pragma once
// Reaching the edit box of a text element from the commands that address CurrentTextIndex.

#include "forms/forms.h"
#include "platform/widgets/richtextbox.h"
#include "shared/state.h"

namespace kelvo::editing {

using platform::RichTextBox;

// Runs `step` on the edit box of CurrentTextIndex; nothing when that element has none.
template <typename Step>
void With_Current_Editor(Step&& step) {
    if (RichTextBox* box = Forms().Form1().RTBReal.at(S().CurrentTextIndex)) step(*box);
}

}  // namespace kelvo::editing
