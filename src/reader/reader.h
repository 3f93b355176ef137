#pragma once
// The page reader: loads a page or an archive this editor wrote into a freshly started editor
// and rebuilds its elements through the handlers a user would trigger (the chooser's Select Pic,
// the text commit, the hotspot tool and its link dialog), ending with one snapshot.
//
// Every name taken from a page or an archive (picture references, part locations, the
// wallpaper, the hotspot picture) passes one leaf-name rule before it reaches the file system:
// a name that fails it is skipped and said, so nothing is written outside App.Path/download.

#include <string>

namespace kelvo {
class Form1;
class Form2;
}  // namespace kelvo

namespace kelvo::reader {

// Connects the reader's handlers: Form1 has none of its own; Form2 its Cancel Download.
void Install(Form1& f);
void Install(Form2& f);

// How a load ended.
enum class LoadEnd {
    Left,       // refused, given up at the download question, or a file not read: nothing loaded
    Loaded,     // the page is on the canvas and its one step stored
    NotStored,  // the page could not be written into the working area: the empty page is shown
};
struct LoadOutcome {
    LoadEnd end = LoadEnd::Left;
    int error = 0;       // NotStored: why (an errno value: ENOSPC for a full disk)
    std::string keptAs;  // NotStored: where the page chosen is kept, when not where it was
};

// The load of LoadPagePath, set with LoadPageFolder and PageLoadPending = 1 by the main
// window's activation. Does nothing while PageLoadPending is 0. A file this editor did not
// write is refused with the not-compatible message and leaves the current page as it was;
// the user may end the load at the download question. Names that were skipped, pictures that
// could not be read (the wallpaper's included), hotspots whose links the editor refuses,
// elements brought within the canvas's bounds, elements past its capacity and elements left out
// for want of memory are said once, in one message, at the end, with where the page is kept
// whole. A load never writes nor deletes the file it reads, nor the pictures it copies, and it
// removes from App.Path/download only the files loads wrote there (recorded as they are written):
// every other file there is the user's, whatever its name. Where the page lies is decided on its
// real path (links and ".." resolved); a page or picture that lies in download itself is read
// there, never copied; a picture named by its whole path (file:///...) is read from that path.
// A start asked to load a page leaves the last run's working folders and steps until the load has
// read what its page names there (app::Empty_Last_Run). The recovery archive, when it
// is the page loaded, goes aside before the step replaces it (a load that cannot put it aside is
// not stored); a working file the load writes (_output.htm, _output5.htm), chosen as the page,
// goes aside before the load begins and is read there (kept as _output_not_loaded.htm, or the next
// free name, when the message or the failure names it; back in its place when nothing was loaded;
// gone once its page is loaded whole and the working page holds it). Each picture is stored under
// a name of its own (DownloadTarget), so every element shows its own picture. A page whose step
// cannot be stored, or for whose pictures, wallpaper, texts, links or working page the working
// area has no room, is not loaded: nothing is said here (the caller tells the user), no step is
// taken, and the empty page comes back with the header panel and page colour as they were before
// the load. Never throws; changes neither PageLoadPending nor LoadPagePath (the rebuild clears
// the flag just before its snapshot).
LoadOutcome Load_Webpage();

// The save tray's page name and picture folder taken from the loaded file (none for the
// recovery archive _output.mht, nor for a page without picture blocks).
void Set_Save_Defaults_From_Loaded_Page();

}  // namespace kelvo::reader
