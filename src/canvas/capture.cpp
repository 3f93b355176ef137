// Freezing the window into the overlay: an image of the active window (its outer size, title
// and menu bars included) is taken into PictureWindowCapture, and the band below the chrome is
// painted into PictureFake at the window's top-left. The image is taken directly, so the system
// clipboard keeps what the user or the element clipboard put there.

#include "canvas/procedures.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "platform/core/form.h"
#include "shared/state.h"

namespace kelvo::canvas {

namespace {

struct CaptureBand {
    float top;     // twips below the window's top edge where the client area starts
    float height;  // twips
};

// Where the client area lies in a screenshot of the window, by the platform's chrome.
CaptureBand Client_Band(const State& s) {
    if (s.WindowsVersionName == "Windows XP") return {690, s.SavedFormHeight - 450};
    return {570, s.SavedFormHeight - 390};
}

// The dispatch only lets the window catch up; it never idle-waits. Empty when no window of the
// program is active.
platform::Picture Take_Window_Screenshot() {
    platform::DoEventsNoWait();
    const platform::Form* active = platform::Form::ActiveForm();
    return active ? active->CaptureWindow() : platform::Picture();
}

int& Frozen_Image_Holds() {
    static int holds = 0;
    return holds;
}

}  // namespace

FrozenImageKept::FrozenImageKept() { ++Frozen_Image_Holds(); }
FrozenImageKept::~FrozenImageKept() { --Frozen_Image_Holds(); }

void Capture_Canvas_To_PictureFake() {
    Form1& f = Forms().Form1();
    const State& s = S();
    if (Frozen_Image_Holds() > 0 && f.PictureFake.Visible()) return;
    // The page reader draws its hotspots through the tools: nobody sees the overlay during a
    // load, and a capture per element would draw the whole growing page each time.
    const platform::Picture shot = s.PageLoadPending == 1 ? platform::Picture() : Take_Window_Screenshot();

    platform::PictureBox& capture = f.PictureWindowCapture;
    capture.Move(capture.Left(), capture.Top(), s.SavedFormWidth, s.SavedFormHeight);
    // Without an active window the capture keeps what it held before.
    if (!shot.empty()) capture.PaintPicture(shot, 0, 0);

    const CaptureBand band = Client_Band(s);
    platform::PictureBox& fake = f.PictureFake;
    fake.Move(fake.Left(), fake.Top(), s.SavedFormWidth, s.SavedFormHeight);
    if (band.height > 0)
        fake.PaintPicture(capture.Image(), 0, 0, s.SavedFormWidth, band.height, 0, band.top, s.SavedFormWidth,
                          band.height);
    fake.setVisible(true);
}

}  // namespace kelvo::canvas
