#pragma once
// The MHT export: the page on show with its wallpaper, pictures and hotspot picture in one
// MIME multipart/related archive.

#include <functional>
#include <optional>
#include <string>

namespace kelvo::output {

// Runs the page writer, then writes the archive at `target` and leaves the encoded parts in
// App.Path/temp as <n>_NAME. The archive is written beside the target and renamed over it, so
// false (a missing folder, a full disk) leaves an older archive whole and no partial one. Each
// part carries a Content-ID and the HTML names it by "cid:"; its Content-Location stays
// "file://" + NAME. A wallpaper or picture file that cannot be read travels without a part.
// A file unchanged since an earlier archive of this run is not encoded again: its encoded
// text, kept in a hidden folder of the working area, is copied as it stands. Waits first for
// an archive started by Start_MHT_Archive.
bool Write_MHT_Archive(const std::string& target);

// The same archive written on a worker thread, as the working area's own file (a link at the
// target is replaced, never written through): the page writer runs and the page is taken
// now, on the calling thread (the window thread); the parts are encoded and the archive
// written and renamed into place in the background. One archive is written at a time: a call
// first waits for the one under way. The pictures are read from the step folders, which are
// written once and never changed in place; the wallpaper and the hotspot picture are opened
// before the call returns.
void Start_MHT_Archive(const std::string& target);

// Waits for the archive started last, if it is still being written. False when an archive
// started since the last call could not be written (its target then holds what it held
// before); true otherwise.
bool Finish_MHT_Archive();

// The save dialog of the interactive export: gets the initial folder ("" for none) and the
// file name to show ("" keeps the dialog's last one); returns the chosen path, or nullopt when
// the user cancelled.
using MhtSaveDialog =
    std::function<std::optional<std::string>(const std::string& initDir, const std::string& fileName)>;

// The export as the Export command runs it. With ExportQuietly = 1 it writes ExportTargetPath
// with no dialog; otherwise it asks through `dialog` (suggesting a name from the main window's
// `caption`), remembers the folder in DirInUse_mht.txt and writes there. ExportQuietly is 0
// after an export ran and unchanged after a cancel. Returns true when an archive was written.
// An interactive export that could not write its archive says so in a message box; the quiet
// one says nothing and leaves the older archive.
bool Export_MHT(const MhtSaveDialog& dialog, const std::string& caption);

// The name the dialog suggests for a main window caption; "" for the untitled page.
std::string SuggestedArchiveName(const std::string& caption);

}  // namespace kelvo::output

namespace kelvo::platform {
struct CommonDialog;
}

namespace kelvo::output {

// Export_MHT with the main window's common dialog: initial folder, Flags 2 (ask before
// replacing), the filter "Internet Explorer Archive (*.mht)|*.mht", CancelError on and the
// suggested file name; the dialog keeps what the user left in it.
bool Export_MHT_With(platform::CommonDialog& dialog, const std::string& caption);

}  // namespace kelvo::output
