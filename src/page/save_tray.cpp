// The save tray on the chooser window: its Save and Cancel, and the two file-list options.

#include "page/save_tray.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/shell.h"
#include "canvas/procedures.h"
#include "chooser/chooser.h"
#include "forms/forms.h"
#include "forms/wiring.h"
#include "output/saved_page.h"
#include "page/page.h"
#include "platform/core/interaction.h"
#include "shared/app_path.h"
#include "shared/cp1252.h"
#include "shared/file_ops.h"
#include "shared/paths.h"
#include "shared/record_file.h"
#include "shared/state.h"
#include "shared/vbstring.h"
#include "shared/web_address.h"

namespace kelvo {

namespace page {

namespace {

constexpr std::size_t LongestName = 255;  // bytes in one file or folder name

const char* const PictureFolderNeededText =
    "This webpage has pictures, which need a folder beside it. Please type the name of a picture "
    "folder to be created, such as 'pictures' or 'images' (or cancel)";

const char* const RelativePathWarning =
    "If this is a relative path to the picture folder, please note that sub-folders such as "
    "'dir/pictures' or '../images' etc. are not allowed. You need to type a simple relative path "
    "such as 'pictures' or 'images' etc. However, if you have typed an absolute address to a "
    "website folder, and this address necessarily does not contain 'www', it can be accepted. "
    "Please click OK to accept or CANCEL to re-type the picture path correctly (or to abort)";

bool Same_Folder(const std::string& a, const std::string& b) {
    if (LCase(a) == LCase(b)) return true;
    std::error_code ec1, ec2;
    const auto ca = std::filesystem::weakly_canonical(a, ec1);
    const auto cb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && ca == cb;
}

// The picture folder's form, with the warning asked where the form needs it; false when the
// user cancelled (or can only cancel).
bool Accept_Picture_Folder(PictureFolderForm form) {
    if (form == PictureFolderForm::Dotted) {
        while (platform::MsgBox(RelativePathWarning, platform::vbOKCancel) != platform::vbCancel) {}
        return false;
    }
    if (form == PictureFolderForm::Slashed)
        return platform::MsgBox(RelativePathWarning, platform::vbOKCancel) != platform::vbCancel;
    return true;
}

// The question asked when the folder for the copies already holds pictures.
std::string Pictures_Present_Question(const State& s) {
    if (s.UseUploadFolder == 1)
        return std::string("The subfolder '") + UploadFolderName +
               "' that is needed for the new pictures to upload has pictures in it already. If the "
               "pictures required for copy to this folder have different names, then there is no "
               "problem. But if the pictures to be copied have the same names as those already in "
               "the folder, they will be replaced. Continue (OK) or CANCEL?";
    return "The subfolder '" + s.PicturesFolderName +
           "' you have chosen for the pictures exists and there are pictures in it already. If the "
           "pictures you intend to copy to this folder have different names, then there is no "
           "problem. But if the pictures to be copied have the same names as those already in the "
           "folder, they will be replaced. Continue (OK) or CANCEL?";
}

// The folder that receives the picture copies: looked at, never written into, until the user
// agreed; then created (one level). False when the user cancelled.
bool Prepare_Picture_Folder(Form3& f3, State& s) {
    if (s.UseUploadFolder == 0 && f3.TextSavePicturePath.Text() == NotRequiredText) {
        s.PicturesFolderName.clear();
        Show_Picture_Folder(f3, "pictures");
        return true;
    }
    const std::string folder =
        JoinPath(s.PageFolder, s.UseUploadFolder == 1 ? UploadFolderName : s.PicturesFolderName);
    if (FolderExists(folder)) {
        f3.File3.setPattern("*.bmp;*.gif;*.jpg;*.png");
        if (f3.File3.setPath(folder) && f3.File3.ListCount() > 0 &&
            platform::MsgBox(Pictures_Present_Question(s), platform::vbOKCancel) == platform::vbCancel)
            return false;
    }
    MkDir(folder);
    return true;
}

void Close_Save_Tray(Form3& f3) {
    f3.PictureSaveWebpageTray.setVisible(false);
    f3.Hide();
    Restore_Menu_States();
}

}  // namespace

PictureFolderForm Classify_Picture_Folder(const std::string& P) {
    const std::string p = LCase(P);
    const auto w = InStr(p, "www");
    if (InStr(P, "./") != 0 || InStr(P, ".\\") != 0) return PictureFolderForm::Dotted;
    if (InStr(P, "/") != 0 && w == 0) return PictureFolderForm::Slashed;
    if (w != 0) {
        const bool pageName =
            EndsWithNoCase(p, "www.htm") || EndsWithNoCase(p, "www.html") || EndsWithNoCase(p, "www.shtml");
        return Mid(P, w + 3, 1) == "." && !pageName ? PictureFolderForm::WebAddress
                                                    : PictureFolderForm::Relative;
    }
    if (P == NotRequiredText) return PictureFolderForm::NotRequired;
    return PictureFolderForm::Relative;
}

std::string Picture_Folder_Shown(const std::string& folder) {
    const PictureFolderForm form = Classify_Picture_Folder(folder);
    const bool web = form == PictureFolderForm::Slashed || form == PictureFolderForm::WebAddress;
    return web ? AddressWithoutCredentials(folder) : folder;
}

namespace {

// The folder the picture box was last given, and the text it was shown as.
struct BoxFolder {
    std::string folder, shown;
};
BoxFolder& Box_Folder() {
    static BoxFolder given;
    return given;
}

}  // namespace

void Show_Picture_Folder(Form3& f3, const std::string& folder) {
    Box_Folder() = {folder, Picture_Folder_Shown(folder)};
    f3.TextSavePicturePath.setText(Box_Folder().shown);
}

std::string Picture_Folder_In_Box(const Form3& f3) {
    const std::string text = f3.TextSavePicturePath.Text();
    return text == Box_Folder().shown ? Box_Folder().folder : text;
}

std::string Page_Name_Problem(const std::string& name) {
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
        return "The webpage name must be a plain file name such as index.htm, without '/' or '\\'. "
               "Please type another name (or cancel)";
    if (name.size() > LongestName)
        return "The webpage name is too long. Please type a shorter name (or cancel)";
    return "";
}

std::string Picture_Folder_Problem(const std::string& name, bool webAddress) {
    const char* const plain =
        "The picture folder name cannot hold quotes, '..' or letters beyond plain ASCII. "
        "Please type a simple name such as 'pictures' or 'images' (or cancel)";
    if (name.find_first_of("'\"") != std::string::npos) return plain;
    if (webAddress) return "";
    std::string step;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && static_cast<unsigned char>(name[i]) >= 0x80) return plain;
        if (i < name.size() && name[i] != '/' && name[i] != '\\') {
            step += name[i];
            continue;
        }
        if (step == "..") return plain;
        if (step.size() > LongestName)
            return "The picture folder name is too long. Please type a shorter name (or cancel)";
        step.clear();
    }
    return "";
}

std::string Page_Folder_Problem(const std::string& folder) {
    const std::string shown = Utf8ToCp1252(folder);  // message text is Windows-1252
    if (!FolderExists(folder))
        return "The folder " + shown + " cannot be found. Please choose another folder (or cancel)";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "The folder " + shown + " cannot be written to. Please choose another folder (or cancel)";
    return "";
}

void Install(Form3& f) {
    KELVO_CLICK(f, CommandWebpageSave);
    KELVO_CLICK(f, CommandSaveWebCancel);
    KELVO_CLICK(f, OptionSeeWebs);
    KELVO_CLICK(f, OptionSeeAllFiles);
}

}  // namespace page

// A save that cannot be carried out says why and leaves the tray open with the texts as typed.
// The tray leaves the canvas at hand: a text opened meanwhile is finished before the page is
// written.
void Form3::CommandWebpageSave_Click() {
    if (!canvas::Finish_Open_Edits()) return;
    State& s = S();
    s.UseUploadFolder = 0;

    const std::string typedName = Trim(TextSaveWebpageName.Text());
    if (typedName.empty()) {
        platform::MsgBox("Please type webpage name (or cancel)");
        return;
    }
    // The box as shown stands for the whole address it was given, even where the settings are
    // empty by now (Overwrite? No).
    const std::string P = page::Picture_Folder_In_Box(*this);
    if (P.empty()) {
        platform::MsgBox("Please type the name of a picture folder to be created (or cancel)");
        return;
    }
    const std::string pageName = Cp1252ToUtf8(typedName);
    if (const std::string problem = page::Page_Name_Problem(pageName); !problem.empty()) {
        platform::MsgBox(problem);
        return;
    }

    s.PageFolder = Dir1.Path();
    if (page::Same_Folder(s.PageFolder, AppPath())) {
        s.PageFolder.clear();
        platform::MsgBox(
            "The webpage should not be saved in the program folder. Please choose another folder (or "
            "cancel)");
        return;
    }
    if (const std::string problem = page::Page_Folder_Problem(s.PageFolder); !problem.empty()) {
        platform::MsgBox(problem);
        return;
    }
    if (kelvo::Right(s.PageFolder, 1) == "/") s.PageFolder.pop_back();

    // The rules below and the writer read the step on show: it holds the canvas first.
    if (!page::Canvas_Stored_Before_Writing("The webpage was not saved", "save")) return;
    const page::PictureFolderForm form = page::Classify_Picture_Folder(P);
    // Without a folder the pictures would be named from the file-system root and copied loose.
    if (form == page::PictureFolderForm::NotRequired && page::Page_Needs_Picture_Folder()) {
        platform::MsgBox(page::PictureFolderNeededText);
        return;
    }
    if (!page::Accept_Picture_Folder(form)) return;
    const bool webAddress =
        form == page::PictureFolderForm::Slashed || form == page::PictureFolderForm::WebAddress;
    s.UseUploadFolder = webAddress ? 1 : 0;

    const std::string pictures = Trim(kelvo::Left(P, 1) == "\\" ? Mid(P, 2) : P);
    if (form != page::PictureFolderForm::NotRequired) {
        if (const std::string problem = page::Picture_Folder_Problem(pictures, webAddress);
            !problem.empty()) {
            platform::MsgBox(problem);
            return;
        }
    }

    s.SavePageName = pageName;
    s.PicturesFolderName = pictures;
    s.SavePagePath = s.PageFolder + "/" + s.SavePageName;

    if (FileExists(s.SavePagePath) &&
        platform::MsgBox("The file " + typedName + " already exists. Overwrite?", platform::vbYesNo) ==
            platform::vbNo) {
        s.PageFolder.clear();
        s.SavePageName.clear();
        s.SavePagePath.clear();
        s.PicturesFolderName.clear();
        s.UseUploadFolder = 0;
        return;
    }

    if (!page::Prepare_Picture_Folder(*this, s)) return;
    WriteWholeFile(AppPath("DirInUse_webpage.txt"), PrintLine(s.PageFolder));

    // The writer has said why it failed; the page stays changed and the tray stays open.
    if (!output::Write_Upload_Page()) return;

    Form1& f = Forms().Form1();
    f.setCaption(s.SavePagePath + " ");
    s.PageModified = 0;
    page::Close_Save_Tray(*this);
    f.Save.setEnabled(true);
    f.Export.setEnabled(true);
    // The target keeps its mode, so that a later Save copies into the same folder.

    if (s.NewPageAfterSave == 1) {
        app::Restart_Program();
    } else if (s.QuitAfterSave == 1) {
        app::Clean_Up_On_Exit();
        platform::End(0);
    }
}

void Form3::CommandSaveWebCancel_Click() {
    State& s = S();
    page::Restore_Page_File_Settings();
    chooser::Restore_Chooser_Folder();
    page::Close_Save_Tray(*this);
    app::Leave_Page_Load_Mode();
    s.NewPageAfterSave = 0;
    s.QuitAfterSave = 0;
}

void Form3::OptionSeeAllFiles_Click() {
    OptionSeeAllFiles.setValue(true);
    OptionSeeWebs.setValue(false);
    File1.setPattern("*.*");
    File1.Refresh();
}

void Form3::OptionSeeWebs_Click() {
    File1.setPattern("*.*");
    OptionSeeWebs.setValue(true);
    OptionSeeAllFiles.setValue(false);
    File1.setPattern(page::WebPagePattern);
    File1.Refresh();
}

}  // namespace kelvo
