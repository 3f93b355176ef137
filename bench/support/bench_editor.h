#pragma once
// The headless editor for the benchmarks (support/headless_editor.h, shared with the tests):
// prepared as the program prepares it, with the program's own event waits, offscreen, and every
// message box scripted so that none can block. A box shown during a measured run fails the
// benchmark unless the benchmark expects it.

#include <string>

#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "support/headless_editor.h"

namespace kelvo::bench {

class BenchEditor {
public:
    // Fails the benchmark when the working area cannot be prepared.
    BenchEditor();
    // Form1, loaded on first call (Form_Load runs then).
    Form1& form() { return editor_.LoadForm1(); }
    const std::string& workDir() const { return editor_.workDir(); }
    platform::ScriptedInteraction& ui() { return editor_.ui(); }
    // Fails the benchmark, naming `during` and each box's text, when a message box was shown
    // since the last check.
    void CheckNoMessageBoxes(const std::string& during);
    // Ends the process at once, without tearing the editor down (its browser engine would meet
    // half-destroyed objects): the recovery archive under way lands, the working area goes, and
    // the process ends as the program does (the engine's helper programs with it).
    [[noreturn]] void EndProcess();

private:
    test::HeadlessEditor editor_;
};

// How many of the members 1 to `count` of an element array are loaded and visible.
template <class Array>
int Shown(Array& members, int count) {
    int n = 0;
    for (int i = 1; i <= count; ++i)
        if (const auto* m = members.at(i); m && m->Visible()) ++n;
    return n;
}

}  // namespace kelvo::bench
