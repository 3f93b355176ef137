#pragma once
// The save tray's rules, apart from its controls: the picture folder's forms and the names the
// tray refuses.

#include <string>

namespace kelvo {
class Form3;
}  // namespace kelvo

namespace kelvo::page {

inline constexpr const char* NotRequiredText = "(Not required)";
inline constexpr const char* WebPagePattern = "*.htm;*.html;*.shtml";
inline constexpr const char* UploadFolderName = "for upload";

// SavePageName, SavePagePath and PicturesFolderName all known: Save writes without the tray.
bool Save_Target_Set();
// The chooser window shows as the save tray.
bool Save_Tray_Open();
// Whether the page on show has a wallpaper, a picture or a hotspot, whose files go into a
// picture folder beside the saved page.
bool Page_Needs_Picture_Folder();

// What the typed picture folder P is, by the first rule that matches.
enum class PictureFolderForm {
    Dotted,       // holds "./" or ".\": refused with the relative-path warning until Cancel
    Slashed,      // holds "/" but no "www": the warning, and OK takes it as a web address
    WebAddress,   // "www." (not a page name ending in www.htm ...): a web address, no warning
    NotRequired,  // exactly "(Not required)": no picture folder
    Relative,     // a folder beside the page
};
PictureFolderForm Classify_Picture_Folder(const std::string& P);

// The picture folder as the tray's box shows it: a web address without the user name and password
// it may hold (shared/web_address.h), a folder name as it stands.
std::string Picture_Folder_Shown(const std::string& folder);
// The tray's picture box given `folder`, shown as Picture_Folder_Shown gives it. The tray keeps the
// folder whole for as long as the box shows that text, whatever empties the page file settings
// meanwhile (the Overwrite? question's No): every text the program puts in the box goes through here.
void Show_Picture_Folder(Form3& f3, const std::string& folder);
// The picture folder the box stands for: the folder it was last given while it still shows it as
// given (so a page saved again keeps its address whole), else the text as typed.
std::string Picture_Folder_In_Box(const Form3& f3);

// Why a page name (trimmed, as file-system bytes) cannot be saved under the chosen folder; ""
// when it can. A name must be one file name: no separator, not "." or "..", not too long.
std::string Page_Name_Problem(const std::string& name);
// Why a picture folder name (as it goes into the page) cannot be used; "" when it can. A
// relative folder lies beside the page: no ".." step, plain ASCII (the page and the file system
// spell other letters differently), no quotes, no step too long. A web address only has to
// keep clear of quotes, which would end the page's attribute.
std::string Picture_Folder_Problem(const std::string& name, bool webAddress);
// Why the chosen page folder cannot take the page; "" when it can.
std::string Page_Folder_Problem(const std::string& folder);

}  // namespace kelvo::page
