#pragma once
// The page writer: App.Path/_output.htm (the working page) from the snapshot on show.

#include <string>
#include <vector>

namespace kelvo::output {

// The marker comment by which the page reader knows the program's own pages and archives.
inline constexpr const char* MarkerComment = "<!--Made using zentrow Corvantis-->";

// What a line of the working page is. The saved page and the archive rewrite only the
// writer's own lines, never a line of a text element's HTML or RTF that happens to look like one.
enum class LineRole {
    Other,          // blank lines between blocks, the end of a hotspot without a known link
    Head,           // "<html>" through "</head>"
    Body,           // the body line; `file` is the working wallpaper's name, "" for none
    Picture,        // a picture's div line; `file` is the picture's path
    TextDiv,        // a text element's div line
    TextHtml,       // a line of its Text_Box_Page, as the user made it
    TextClose,      // the "</div>" the writer puts after it
    CommentOpen,    // the "<!--" before its RTF
    RtfLine,        // a line of its RTF
    CommentClose,   // the "// -->" after it
    HotspotDiv,     // a hotspot's div line
    HotspotAnchor,  // its anchor line with the transparent picture
    HotspotClose,   // the "</div>" and "</a>" after a hotspot with a known link
    End,            // "</body>" and "</html>"
};

struct PageLine {
    std::string text;
    LineRole role = LineRole::Other;
    std::string file;
};

struct WorkingPage {
    std::vector<PageLine> lines;
    bool written = false;  // App.Path/_output.htm holds this page
    std::string bytes() const;
};

// Builds the page from snapshots/<UndoIndex>, refreshes App.Path/wallpaper and writes
// App.Path/_output.htm (beside and renamed). The page comes back even when it could not be
// written (`written` false); an older file then stays as it was.
WorkingPage Write_Working_Page();
// Write_Working_Page().written.
bool Write_Output_Page();

// Pieces of the page lines, for the other writers.
std::string ColourText(int bgr);      // &HBBGGRR -> "RRGGBB"
std::string PixelText(double twips);  // whole twips (halves to even) \ 15
// An empty, "http://" or "www." link becomes the example address, as the page writes it.
std::string FixHotspotLink(const std::string& kind, const std::string& link);

}  // namespace kelvo::output
