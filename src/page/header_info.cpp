// The header panel's four controls mirrored into App.Path/header, which the page writer reads,
// and the panel's commands.

#include "page/header_info.h"

#include <optional>
#include <string>

#include "forms/forms.h"
#include "shared/app_path.h"
#include "shared/cp1252.h"
#include "shared/file_ops.h"
#include "shared/record_file.h"
#include "shared/vbstring.h"
#include "snapshots/snapshots.h"

namespace kelvo {

namespace page {

namespace {

// A text file less the line end its writer added; nullopt when it cannot be read.
std::optional<std::string> Read_Header_Text(const char* name) {
    auto bytes = ReadWholeFile(AppPath("header", name));
    if (!bytes) return std::nullopt;
    return Left(*bytes, static_cast<long long>(bytes->size()) - 2);
}

void Load_Header_Text(pf::TextBox& box, const char* name) {
    if (auto text = Read_Header_Text(name)) box.setTextUtf8(ToWellFormedUtf8(*text));
}

}  // namespace

void Save_Header_Info() {
    Form1& f = Forms().Form1();
    // Each file is replaced whole; one that cannot be written keeps its old content.
    WriteWholeFile(AppPath("header", "title.txt"), PrintLine(f.TextPageTitle.TextUtf8()));
    WriteWholeFile(AppPath("header", "description.txt"), PrintLine(f.TextPageDescription.TextUtf8()));
    WriteWholeFile(AppPath("header", "keywords.txt"), PrintLine(f.TextKeywords.TextUtf8()));
    WriteWholeFile(AppPath("header", "scrollbar.txt"), WriteRecord({f.CheckPageScrollbar.Value()}));
}

void Load_Header_Info() {
    Form1& f = Forms().Form1();
    Load_Header_Text(f.TextPageTitle, "title.txt");
    Load_Header_Text(f.TextPageDescription, "description.txt");
    Load_Header_Text(f.TextKeywords, "keywords.txt");
    if (auto bytes = ReadWholeFile(AppPath("header", "scrollbar.txt"))) {
        // A value the box cannot take is skipped, as its invalid-value error was.
        const std::string text = Trim(*bytes);
        const auto value = text.empty() ? std::optional<int16_t>(1) : TryCInt(Val(text));
        if (value && *value >= 0 && *value <= 2) f.CheckPageScrollbar.setValue(*value);
    }
}

}  // namespace page

void Form1::Header_Click() {
    page::Load_Header_Info();
    PictureHeaderInfo.setVisible(true);
    PictureHeaderInfo.ZOrder(0);
}

void Form1::CommandHeaderInfoOK_Click() {
    page::Save_Header_Info();
    // No step is taken for the header: the recovery page gets it now, so that a crash does not
    // lose it.
    snapshots::Write_Recovery_Archive();
    PictureHeaderInfo.setVisible(false);
}

void Form1::CommandHeaderInfoCancel_Click() { PictureHeaderInfo.setVisible(false); }

}  // namespace kelvo
