#pragma once
// The saved page: the working page rewritten for the picture folder the user named, written
// to SavePagePath, with copies of its pictures beside it.

namespace kelvo::output {

// Runs the page writer, the three rewriting passes (_output2.htm .. _output4.htm in App.Path)
// and copies the page to SavePagePath. The passes rewrite only the writer's own body, picture
// and hotspot lines, never a text element's content. The picture folder is created when
// missing; copies and the page are written beside their targets and renamed, never in place.
// Hourglass pointer while it runs, a beep at the end. When the folder, a copy or the page
// could not be written it says so in a message box and returns false, the older page staying
// as it was; the caller then keeps PageModified set.
bool Write_Upload_Page();

}  // namespace kelvo::output
