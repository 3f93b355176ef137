#pragma once
// The editor as the program prepares it, without a window system: a fresh temporary working
// area (also as KELVO_HOME, so a relaunch would find it), the shipped pictures copied in, the
// handlers installed, the shared state reset and scripted message boxes and dialogs, so that
// nothing modal can stop a run. Form1 is loaded (its Form_Load runs) by LoadForm1(). Shared by
// the test fixture and the benchmarks; plain C++, no test framework.
//
//   kelvo::test::HeadlessEditor editor;
//   if (!editor.ok()) return 1;
//   kelvo::Form1& f = editor.LoadForm1();

#include <memory>
#include <string>

#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "support/temp_dir.h"

namespace kelvo::test {

class HeadlessEditor {
public:
    struct Options {
        // The bound on the program's "n dispatches" waits (< 0: none, as the program runs).
        int eventWaitLimit = 20;
    };
    HeadlessEditor() : HeadlessEditor(Options{}) {}
    explicit HeadlessEditor(const Options& options);
    // Releases the forms, puts App.Path, KELVO_HOME and the interaction back and removes the
    // working area.
    ~HeadlessEditor();
    HeadlessEditor(const HeadlessEditor&) = delete;
    HeadlessEditor& operator=(const HeadlessEditor&) = delete;

    // The working area was made and prepared; otherwise problem() says what failed.
    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

    // Form1, loaded on first call (Form_Load runs then).
    Form1& LoadForm1() { return Forms().Form1(); }
    // The scripted interaction: queue answers, read the recorded calls.
    platform::ScriptedInteraction& ui() { return **ui_; }
    // The working area (App.Path).
    const std::string& workDir() const { return workDir_; }

private:
    std::unique_ptr<TempDir> tempDir_;
    std::string workDir_;
    std::string oldHome_;
    bool hadHome_ = false;
    std::string problem_;
    std::unique_ptr<platform::ScopedScriptedInteraction> ui_;
};

}  // namespace kelvo::test
