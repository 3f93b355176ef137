#pragma once
// The page writer: App.Path/_output.htm (the working page) from the snapshot on show.

#include <string>

namespace kelvo::output {

// The marker comment by which the page reader knows the program's own pages and archives.
inline constexpr const char* MarkerComment = "<!--Made using zentrow Corvantis-->";

// The picture extensions of every folder listing of the page formats.
inline constexpr const char* PicturePattern = "*.jpg;*.gif;*.png;*.bmp";

// Writes App.Path/_output.htm from snapshots/<UndoIndex> and refreshes App.Path/wallpaper.
// Returns false when the page could not be written; an older file then stays as it was.
bool Write_Output_Page();

// Pieces of the page lines, for the other writers.
std::string ColourText(int bgr);          // &HBBGGRR -> "RRGGBB"
std::string PixelText(double twips);      // whole twips (halves to even) \ 15
// An empty, "http://" or "www." link becomes the example address, as the page writes it.
std::string FixHotspotLink(const std::string& kind, const std::string& link);

// A picture file name's text after its second "_" (the picture's own name); the whole name
// when it has fewer than two.
std::string PictureOwnName(const std::string& fileName);

}  // namespace kelvo::output
