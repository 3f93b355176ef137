#pragma once
// The headless editor with the snapshot store forgetting earlier runs, and what snapshot tests
// read: the names in a folder, the undo menus.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/form1.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"
#include "snapshots/step_store.h"
#include "support/editor_fixture.h"

namespace kelvo::test {

class SnapshotFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        snapshots::ForgetSharedFiles();
        snapshots::SetRecoveryWriter({});
    }
    void TearDown() override {
        snapshots::SetRecoveryWriter({});
        EditorFixture::TearDown();
    }

    // Names directly in a folder of the working area, sorted.
    std::vector<std::string> entries(const std::string& folder) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path(folder), ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Enabled states of "<<", "< Undo", the counter, "Re-Do >", ">>".
    std::vector<bool> undoMenus() {
        Form1& f = form();
        return {f.UndoToZero.Enabled(), f.Undo.Enabled(), f.UndoCounter.Enabled(), f.Redo.Enabled(),
                f.RedoToMax.Enabled()};
    }
};

}  // namespace kelvo::test
