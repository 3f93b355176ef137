// File > Export as MHT...

#include "page/export_command.h"

#include <optional>

#include "canvas/procedures.h"
#include "forms/form1.h"
#include "output/mht_export.h"
#include "page/page.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/line_reader.h"
#include "shared/paths.h"
#include "shared/record_file.h"
#include "shared/vbstring.h"

namespace kelvo {

namespace page {

namespace {

const std::string RememberedFolderFile = "DirInUse_mht.txt";

// The folder the last export chose; "" when none is remembered.
std::string RememberedFolder() {
    const auto bytes = ReadWholeFile(AppPath(RememberedFolderFile));
    if (!bytes) return "";
    const auto lines = SplitLines(*bytes);
    return lines.empty() ? "" : lines.front();
}

// The target the user chose in the save dialog; nullopt when cancelled.
std::optional<std::string> AskForTarget(platform::CommonDialog& dialog, const std::string& caption) {
    const std::string initDir = RememberedFolder();
    if (!initDir.empty()) dialog.InitDir = initDir;
    dialog.Flags = 2;
    dialog.Filter = "Internet Explorer Archive (*.mht)|*.mht";
    dialog.CancelError = true;
    const std::string suggestion = SuggestedArchiveName(caption);
    if (!suggestion.empty()) dialog.FileName = JoinPath(initDir.empty() ? "/" : initDir, suggestion);
    if (!dialog.ShowSave() || dialog.FileName.empty()) return std::nullopt;
    return dialog.FileName;
}

}  // namespace

std::string SuggestedArchiveName(const std::string& caption) {
    const std::string trimmed = Trim(caption);
    if (trimmed == "Kelvo - Page Untitled") return "";
    const std::string leaf = LeafOf(trimmed);
    const std::string name = leaf.substr(0, leaf.size() - ExtensionOf(leaf).size());
    return name == "_output" ? "new_archive" : name;
}

bool Export_MHT(platform::CommonDialog& dialog, const std::string& caption) {
    const std::optional<std::string> target = AskForTarget(dialog, caption);
    if (!target) return false;
    const std::string folder = FolderOf(*target);
    if (!folder.empty()) WriteWholeFile(AppPath(RememberedFolderFile), PrintLine(folder));
    if (!Canvas_Stored_Before_Writing("The archive was not written", "export")) return false;
    if (output::Write_MHT_Archive(*target)) return true;
    platform::MsgBox("The archive could not be written as " + *target + ". Please choose another name or folder.",
                     platform::vbOKOnly | platform::vbExclamation);
    return false;
}

}  // namespace page

// The archive is written from the step on show: an open text edit becomes a step first.
void Form1::Export_Click() {
    if (!canvas::Finish_Open_Edits()) return;
    page::Export_MHT(CommonDialog1, Caption());
}

}  // namespace kelvo
