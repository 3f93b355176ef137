#pragma once
// The headless editor with elements placed as the canvas leaves them after an edit.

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

    template <class Array>
    static void place(Array& members, int i, float l, float t, float w, float h) {
        members.Load(i);
        members(i).Move(l, t, w, h);
        members(i).setVisible(true);
    }
    void addText(int i, float l, float t, float w, float h) {
        place(form().RTB, i, l, t, w, h);
        S().TextCount = std::max<int16_t>(S().TextCount, int16_t(i));
    }
    void addPicture(int i, float l, float t, float w, float h) {
        place(form().Pic, i, l, t, w, h);
        S().PicCount = std::max<int16_t>(S().PicCount, int16_t(i));
    }
    void addHotspot(int i, float l, float t, float w, float h) {
        place(form().Hotspot, i, l, t, w, h);
        S().HotspotCount = std::max<int16_t>(S().HotspotCount, int16_t(i));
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
