#pragma once
// The saved page: the working page rewritten for the picture folder the user named, written
// to SavePagePath, with copies of its pictures beside it.

namespace kelvo::output {

// Runs the page writer, the three rewriting passes (_output2.htm .. _output4.htm in App.Path)
// and copies the page to SavePagePath. Hourglass pointer while it runs, a beep at the end.
// When the page could not be written there it says so in a message box and returns false;
// the caller then keeps PageModified set.
bool Write_Upload_Page();

}  // namespace kelvo::output
