// Takes undo steps on a page of large pictures, one move after another, until it is killed:
// the other side of recovery_kill_test.cpp. Usage: steps_until_killed <empty working folder>.
// Prints "ready" once the page is placed; ends with status 2 if a message box is shown.
// With --recover before the folder it starts as the program does after a crash there, and
// prints "pictures <count> left <picture 1's left in pixels> messages <message boxes shown>".

#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/forms.h"
#include "forms/resources.h"
#include "platform/core/events.h"
#include "platform/core/interaction.h"
#include "program/installations.h"
#include "recovery_page.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

int main(int argc, char** argv) {
    using namespace kelvo;
    const bool recover = argc == 3 && std::string(argv[1]) == "--recover";
    if (argc != 2 && !recover) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::EnsureApplication();
    program::InstallHandlers();
    platform::ScopedScriptedInteraction ui;
    SetAppPath(argv[argc - 1]);
    S().reset();
    if (!PrepareWorkingArea(ShippedResourceDir()).ok) return 1;
    Form1& f = Forms().Form1();
    if (recover) {
        f.Form_Activate();
        const int pictures = S().PicCount;
        std::printf("pictures %d left %d messages %zu\n", pictures,
                    pictures > 0 ? int(f.Pic(1).Left()) / 15 : -1, ui->msgBoxes.size());
        std::fflush(stdout);
        ReleaseAllForms();
        return 0;
    }
    for (int i = 1; i <= test::RecoveryPictures; ++i) {
        if (!WriteWholeFile(AppPath("pictures", test::RecoveryPictureName(i)), test::RecoveryPictureBytes(i)))
            return 1;
        f.Pic.Load(i);
        f.Pic(i).Move(float(150 * i), 300, 1500, 1500);
        f.Pic(i).setVisible(true);
    }
    S().PicCount = test::RecoveryPictures;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int step = 1;; ++step) {
        f.Pic(1).setLeft(float(15 * step));
        snapshots::Take_Snapshot();
        if (!ui->msgBoxes.empty()) return 2;
    }
}
