#pragma once
// The user's input as the window system brings it: the mouse and keys are delivered to a form's
// window (offscreen, at once), which routes them to the widget under the pointer or with the
// focus, and menus are chosen by clicking through the menu bar and its popups. Everything the
// program does with such input (the gate of the user's input, the window's routing, popups,
// access keys, the controls' own events) then runs as for a real user, unlike a handler called
// from code.

#include <qnamespace.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvo::platform {
class Control;
class Form;
class Menu;
}  // namespace kelvo::platform

namespace kelvo::test {

// The form's window shown (offscreen) and active, so that it takes input.
void ShowForInput(platform::Form& form);

// At the middle of the control's visible part (or `xPx`, `yPx` pixels into the control).
void Press(platform::Control& c, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
void Release(platform::Control& c, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
void Click(platform::Control& c, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
void ClickAt(platform::Control& c, int xPx, int yPx);
void DoubleClick(platform::Control& c);
// At the middle of the largest part that the control's mask leaves drawn (a face its mask picture
// shapes), where a user would click it; the plain middle when it has no mask.
void ClickDrawn(platform::Control& c, Qt::MouseButton b = Qt::LeftButton);
void DoubleClickDrawn(platform::Control& c);
// The pointer moved over the control with no button held (to `xPx`, `yPx` pixels into it). The
// control takes the move also when the pointer stood there already (left there by an earlier
// test, which the window system remembers): it leaves the spot and comes back, as a user's would.
void MoveOver(platform::Control& c);
void MoveTo(platform::Control& c, int xPx, int yPx);
// A drag with the left button: pressed at `fromPx`, moved with the button held to `toPx`, and
// released there (pixels into the control).
void Drag(platform::Control& c, int fromXPx, int fromYPx, int toXPx, int toYPx);
// The wheel turned one notch down over the control.
void Wheel(platform::Control& c);

// A key pressed and released in the form's window: it goes to the widget with the focus, which
// `focus` takes first when given.
void Key(platform::Form& form, Qt::Key key, Qt::KeyboardModifiers mods = {}, platform::Control* focus = nullptr);

// Clicks the item's menu in the menu bar, then the item in each popup that opens on the way.
// True when the item's own click was delivered, false when the way ended at a popup that did
// not open.
bool ChooseMenu(platform::Menu& item);

// The menus left open (a menu bar's popup opened by its access key) closed.
void CloseMenus();

// The window's close box clicked.
void CloseBox(platform::Form& form);

// Runs `work` once, from the event loop, right after the control has taken its next press (or
// release): inside whatever that input's handler dispatches before it is done, where the input a
// user gives meanwhile comes in.
enum class Taken { Press, Release };
void DuringHandlerOf(platform::Control& c, Taken input, std::function<void()> work);

// The widgets the pointer enters while this lives, watched across the whole application.
class EnteredWidgets {
public:
    EnteredWidgets();
    ~EnteredWidgets();
    EnteredWidgets(const EnteredWidgets&) = delete;
    EnteredWidgets& operator=(const EnteredWidgets&) = delete;
    // How many entries, of any widget.
    std::size_t Count() const;
    // The places in `controls` of those entered, in the order they were (a null one is never).
    std::vector<int> Among(const std::vector<platform::Control*>& controls) const;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace kelvo::test
