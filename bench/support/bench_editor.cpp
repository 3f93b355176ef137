/*
 * Builds the headless editor for benchmarks: it sets the offscreen and browser-engine environment
 * before the editor is constructed, registers the archive finish and the working folder with the
 * failure path, and turns message boxes recorded by the scripted interaction into failures.
 */
#include "bench_editor.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench.h"
#include "output/mht_export.h"
#include "platform/core/events.h"

namespace kelvo::bench {

namespace {

void FinishArchive() { kelvo::output::Finish_MHT_Archive(); }

// Offscreen and the browser engine's flags as the tests run, unless the caller chose others.
test::HeadlessEditor::Options Offscreen() {
    KeepQtRuntimeFolderOwn();
    // The static initialiser registers FinishArchive once per process, however many editors are
    // built.
    static const bool finishesAtFailure = (AtFailure(FinishArchive), true);
    (void)finishesAtFailure;
    // An overwrite of 0 keeps values the caller already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    return {.eventWaitLimit = -1};
}

}  // namespace

BenchEditor::BenchEditor() : editor_(Offscreen()) {
    // Registered before the check below, so a failing editor's folder is removed too.
    if (!editor_.workDir().empty()) RemoveOnFailure(editor_.workDir());
    if (!editor_.ok()) Fail(editor_.problem());
}

void BenchEditor::EndProcess() {
    // The archive is finished before the working folder it may write into is removed.
    kelvo::output::Finish_MHT_Archive();
    std::error_code ec;
    std::filesystem::remove_all(workDir(), ec);
    platform::KeepStaticsAtEnd();
    platform::EndProcess(0);
}

void BenchEditor::CheckNoMessageBoxes(const std::string& during) {
    std::vector<platform::ScriptedInteraction::MsgBoxCall>& boxes = ui().msgBoxes;
    if (boxes.empty()) return;
    std::string text = std::to_string(boxes.size()) + " message box(es) " + during + ":";
    for (const auto& b : boxes) text += "\n  \"" + b.prompt + "\"";
    Fail(text);
}

}  // namespace kelvo::bench
