// The program's forms and the design settings of Form2 and Form3 (no behaviour: the
// subsystems that own their handlers connect them).

#include "forms/forms.h"

#include "output/mht_export.h"

namespace kelvo {

ProgramForms& Forms() {
    // Never destroyed by static clean-up: forms must go before the application object does,
    // which ReleaseAllForms arranges.
    static ProgramForms* forms = new ProgramForms;
    return *forms;
}

void ReleaseAllForms() {
    // The recovery archive of the page they show may still be being written: it lands first.
    output::Finish_MHT_Archive();
    ProgramForms& f = Forms();
    f.Form3.UnloadForm();
    f.Form2.UnloadForm();
    f.Form1.UnloadForm();
    f.Form3.DropSpare();
}

Form2::Form2() {
    setName("Form2");
    setCaption(" Downloading pictures");
    setVisible(false);
    setStartUpPosition(2);
    setBackColor(platform::vbWhite);
    Move(0, 0, 9480, 6690);
    RemoveCloseButton();
    setShowInTaskbar(false);
    PictureDownloadControlsHolder.Move(0, 0, 9495, 735);
    PictureDownloadControlsHolder.setBorderStyle(0);
    PictureDownloadControlsHolder.setBackColor(platform::vbButtonFace);
    for (pf::Label* l : {&LabelPercentageDownloadDone, &Label2}) {
        l->setBackStyle(0);
        l->setFontName("Arial");
        l->setFontSize(11.25f);
        l->setFontBold(true);
    }
    LabelPercentageDownloadDone.Move(240, 120, 615, 255);
    LabelPercentageDownloadDone.setCaption("0");
    LabelPercentageDownloadDone.setAlignment(1);
    Label2.Move(960, 120, 375, 375);
    Label2.setCaption("%");
    ProgressBar1.Move(1320, 240, 5295, 255);
    ProgressBar1.setMin(0);
    ProgressBar1.setMax(100);
    CommandCancelDownload.Move(6960, 120, 2055, 375);
    CommandCancelDownload.setCaption("Cancel Download");
    CommandCancelDownload.setToolTipText(" Click and wait ... ");
    CommandCancelDownload.setMousePointer(platform::vbCustom);
    PictureDownload.Move(0, 720, 1215, 495);
    PictureDownload.setBorderStyle(0);
    PictureDownload.setAutoSize(true);
}

Form2::~Form2() = default;

Form3::Form3() {
    setName("Form3");
    setCaption(" Choose Wallpaper Motif");
    setVisible(false);
    setKeyPreview(true);
    setStartUpPosition(2);
    setBackColor(platform::vbWhite);
    // 7200 twips tall, so that the trays end 120 twips above the client area's bottom under the
    // title bar (at 6795 the save tray's last line fell below it).
    Move(0, 0, 5130, 7200);
    RemoveCloseButton();

    Label1.Move(120, 120, 4815, 255);
    Label1.setCaption("To preview, click on the filenames below:");
    Label1.setAlignment(2);
    Label1.setBackStyle(0);
    Drive1.Move(120, 360, 2295, 315);
    Dir1.Move(120, 840, 2295, 2115);
    File1.Move(2520, 360, 2415, 2625);

    for (pf::PictureBox* tray : {&PictureLoadPicTray, &PictureSaveWebpageTray, &PictureNewSubfolderTray}) {
        tray->Move(120, 3000, 4815, 3735);
        tray->setBorderStyle(0);
        tray->setBackColor(platform::vbWindowBackground);
    }
    PictureSaveWebpageTray.setVisible(false);
    PictureNewSubfolderTray.setVisible(false);
    PictureNewSubfolderTray.ZOrder(0);

    Command1.Move(0, 120, 975, 375);
    Command1.setCaption("Select Pic");
    Command2.Move(1200, 120, 735, 375);
    Command2.setCaption("Cancel");
    Option1.Move(2280, 120, 1095, 255);
    Option1.setCaption("See Pics");
    Option1.setBackColor(platform::vbWhite);
    Option1.setValue(true);
    Option2.Move(3480, 120, 1215, 255);
    Option2.setCaption("See All Files");
    Option2.setBackColor(platform::vbWhite);
    Image1.Move(0, 600, 4785, 2895);
    Command3.Move(2280, 2880, 2295, 435);
    Command3.setCaption("Preview Stretch or Shrink");

    CommandWebpageSave.Move(0, 120, 975, 375);
    CommandWebpageSave.setCaption("Save");
    CommandSaveWebCancel.Move(1200, 120, 735, 375);
    CommandSaveWebCancel.setCaption("Cancel");
    OptionSeeWebs.Move(2280, 120, 1095, 255);
    OptionSeeWebs.setCaption("See Webs");
    OptionSeeWebs.setValue(true);
    OptionSeeAllFiles.Move(3480, 120, 1215, 255);
    OptionSeeAllFiles.setCaption("See All Files");
    const platform::Color ruleGreen = platform::RGB(66, 194, 99);
    Label6.Move(0, 600, 4695, 255);
    Label6.setCaption("Do not choose the program folder to save your webpage");
    Label6.setAlignment(2);
    Label6.setForeColor(ruleGreen);
    TextSaveWebpageName.Move(0, 960, 4695, 375);
    TextSaveWebpageName.setText("index.htm");
    Label2.Move(120, 1440, 4575, 255);
    Label2.setCaption("Type a name for the output webfile, e.g.\" index.htm\"");
    TextSavePicturePath.Move(0, 1920, 4695, 375);
    TextSavePicturePath.setText("pictures");
    for (pf::TextBox* t : {&TextSaveWebpageName, &TextSavePicturePath}) {
        t->setFontName("Fixedsys");
        t->setFontSize(9);
    }
    Label3.Move(120, 2400, 4575, 495);
    Label3.setCaption(
        "For the pictures folder to be created with the webpage, you can use either a relative path or "
        "an absolute path.");
    Label3.setAlignment(2);
    Label3.setWordWrap(true);
    Label4.Move(120, 2880, 4575, 255);
    Label4.setCaption("e.g. \"pictures\" or \"images\" etc. (relative)");
    Label7.Move(480, 3120, 4095, 255);
    Label7.setCaption("but NOT \"dir/pictures\" or \"../images\" etc.");
    Label7.setForeColor(ruleGreen);
    Label5.Move(120, 3360, 4575, 255);
    Label5.setCaption("e.g. \"http://www.example.com/pictures\" (absolute)");
    for (pf::Label* l : {&Label6, &Label2, &Label3, &Label4, &Label7, &Label5}) l->setBackStyle(0);

    Label8.Move(0, 120, 4815, 375);
    Label8.setCaption("CREATE SUBFOLDER");
    Label8.setAlignment(2);
    Label8.setFontName("Arial");
    Label8.setFontSize(12);
    Label8.setFontBold(true);
    LabelSubfolder.Move(0, 720, 4815, 255);
    LabelSubfolder.setCaption("This will create a new subfolder within");
    LabelCreateNewSubfolder.Move(0, 1080, 4815, 375);
    LabelCreateNewSubfolder.setForeColor(platform::RGB(0, 192, 0));
    Label10.Move(0, 1800, 4815, 375);
    Label10.setCaption("Please type the new subfolder name in the text box below:");
    TextCreateNewSubfolder.Move(0, 2160, 4815, 375);
    TextCreateNewSubfolder.setForeColor(platform::RGB(255, 0, 0));
    TextCreateNewSubfolder.setFontName("Fixedsys");
    TextCreateNewSubfolder.setFontSize(9);
    CommandCreateNewSubfolderCancel.Move(2040, 3120, 975, 375);
    CommandCreateNewSubfolderCancel.setCaption("Cancel");
    CommandCreateNewSubfolder.Move(3120, 3120, 1575, 375);
    CommandCreateNewSubfolder.setCaption("Create Subfolder");

    for (pf::Control* c :
         {static_cast<pf::Control*>(&Drive2), static_cast<pf::Control*>(&Dir2),
          static_cast<pf::Control*>(&File2), static_cast<pf::Control*>(&File3),
          static_cast<pf::Control*>(&PicturePreview), static_cast<pf::Control*>(&PicturePreviewCutout),
          static_cast<pf::Control*>(&PictureLoadSpecialTemp)})
        c->setVisible(false);
    PictureLoadSpecialTemp.setAutoSize(true);
}

Form3::~Form3() = default;

void Form3::ReadAgainAsMade() {
    for (pf::DirListBox* d : {&Dir1, &Dir2}) d->ReadAgainAsMade();
    for (pf::FileListBox* f : {&File1, &File2, &File3}) f->ReadAgainAsMade();
}

}  // namespace kelvo
