// The editor as the program starts it, which, once its window is up and its browser engine has
// drawn a page (so that the engine's helper processes run), does Load Webpage as many times in
// a row as restarts_left.txt in its working area says, one restart per process. The open dialog
// chooses a file that is no page of the editor's, so each new process refuses it and brings back
// the page it left; every message is answered at once and no change is saved. The process that
// has no restart left writes ready.txt (its process id) and ends through File > Exit once
// exit.txt appears. The other side of restart_processes_test.sh. Built as the program's own name
// in a folder of its own, so that a restart starts it again.

#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/shell.h"
#include "editing/editing.h"
#include "forms/forms.h"
#include "platform/core/events.h"
#include "platform/core/first_paint.h"
#include "platform/core/interaction.h"
#include "platform/engine/webbrowser.h"
#include "program/installations.h"
#include "shared/app_path.h"
#include "shared/file_ops.h"

namespace kelvo {
namespace {

// The real interaction but for the common dialogs, whose open dialog chooses the engine's probe
// page, and the message boxes, answered at once: No to saving the page, OK to the rest.
class AnsweredDialogs : public platform::Interaction {
public:
    AnsweredDialogs() : real_(platform::MakeQtInteraction()) {}
    int MsgBox(const std::string& p, int, const std::string&) override {
        if (p == "Save webpage before starting a new one?" || p == "Save webpage before exit?")
            return platform::vbNo;
        return platform::vbOK;
    }
    bool ShowDialog(platform::DialogKind kind, platform::CommonDialog& dialog) override {
        if (kind != platform::DialogKind::Open) return false;
        dialog.FileName = AppPath("probe.htm");
        return true;
    }
    void Beep() override { real_->Beep(); }
    bool Shell(const std::string& p, const std::vector<std::string>& a, int w) override {
        return real_->Shell(p, a, w);
    }
    platform::OpenOutcome OpenDocument(const std::string& t) override { return real_->OpenDocument(t); }
    void EndProgram(int code) override { real_->EndProgram(code); }
    std::vector<std::string> Fonts() override { return real_->Fonts(); }
    void PopupMenu(platform::Form& f, platform::Menu& m, int fl, int x, int y) override {
        real_->PopupMenu(f, m, fl, x, y);
    }
    void ScreenPointerChanged(int code) override { real_->ScreenPointerChanged(code); }

private:
    std::unique_ptr<platform::Interaction> real_;
};

bool EngineDrawsAPage() {
    const std::string page = AppPath("probe.htm");
    WriteWholeFile(page, "<body>x</body>");
    return !platform::RenderPages({{"file://" + page, 20, 20, 20, 20}}).front().empty();
}

void NextStep() {
    if (!EngineDrawsAPage()) std::_Exit(3);
    const int left = std::atoi(ReadWholeFile(AppPath("restarts_left.txt")).value_or("0").c_str());
    if (left > 0) {
        WriteWholeFile(AppPath("restarts_left.txt"), std::to_string(left - 1));
        Forms().Form1().LoadWebpage_Click();
        return;
    }
    WriteWholeFile(AppPath("ready.txt"), std::to_string(getpid()));
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [] {
        if (FileExists(AppPath("exit.txt"))) Forms().Form1().Exit_Click();
    });
    poll->start(100);
}

}  // namespace
}  // namespace kelvo

int main(int argc, char** argv) {
    using namespace kelvo;
    platform::InitApplication(argc, argv);
    platform::setInteraction(std::make_unique<AnsweredDialogs>());
    program::InstallHandlers();
    platform::AfterFirstPaint([] { editing::Prepare_Rendering(); });
    platform::AfterFirstPaint([] { NextStep(); });
    if (!app::Claim_Working_Area()) return 0;
    app::Main();
    app::Run_Until_Last_Window_Closes();
    ReleaseAllForms();
    return 0;
}
