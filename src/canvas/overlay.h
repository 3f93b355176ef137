#pragma once
// Pieces of the overlay gestures shared by the overlay's handlers and the canvas's, which
// track their outline (FakeShape on the overlay, Shape1 on the canvas) by the same rules.

#include <functional>
#include <string>

#include "platform/core/input_gate.h"
#include "platform/widgets/controls.h"

namespace kelvo {
class Form1;
}

namespace kelvo::canvas {

// Held by every step of a gesture on the overlay, from the input that starts it to its end: a
// tool armed, an element picked up, a press or a release on the overlay. Such a step dispatches
// events before it is done (the capture that freezes the window, the snap's wait, a text's face,
// the block shift), and a command run meanwhile would act on an element half drawn, dropped or
// resized: while one lives, the user's input is refused where it enters the program
// (platform::RefuseUserInput), keys that change no step excepted.
using GestureStep = platform::RefuseUserInput;

// One outline and the surfaces whose pointers steer the next press.
struct OutlineTrack {
    platform::Shape& outline;
    // The overlay or the canvas: takes every pointer in gesture mode, the ring's arrow in draw
    // mode.
    platform::Control& surface;
    // The main window: takes the pointers in draw mode.
    platform::Control& window;
    bool gestureMode;
    // Draw mode, before the zones: the fake control or the drawn element takes the outline's
    // width and height.
    std::function<void(float width, float height)> followSize;
};

// A pointer move over an outline, after the readout and the guards: the hit test (zones,
// pointer, grabbed edge), then the running rubber band, whole-outline move or edge drag. A
// negative size is not applied. X and Y are in the outline's container's twips.
void Track_Outline(const OutlineTrack& t, float X, float Y);

// Press on an outline that is shown while no edge drag runs: pointer 7 or 9 starts an edge
// drag, 15 a whole-outline drag; any other pointer does nothing.
void Start_Outline_Drag(const platform::Shape& outline, int pointer, float X, float Y);

// The element of `kind` with the kind's current index ("richtextbox", "picture", "hotspot",
// "label"); nullptr for another kind or a missing member.
platform::Control* Current_Element(Form1& f, const std::string& kind);

// The overlay's fake control of `kind`; nullptr for another kind.
platform::Control* Fake_Control(Form1& f, const std::string& kind);

// Ends draw mode: the drag flags, ElementKind and DrawArmed cleared, the arrow pointers, the
// outline and the overlay taken down, the scroll bars and the File, Preview and Options menus
// given back.
void Tear_Down_Draw(Form1& f);

}  // namespace kelvo::canvas
