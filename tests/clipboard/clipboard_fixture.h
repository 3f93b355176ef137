#pragma once
// The headless editor with a few elements to cut, copy and paste: pictures with files of their
// own, hotspots with hatch faces and link records, text elements with their editors. The text
// commit is the editor fixture's own (face shown, editor hidden, one snapshot), so these tests
// do not depend on the browser's rendering.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "clipboard/clipboard.h"
#include "forms/forms.h"
#include "platform/core/clipboard.h"
#include "shared/folder_list.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"
#include "support/editor_fixture.h"

namespace kelvo::test {

class ClipboardFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        saved_ = clipboard::TextEditors();
        clipboard::TextEditorPort& editors = clipboard::TextEditors();
        editors.Commit = [this](int Index) {
            ++commits;
            Form1& f = form();
            if (auto* e = f.RTBReal.at(Index)) e->setVisible(false);
            if (auto* face = f.RTB.at(Index)) face->setVisible(true);
            platform::Clipboard::Clear();  // the commit's capture replaces the clipboard
            platform::Clipboard::SetData(platform::Picture::Filled(4, 4, 0x00FF00));
            snapshots::Take_Snapshot();
        };
        platform::Clipboard::Clear();
        setSaveBmpsAs("JPG");
        form().PictureAutosize.setChecked(false);
    }
    void TearDown() override {
        clipboard::TextEditors() = saved_;
        EditorFixture::TearDown();
    }

    void setSaveBmpsAs(const std::string& choice) {
        Form1& f = form();
        f.JPG.setChecked(choice == "JPG");
        f.GIF.setChecked(choice == "GIF");
        f.PNG.setChecked(choice == "PNG");
        f.BMP.setChecked(choice == "BMP");
    }

    // Picture n at (left, top), 600 x 450 twips, one colour, with pictures/<n>_a_<name>.jpg.
    void addPicture(int n, platform::Color colour, const std::string& name = "photo") {
        Form1& f = form();
        f.Pic.Load(n);
        platform::PictureBox* p = f.Pic.at(n);
        p->Move(300.f * n, 300, 600, 450);
        p->setPicture(platform::Picture::Filled(40, 30, colour));
        p->setVisible(true);
        writeFile("pictures/" + std::to_string(n) + "_a_" + name + ".jpg", "jpeg bytes");
        if (S().PicCount < n) S().PicCount = int16_t(n);
    }
    void addHotspot(int n, const std::string& link) {
        Form1& f = form();
        f.Hotspot.Load(n);
        SurfaceFace* h = f.Hotspot.at(n);
        h->Move(2000.f + 300 * n, 300, 900, 600);
        const platform::Picture hatch = platform::Picture::Filled(60, 40, 0x808080);
        h->setPicture(hatch);
        h->setMaskPicture(hatch);
        h->setVisible(true);
        writeFile("hotspots/" + std::to_string(n) + ".txt", link);
        if (S().HotspotCount < n) S().HotspotCount = int16_t(n);
    }
    // A committed text element: face shown, editor hidden, holding `text`.
    void addText(int n, const std::string& text) {
        Form1& f = form();
        f.RTBReal.Load(n);
        f.RTB.Load(n);
        f.RTBReal.at(n)->setText(text);
        f.RTBReal.at(n)->Move(5000, 300.f * n, 1500, 600);
        f.RTB.at(n)->Move(5000, 300.f * n, 1500, 600);
        f.RTB.at(n)->setVisible(true);
        if (S().TextCount < n) S().TextCount = int16_t(n);
    }

    std::set<std::string> pictureFiles() const {
        const auto names = ListFiles(path("pictures"), "*.*");
        return {names.begin(), names.end()};
    }
    static bool clipboardHasPicture() { return !platform::Clipboard::GetData().empty(); }

    // The keys as the element controls deliver them.
    static constexpr int Ctrl = 17, V = 86, X = 88, C = 67, Z = 90;
    void keyOnPic(int n, int code) {
        int k = code, s = 0;
        form().Pic_KeyDown(n, k, s);
    }
    void keyOnHotspot(int n, int code) {
        int k = code, s = 0;
        form().Hotspot_KeyDown(n, k, s);
    }
    void keyOnText(int n, int code) {
        int k = code, s = 0;
        form().RTB_KeyDown(n, k, s);
    }
    void keyOnCanvas(int code) {
        int k = code, s = 0;
        form().PictureGrid_KeyDown(k, s);
    }

    int commits = 0;

private:
    clipboard::TextEditorPort saved_;
};

}  // namespace kelvo::test
