#pragma once
// The MHT export: the page on show with its wallpaper, pictures and hotspot picture in one
// MIME multipart/related archive. It writes files and asks nothing: the Export command
// (page/export_command.h) chooses the target with the user, the snapshots write the recovery
// archive.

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
// before the call returns. A process that ends (exit or quick_exit) while it is being written
// waits for it first.
void Start_MHT_Archive(const std::string& target);

// Waits for the archive started last, if it is still being written. False when an archive
// started since the last call could not be written (its target then holds what it held
// before); true otherwise.
bool Finish_MHT_Archive();

}  // namespace kelvo::output
