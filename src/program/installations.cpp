#include "program/installations.h"

#include "app/shell.h"
#include "canvas/handlers.h"
#include "editing/editing.h"
#include "chooser/chooser.h"
#include "clipboard/clipboard.h"
#include "forms/forms.h"
#include "page/page.h"
#include "reader/reader.h"
#include "snapshots/snapshots.h"

namespace kelvo::program {

namespace {

void InstallForm1(Form1& f) {
    app::Install(f);
    page::Install(f);
    canvas::Install(f);
    snapshots::Install(f);
    clipboard::Install(f);
    reader::Install(f);
    editing::Install(f);
    // Last: it fills only the drop events nobody else took.
    app::Install_Drag_Endings(f);
}

// The chooser and the download window are windows of the main window: shown, they stay in
// front of it.
void OwnByTheMainWindow(platform::Form& f) { f.setOwner(Forms().Form1.ifLoaded()); }

void InstallForm3(Form3& f) {
    OwnByTheMainWindow(f);
    chooser::Install(f);
    page::Install(f);
}

void InstallForm2(Form2& f) {
    OwnByTheMainWindow(f);
    reader::Install(f);
}

}  // namespace

void InstallHandlers() {
    ProgramForms& forms = Forms();
    forms.Form1.setInstaller(InstallForm1);
    forms.Form2.setInstaller(InstallForm2);
    forms.Form3.setInstaller(InstallForm3);
}

}  // namespace kelvo::program
