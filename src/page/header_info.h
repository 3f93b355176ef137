#pragma once
// The page header panel's files, App.Path/header: title.txt, description.txt, keywords.txt and
// scrollbar.txt, which the page writer reads. The three texts are kept as UTF-8, so that every
// character the user typed reaches the page; the page writes them in ASCII.

namespace kelvo::page {

// Writes the four header files from the header panel: each text followed by CR LF, the check
// box's Value as one record. A file that cannot be written keeps its old content.
void Save_Header_Info();
// Fills the header panel from the four files: each text box gets its file less the last two
// bytes (the line end Save_Header_Info added), so text written and read back is unchanged (a
// byte that is no part of UTF-8 read as its Windows-1252 character). A missing file leaves its
// control as it is; an empty scrollbar.txt ticks the box.
void Load_Header_Info();

}  // namespace kelvo::page
