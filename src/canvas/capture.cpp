// Freezing the window into the overlay: a screenshot of the active window (its outer size,
// title and menu bars included) goes through the clipboard into PictureWindowCapture, and the
// band below the chrome is painted into PictureFake at the window's top-left.

#include "forms/forms.h"
#include "canvas/procedures.h"
#include "platform/clipboard.h"
#include "platform/events.h"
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

// The single dispatches only let the window catch up; they never idle-wait, so a block shift
// that captures once per moved element does not slow down by the idle wait each time.
void Take_Window_Screenshot() {
    platform::Clipboard::Clear();
    platform::DoEventsNoWait();
    platform::PrintScreenActiveWindow();
    platform::DoEventsNoWait();
}

}  // namespace

void Capture_Canvas_To_PictureFake() {
    Form1& f = Forms().Form1();
    const State& s = S();
    Take_Window_Screenshot();

    platform::PictureBox& capture = f.PictureWindowCapture;
    capture.Move(capture.Left(), capture.Top(), s.SavedFormWidth, s.SavedFormHeight);
    // Without a picture on the clipboard the capture keeps what it held before.
    const platform::Picture shot = platform::Clipboard::GetData();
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
