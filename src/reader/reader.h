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

// The load of LoadPagePath, set with LoadPageFolder and PageLoadPending = 1 by the main
// window's activation. Does nothing while PageLoadPending is 0. A file this editor did not
// write is refused with the not-compatible message and leaves the current page as it was;
// the user may end the load at the download question. Names that were skipped, pictures that
// could not be read, hotspots whose links the editor refuses, elements brought within the
// canvas's bounds and elements past its capacity are said once, in one message, at the end. True when the
// page was rebuilt (its one snapshot taken). Never throws; changes neither PageLoadPending nor LoadPagePath
// (the rebuild clears the flag just before its snapshot).
bool Load_Webpage();

// The save tray's page name and picture folder taken from the loaded file (none for the
// recovery archive _output.mht, nor for a page without picture blocks).
void Set_Save_Defaults_From_Loaded_Page();

}  // namespace kelvo::reader
