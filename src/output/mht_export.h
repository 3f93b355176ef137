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
bool Write_MHT_Archive(const std::string& target);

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
