#pragma once
// File > Export as MHT...: the save dialog, the folder it remembers (DirInUse_mht.txt) and the
// message when the archive could not be written. The archive itself is output::Write_MHT_Archive;
// the recovery archive is the snapshots' own (snapshots::Write_Recovery_Archive).

#include <string>

namespace kelvo::platform {
struct CommonDialog;
}

namespace kelvo::page {

// The name the dialog suggests for a main window caption: the trimmed caption's file name
// without its extension, when it has one ("/site/home.htm " -> "home", "/site/mypage" ->
// "mypage"); "new_archive" for the recovery archive "_output.mht"; "" for the untitled page.
std::string SuggestedArchiveName(const std::string& caption);

// Asks for the target through `dialog`: initial folder the first line of DirInUse_mht.txt
// (kept when there is none), Flags 2 (ask before replacing), the filter "Internet Explorer
// Archive (*.mht)|*.mht", CancelError on, and the file name the remembered folder and the
// suggestion for `caption` (the dialog keeps its last name for the untitled page). The chosen
// file's folder becomes DirInUse_mht.txt and the archive is written there. True when written;
// Cancel writes nothing and leaves DirInUse_mht.txt. An archive that could not be written is
// said in a message box naming the target, and an older file there stays whole; so is a last
// change that cannot be stored as a step first (Canvas_Stored_Before_Writing), and nothing is
// written.
bool Export_MHT(platform::CommonDialog& dialog, const std::string& caption);

}  // namespace kelvo::page
