#pragma once
// The user's input refused while the program finishes what one of the user's changes began.
//
// Some work dispatches events while it runs, so that the windows keep drawing (a text's face is
// drawn by another process meanwhile), and yet must not have a command run in its middle: the
// command would act on a page half changed, before the change is a step. While a RefuseUserInput
// lives, the input that comes from the window system is refused at its entry into the program,
// whatever control, menu or key it is meant for, as greyed menus would refuse it:
// - a press, a double-click, a key or a window's close box gives a beep and does nothing (a menu
//   clicked does not open, a key typed reaches no handler); the pointer's moves and the wheel are
//   swallowed quietly;
// - a press or key refused takes its moves and its release with it, also when they come after
//   the scope has ended, so that no half gesture reaches a control;
// - the release of a press made before the scope began (the click whose handler started the
//   work) is kept and delivered once the last scope has ended, from the event loop, after the
//   work, as it would have come had the work not dispatched events.
// Not refused: what the program raises from code (handlers it calls, SendKeys), timers, paints,
// sockets, and any input to a modal dialog opened meanwhile (a message the work asks the user).
// Nor is input that changes no step: a key the program names as one that only shows or hides what
// is on screen (LetStepFreeKeyPass) reaches the windows and their handlers, with its repeats and its
// release, as at any other time, whatever modifier is held with it.
// Scopes nest; the refusal ends with the outermost.

namespace kelvo::platform {

class RefuseUserInput {
public:
    RefuseUserInput();
    ~RefuseUserInput();
    RefuseUserInput(const RefuseUserInput&) = delete;
    RefuseUserInput& operator=(const RefuseUserInput&) = delete;
};

// Names a key that changes no step, by its key code as the forms' key events give it (vbKeyF2):
// from now on it passes while the user's input is refused. The program names such a key where it
// connects its handler; naming it again changes nothing.
void LetStepFreeKeyPass(int keyCode);

}  // namespace kelvo::platform
