// The header panel's four controls mirrored into App.Path/header, which the page writer reads.

#include "page/header_info.h"

#include "forms/forms.h"
#include "shared/app_path.h"
#include "shared/vbfile.h"

namespace kelvo::page {

void Save_Header_Info() {
    Form1& f = Forms().Form1();
    // Each file is replaced whole; one that cannot be written keeps its old content.
    WriteWholeFile(AppPath("header", "title.txt"), PrintLine(f.TextPageTitle.Text()));
    WriteWholeFile(AppPath("header", "description.txt"), PrintLine(f.TextPageDescription.Text()));
    WriteWholeFile(AppPath("header", "keywords.txt"), PrintLine(f.TextKeywords.Text()));
    WriteWholeFile(AppPath("header", "scrollbar.txt"), WriteRecord({f.CheckPageScrollbar.Value()}));
}

}  // namespace kelvo::page
