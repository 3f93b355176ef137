#pragma once
// A headless editor for scenario tests (support/headless_editor.h: a fresh temporary working
// area, the shipped pictures copied in, the shared state reset, scripted message boxes and
// dialogs) with Form1 loaded (its start-up has run). Tests then call handlers as the program
// does and look at files, controls and state.
//
//   class MyTest : public kelvo::test::EditorFixture {};
//   TEST_F(MyTest, Something) { form().JPG_Click(); EXPECT_EQ(readFile("bmp_save_options.txt"), ...); }

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "shared/state.h"
#include "support/headless_editor.h"

namespace kelvo::test {

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Form1, loaded at SetUp unless loadForm1() says otherwise.
    Form1& form() { return Forms().Form1(); }
    // The scripted interaction: queue answers, read the recorded calls.
    platform::ScriptedInteraction& ui() { return editor_->ui(); }
    // The working area (App.Path) and files in it.
    const std::string& workDir() const { return editor_->workDir(); }
    std::string path(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Whole file bytes ("" when missing; use exists() to tell).
    std::string readFile(const std::string& name) const;
    void writeFile(const std::string& name, const std::string& bytes) const;
    // Runs Form1's activation as the window system would.
    void activate();
    // Runs pending events once.
    void pump();
    // Loads the page at `file` as Load Webpage does once the open dialog has chosen it.
    void loadPage(const std::string& file, const std::string& folder);

    // Elements as the canvas leaves them after a draw: member i of the array loaded, moved to
    // (l, t) with size w x h twips and shown. The add calls also raise the kind's count to i
    // (labels have none).
    template <class Array>
    static auto& place(Array& members, int i, float l, float t, float w, float h) {
        members.Load(i);
        members(i).Move(l, t, w, h);
        members(i).setVisible(true);
        return members(i);
    }
    SurfaceFace& addText(int i, float l, float t, float w, float h) {
        auto& member = place(form().RTB, i, l, t, w, h);
        S().TextCount = std::max<int16_t>(S().TextCount, int16_t(i));
        return member;
    }
    platform::PictureBox& addPicture(int i, float l, float t, float w, float h) {
        auto& member = place(form().Pic, i, l, t, w, h);
        S().PicCount = std::max<int16_t>(S().PicCount, int16_t(i));
        return member;
    }
    SurfaceFace& addHotspot(int i, float l, float t, float w, float h) {
        auto& member = place(form().Hotspot, i, l, t, w, h);
        S().HotspotCount = std::max<int16_t>(S().HotspotCount, int16_t(i));
        return member;
    }
    platform::TextBox& addLabel(int i, float l, float t, float w, float h) {
        return place(form().UniformText, i, l, t, w, h);
    }

    // Override to prepare the working area before Form1 loads (return false to leave Form1
    // unloaded; the test then loads it itself).
    virtual bool beforeForm1Loads() { return true; }

private:
    std::unique_ptr<HeadlessEditor> editor_;
};

}  // namespace kelvo::test
