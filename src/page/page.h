#pragma once
// The page commands around the page formats: export, exit, the header files and the wallpaper.

namespace kelvo {
class Form1;
}

namespace kelvo::page {

// Connects the handlers this folder owns: File > Export as MHT... and the top-level Exit.
void Install(Form1& f);

}  // namespace kelvo::page
