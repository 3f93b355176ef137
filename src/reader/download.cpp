// Web picture download with the download window Form2: the question, a pass over the page's
// picture names with five tries each, the Retry/Cancel question, Cancel Download.

#include <cmath>
#include <exception>
#include <filesystem>

#include "codecs/load_png.h"
#include "codecs/picture_box_surface.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "platform/net/web_download.h"
#include "platform/pictures/picture.h"
#include "reader/reader_p.h"
#include "shared/app_path.h"
#include "shared/picture_header.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "shared/web_address.h"

namespace kelvo::reader {

namespace {

platform::FetchRequest& Limits() {
    static platform::FetchRequest limits;
    return limits;
}

// A pass ends when every picture came, when the user cancels, or when a picture that came finds
// no room in the working area (the page cannot be loaded whole: no more is downloaded).
enum class PassOutcome { Done, Cancelled, NoRoom };
// How the tries of one name ended: the picture came, the user gave up at the Retry/Cancel
// question, pressed Cancel Download, or the picture found no room.
enum class NameOutcome { Got, GivenUp, Cancelled, NoRoom };

bool CancelPressed() { return S().CancelDownload == 1; }

// Cancel Download is looked at while a try waits for the server, so that it ends the try at once.
bool CancelWhileWaiting() {
    if (WaitingForServer()) WaitingForServer()();
    return CancelPressed();
}

// The type a downloaded picture is shown as: its name's, else (a server's root) its bytes'.
std::string ShownType(const std::string& file, const std::string& name) {
    const std::string type = LCase(Right(name, 3));
    if (type == "bmp" || type == "jpg" || type == "gif" || type == "png") return type;
    const auto shown = PictureFileType(file);
    return shown ? shown->substr(1) : type;
}

// Shows a downloaded picture in the window; false when it is not a picture of its kind.
bool ShowPicture(Form2& f2, const std::string& file, const std::string& name) {
    const std::string type = ShownType(file, name);
    if (type == "bmp" || type == "jpg" || type == "gif") {
        auto picture = platform::LoadPicture(file);
        if (!picture) return false;
        f2.PictureDownload.setPicture(*picture);
        return true;
    }
    f2.PictureDownload.setPicture(platform::Picture());
    if (type != "png") return true;
    try {
        State& s = S();
        codecs::PictureBoxSurface box(f2.PictureDownload);
        codecs::LoadPNG png;
        png.PicBox(&box);
        png.SetToBkgrnd(1, 0, 0);
        png.BackgroundPicture(&box);
        png.SetAlpha(true);
        png.SetTrans(true);
        s.ChosenFilePath = file;
        s.PngSourcePath = file;
        png.OpenPNG(file);
        return png.ErrorNumber() == 0;
    } catch (const std::exception&) {
        return false;
    }
}

// One try: the bytes into downloaded_file.bin, then into download and onto the window.
bool TryOnce(Form2& f2, const std::string& name, const std::string& target) {
    State& s = S();
    platform::FetchRequest request = Limits();
    request.address = s.DownloadUrl;
    const auto result = platform::DownloadFromWeb(request, CancelWhileWaiting);
    WriteFileWhole(AppPath("downloaded_file.bin"), result.bytes);
    if (!result.ok() || result.bytes.empty()) return false;
    if (!WriteIntoDownload(target, result.bytes)) {
        NoteNotWritten();
        return false;
    }
    return ShowPicture(f2, target, name);
}

void EndPass(Form2& f2) {
    Download_Window_Not_On_Top();
    f2.Hide();
    f2.setMousePointer(platform::vbDefault);
}

// Ends the pass, emptying download.
void CancelPass(Form2& f2) {
    S().CancelDownload = 0;
    std::error_code ec;
    std::filesystem::remove(AppPath("downloaded_file.bin"), ec);
    EmptyDownloadFolder();
    EndPass(f2);
}

// Tries a name until it comes or the user cancels, at the Retry/Cancel question or with Cancel
// Download (looked at before every try and while a try waits).
NameOutcome DownloadName(Form2& f2, const std::string& name, const std::string& target) {
    State& s = S();
    int tries = 0;
    for (;;) {
        if (CancelPressed()) return NameOutcome::Cancelled;
        if (TryOnce(f2, name, target)) return NameOutcome::Got;
        if (NotWrittenError()) return NameOutcome::NoRoom;
        if (CancelPressed()) return NameOutcome::Cancelled;
        if (++tries < TriesBeforeAsking) continue;
        Download_Window_Not_On_Top();
        f2.setMousePointer(platform::vbDefault);
        const int answer = platform::MsgBox(
            "I have tried to download the image " + AddressWithoutCredentials(s.DownloadUrl) +
                " 5 times without success. Answer 'RETRY' to try again or 'CANCEL' to cancel "
                "the entire image download.",
            platform::vbRetryCancel);
        if (answer != platform::vbRetry) return NameOutcome::GivenUp;
        Download_Window_On_Top();
        tries = 0;
        f2.setMousePointer(platform::vbHourglass);
    }
}

PassOutcome DownloadPass() {
    State& s = S();
    const auto names = Picture_Download_List();
    Form2& f2 = Forms().Form2();
    s.CancelDownload = 0;
    f2.ProgressBar1.setValue(0);
    f2.LabelPercentageDownloadDone.setCaption("0");
    const double step = names.empty() ? 0 : 100.0 / static_cast<double>(names.size());
    f2.PictureDownload.setPicture(platform::Picture());
    EmptyDownloadFolder();
    // The source's address is shown without the user name and password it may hold.
    const std::string source = AddressWithoutCredentials(s.InternetImageSource);
    f2.setCaption(" Downloading images from " + source + " ..........");
    f2.Show();
    Download_Window_On_Top();
    f2.setMousePointer(platform::vbHourglass);
    const auto cancelled = [&] {
        platform::Beep();
        CancelPass(f2);
        return PassOutcome::Cancelled;
    };
    for (const auto& [name, addressStep] : names) {
        platform::EventWait(1000);
        if (CancelPressed()) return cancelled();
        s.DownloadFileName = name;
        // An address without a path gives its server's root back: the step is empty.
        s.DownloadUrl = s.InternetImageSource + "/" + addressStep;
        if (const auto target = DownloadTarget(name)) {
            // A name is a step of the address's path or its host (WebPictureName): it holds no login.
            f2.setCaption(" Downloading " + name + " from " + source + " ..........");
            switch (DownloadName(f2, name, *target)) {
                case NameOutcome::Cancelled:
                    return cancelled();
                case NameOutcome::GivenUp:
                    CancelPass(f2);
                    return PassOutcome::Cancelled;
                case NameOutcome::NoRoom:
                    EndPass(f2);
                    return PassOutcome::NoRoom;
                case NameOutcome::Got:
                    break;
            }
            platform::DisplayPause(1.5, CancelPressed);
        } else {
            NoteSkippedName(name);
        }
        const double value = std::floor(f2.ProgressBar1.Value() + step);
        f2.ProgressBar1.setValue(static_cast<float>(std::min(value, 100.0)));
        f2.LabelPercentageDownloadDone.setCaption(std::to_string(static_cast<int>(value)));
        if (ProgressShown()) ProgressShown()(static_cast<int>(value));
    }
    EndPass(f2);
    return PassOutcome::Done;
}

}  // namespace

void SetDownloadLimits(int stallMs, std::size_t maxBytes) {
    Limits().stallMs = stallMs;
    Limits().maxBytes = maxBytes;
}

std::function<void(int)>& ProgressShown() {
    static std::function<void(int)> observer;
    return observer;
}

std::function<void()>& WaitingForServer() {
    static std::function<void()> observer;
    return observer;
}

void Download_Window_On_Top() { Forms().Form2().setTopmost(true); }
void Download_Window_Not_On_Top() { Forms().Form2().setTopmost(false); }

DownloadOutcome Ask_And_Download_Pictures() {
    for (;;) {
        const int answer = platform::MsgBox(
            "The images required for the webpage you are attempting to load cannot be found "
            "locally on your HD (in the 'for upload' subfolder of the webpage source). However, "
            "the webpage indicates that the Internet image source is '" +
                AddressWithoutCredentials(S().InternetImageSource) +
                "'. If you are connected to the Internet, would you like to download the images "
                "from this site folder?",
            platform::vbOKCancel);
        if (answer != platform::vbOK) return DownloadOutcome::Abandoned;
        if (DownloadPass() != PassOutcome::Cancelled) return DownloadOutcome::Done;
    }
}

}  // namespace kelvo::reader

namespace kelvo {

void Form2::CommandCancelDownload_Click() {
    S().CancelDownload = 1;
    platform::DoEventsNoWait();
}

}  // namespace kelvo
