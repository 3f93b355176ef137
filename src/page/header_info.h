#pragma once
// The page header panel's files.

namespace kelvo::page {

// Writes App.Path/header/title.txt, description.txt, keywords.txt and scrollbar.txt from the
// header panel; a file that cannot be written keeps its old content.
void Save_Header_Info();

}  // namespace kelvo::page
