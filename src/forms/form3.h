#pragma once
// Form3, the chooser window: picture and wallpaper choice, the save tray and the new-subfolder
// tray. Its handlers come with the chooser and the save commands.

#include <string>

#include "platform/core/form.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picturebox.h"

namespace kelvo {

namespace pf = kelvo::platform;

class Form3 : public pf::Form {
public:
    Form3();
    ~Form3() override;
    void ReadAgainAsMade() override;

    pf::Label Label1{this};
    pf::DriveListBox Drive1{this};
    pf::DirListBox Dir1{this};
    pf::FileListBox File1{this};

    // The three trays on one rectangle, front to back.
    pf::PictureBox PictureLoadPicTray{this};
    pf::CommandButton Command1{&PictureLoadPicTray};
    pf::CommandButton Command2{&PictureLoadPicTray};
    pf::OptionButton Option1{&PictureLoadPicTray};
    pf::OptionButton Option2{&PictureLoadPicTray};
    pf::Image Image1{&PictureLoadPicTray};
    pf::CommandButton Command3{&PictureLoadPicTray};

    pf::PictureBox PictureSaveWebpageTray{this};
    pf::CommandButton CommandWebpageSave{&PictureSaveWebpageTray};
    pf::CommandButton CommandSaveWebCancel{&PictureSaveWebpageTray};
    pf::OptionButton OptionSeeWebs{&PictureSaveWebpageTray};
    pf::OptionButton OptionSeeAllFiles{&PictureSaveWebpageTray};
    pf::Label Label6{&PictureSaveWebpageTray};
    pf::TextBox TextSaveWebpageName{&PictureSaveWebpageTray};
    pf::Label Label2{&PictureSaveWebpageTray};
    pf::TextBox TextSavePicturePath{&PictureSaveWebpageTray};
    pf::Label Label3{&PictureSaveWebpageTray};
    pf::Label Label4{&PictureSaveWebpageTray};
    pf::Label Label7{&PictureSaveWebpageTray};
    pf::Label Label5{&PictureSaveWebpageTray};

    pf::PictureBox PictureNewSubfolderTray{this};
    pf::Label Label8{&PictureNewSubfolderTray};
    pf::Label LabelSubfolder{&PictureNewSubfolderTray};
    pf::Label LabelCreateNewSubfolder{&PictureNewSubfolderTray};
    pf::Label Label10{&PictureNewSubfolderTray};
    pf::TextBox TextCreateNewSubfolder{&PictureNewSubfolderTray};
    pf::CommandButton CommandCreateNewSubfolderCancel{&PictureNewSubfolderTray};
    pf::CommandButton CommandCreateNewSubfolder{&PictureNewSubfolderTray};

    // Hidden.
    pf::DriveListBox Drive2{this};
    pf::DirListBox Dir2{this};
    pf::FileListBox File2{this};
    pf::FileListBox File3{this};
    pf::PictureBox PicturePreview{this};
    pf::PictureBox PicturePreviewCutout{this};
    pf::PictureBox PictureLoadSpecialTemp{this};

    void Form_Load();
    void Form_Activate();
    void Form_KeyDown(int& KeyCode, int& Shift);
    void File1_DblClick();
    void File1_MouseDown(int Button, int Shift, float X, float Y);
    void Command1_MouseUp(int Button, int Shift, float X, float Y);
    void Command2_MouseUp(int Button, int Shift, float X, float Y);
    void Command3_MouseUp(int Button, int Shift, float X, float Y);
    void Option1_Click();
    void Option2_Click();
    void Drive1_Change();
    void Dir1_Change();
    void Dir1_MouseDown(int Button, int Shift, float X, float Y);
    void CommandWebpageSave_Click();
    void CommandSaveWebCancel_Click();
    void OptionSeeWebs_Click();
    void OptionSeeAllFiles_Click();
    void CommandCreateNewSubfolder_Click();
    void CommandCreateNewSubfolderCancel_Click();
    void Do_PNG_Save();
};

}  // namespace kelvo
