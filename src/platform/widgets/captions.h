#pragma once
// How the captions of a form's controls fit them, as the window draws them: each caption is
// measured with its control's font against the room the style leaves for the text, within the part
// of the control that its containers and the form's client area leave visible.

#include <string>
#include <vector>

namespace kelvo::platform {

class Control;
class Form;

struct CaptionFit {
    const Control* control = nullptr;
    std::string caption;
    // Pixels. A label's text wraps within its width when WordWrap is on, else each line must fit.
    int neededWidth = 0, roomWidth = 0;
    int neededHeight = 0, roomHeight = 0;
    bool Fits() const { return neededWidth <= roomWidth && neededHeight <= roomHeight; }
};

// Every label, command button, option button and check box on the form that has a caption and a
// size (loaded members of control arrays too, shown or not), in the order the window holds them;
// left out is a control that its containers hide whole at their present size (a panel's part
// that shows only once the panel grows).
std::vector<CaptionFit> MeasureCaptions(const Form& form);

}  // namespace kelvo::platform
