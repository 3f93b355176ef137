/*
 * Puts the process into and out of the headless editor's setting. The constructor saves
 * KELVO_HOME, scripts the interaction and makes the temporary area. It then points KELVO_HOME and
 * App.Path at that area, resets the shared state and copies in the shipped resources. The
 * destructor undoes these steps. Failures are recorded in problem_ instead of being thrown.
 */
#include "support/headless_editor.h"

#include <cstdlib>

#include "forms/resources.h"
#include "output/mht_export.h"
#include "platform/core/clipboard.h"
#include "platform/core/events.h"
#include "program/installations.h"
#include "shared/app_path.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace kelvo::test {

HeadlessEditor::HeadlessEditor(const Options& options) {
    platform::EnsureApplication();
    program::InstallHandlers();
    if (const char* home = std::getenv("KELVO_HOME")) {
        hadHome_ = true;
        oldHome_ = home;
    }
    ui_ = std::make_unique<platform::ScopedScriptedInteraction>();
    platform::setEventWaitLimit(options.eventWaitLimit);
    platform::setDisplayPauseScale(0);
    tempDir_ = std::make_unique<TempDir>();
    workDir_ = tempDir_->path();
    // An early return leaves KELVO_HOME and App.Path unchanged; the destructor restores them
    // anyway.
    if (workDir_.empty()) {
        problem_ = "no temporary folder could be made";
        return;
    }
    setenv("KELVO_HOME", workDir_.c_str(), 1);
    ResetAppPath();
    SetAppPath(workDir_);
    S().reset();
    snapshots::Forget_Missed_Changes();
    snapshots::Forget_Kept_Change();
    platform::Clipboard::Clear();
    const WorkingAreaReport report = PrepareWorkingArea(ShippedResourceDir());
    if (report.ok) return;
    problem_ = "the working area could not be prepared";
    for (const std::string& p : report.problems) problem_ += "; " + p;
}

// Forms are released and pending events run while the scripted interaction and App.Path still
// stand, so handlers run by the unloading see the test's setting.
HeadlessEditor::~HeadlessEditor() {
    ReleaseAllForms();
    platform::DoEventsNoWait();
    ui_.reset();
    ResetAppPath();
    if (hadHome_)
        setenv("KELVO_HOME", oldHome_.c_str(), 1);
    else
        unsetenv("KELVO_HOME");
    // A recovery archive still being written (the forms' unloading may start one) would land in
    // the area after it is removed.
    output::Finish_MHT_Archive();
    tempDir_.reset();
    // The state is reset last, so nothing the unloading left behind reaches the next editor.
    S().reset();
}

}  // namespace kelvo::test
