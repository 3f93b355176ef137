#pragma once
// The picture download control library: one control, Drovane.PictureDownloader. A host creates it
// through the library's class object (DllGetClassObject), calls DownloadPicture with an address, and
// is told by PictureReady when the picture has arrived; Picture then holds it and the control shows
// it as its face. The header is Qt-free apart from the two types a host already has.

#include <cstdint>
#include <functional>
#include <string>

#include "../control_registry.h"

#if defined(DROVANE_BUILDING)
#define DROVANE_API __attribute__((visibility("default")))
#else
#define DROVANE_API
#endif

class QWidget;
class QImage;

namespace kelvo::download {

using controls::GUID;
using controls::HRESULT;

inline constexpr const char* kClassName = "Drovane.PictureDownloader";

// Type library "Drovane", version 2.0, locale 0x409.
inline constexpr const char* kTypeLibHelpString = "Drovane";
inline constexpr std::uint16_t kTypeLibMajor = 2;
inline constexpr std::uint16_t kTypeLibMinor = 0;
inline constexpr std::uint32_t kTypeLibLocale = 0x409;

// Fixed identities: a host's stored design names the control by them.
inline constexpr GUID LIBID_Drovane = {
    0xE7F8DF5B, 0x1E5E, 0x455E, {0x9F, 0x53, 0x80, 0x88, 0xFB, 0x69, 0xFB, 0x65}};
inline constexpr GUID IID__PictureDownloader = {
    0xBC6790A5, 0xB705, 0x4E30, {0xB1, 0x08, 0x09, 0xC6, 0x8D, 0x2F, 0x3B, 0xE2}};
inline constexpr GUID DIID___PictureDownloader = {
    0x5BB18348, 0x4338, 0x421A, {0x86, 0x94, 0x69, 0x23, 0x50, 0x8C, 0xAC, 0xBE}};
inline constexpr GUID CLSID_PictureDownloader = {
    0xF5C9E604, 0x6756, 0x4A74, {0x9C, 0xF7, 0xB2, 0xF9, 0x2E, 0x23, 0x75, 0x66}};

// The Picture property's description in the type library.
inline constexpr const char* kPictureDescription = "Returns/sets a graphic to be displayed in a control.";

namespace dispid {
inline constexpr std::int32_t DownloadPicture = 0x60030001;
inline constexpr std::int32_t Picture = 0x68030000;
inline constexpr std::int32_t PictureReady = 1;  // the event interface's only member
}  // namespace dispid

// The face is always this many pixels, whatever size the host asks for.
inline constexpr int kFaceWidthPx = 39;
inline constexpr int kFaceHeightPx = 35;
// Design size in twips.
inline constexpr float kDesignWidth = 630.0f;
inline constexpr float kDesignHeight = 555.0f;

// Error numbers of the two messages.
inline constexpr std::int32_t kErrBadAddress = 5;        // not startable
inline constexpr std::int32_t kErrInvalidPicture = 481;  // data is no picture
inline constexpr std::int32_t kErrDownloadFailed = static_cast<std::int32_t>(0x800C0008u);  // transfer failed

// Bounds of every read: anything past them ends the read as failed.
struct DownloadLimits {
    // Less than 1 KB a second over the last this long (none at all too) ends the read; no other bound
    // on time.
    int stallMs = 30000;
    // The picture's size; what is read from the network may be twice this and a megabyte.
    std::int64_t maxBytes = 16 * 1024 * 1024;
    int maxRedirects = 5;
};

// What the control asks of its host.
struct PictureDownloaderSite {
    // Shows one message with an OK button. Unset: a modal message box.
    std::function<void(const std::string& text)> MsgBox;
    DownloadLimits Limits;
};

struct PictureDownloaderEvents {
    // Raised once per completed read that gave a picture, after Picture() holds it.
    std::function<void()> PictureReady;
};

// The control as its class object creates it (CreateInstance with IID__PictureDownloader or
// IID_IUnknown). A new instance is a top-level window until the host reparents its widget.
class IPictureDownloader {
public:
    // The control's window, for the host to place, show and stack; its size stays 39 x 35 pixels.
    virtual QWidget* widget() const = 0;
    // Frees the instance; a read still running is abandoned without message or event.
    virtual void Unload() = 0;
    virtual PictureDownloaderSite& site() = 0;
    virtual PictureDownloaderEvents& events() = 0;

    // Starts reading picture_url (http or https only) and returns at once. A read that cannot start
    // shows "Error <n> starting download." CR LF <description>; no event follows. When the read ends
    // without a picture (transfer failed, limits passed, data not a picture) the control shows
    // "Error <n> reading result." CR LF <description> and keeps its picture. Reads are not told
    // apart: the last one to complete wins.
    virtual void DownloadPicture(const std::string& picture_url) = 0;
    // The design picture (39 x 35, 16 colours) until a read completes, then the last picture read.
    virtual QImage Picture() const = 0;

protected:
    ~IPictureDownloader() = default;
};

}  // namespace kelvo::download

extern "C" {
// Enters Drovane.PictureDownloader -> this library's file into the registry (control_registry.h).
DROVANE_API kelvo::controls::HRESULT DllRegisterServer();
DROVANE_API kelvo::controls::HRESULT DllUnregisterServer();
// The class object for CLSID_PictureDownloader, as IID_IClassFactory or IID_IUnknown.
DROVANE_API kelvo::controls::HRESULT DllGetClassObject(const kelvo::controls::GUID* rclsid,
                                                       const kelvo::controls::GUID* riid, void** ppv);
// S_OK when no instance is alive and no lock is held, else S_FALSE.
DROVANE_API kelvo::controls::HRESULT DllCanUnloadNow();
}
