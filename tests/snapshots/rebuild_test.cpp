// The canvas rebuilt from a step: geometry, layer order, pictures found by their index with
// their AutoSize marker, PNG pictures through the decoder, text faces, hotspot hatch, and a
// damaged step.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <string>

#include "editing/editing.h"
#include "forms/forms.h"
#include "platform/pictures/picture.h"
#include "snapshot_fixture.h"

namespace kelvo {
namespace {

using snapshots::Take_Snapshot;
using test::SnapshotFixture;

// Returns where the control's widget sits in its parent's child list. The geometry test compares
// these positions to check that each control lies after the one before it.
int StackPosition(const platform::Control& c) {
    QWidget* w = c.widget();
    return int(w->parentWidget()->children().indexOf(w));
}

// Adds helpers that put picture files into the working area before a step is taken, and a way to
// rebuild the page from the newest step.
class Rebuild : public SnapshotFixture {
protected:
    // Saves a solid picture. The default red is the colour the tiling check in the pictures test
    // reads back at the far corner of a box.
    void picture(const std::string& name, int w, int h, platform::Color c = platform::RGB(200, 0, 0)) {
        ASSERT_TRUE(platform::SavePicture(platform::Picture::Filled(w, h, c), path(name)));
    }
    // Writes a solid blue PNG through Qt, so the rebuild can only show it by decoding it.
    void png(const std::string& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(0, 0, 255));
        ASSERT_TRUE(img.save(QString::fromStdString(path(name)), "PNG"));
    }
    // Shows the newest step again from its folder: away to step 0 and back.
    void rebuildNewest() {
        // Going to step 0 first means the redo has to rebuild every element from the step folder,
        // instead of keeping the controls the test created.
        form().UndoToZero_Click();
        form().RedoToMax_Click();
    }
};

TEST_F(Rebuild, GeometryComesBackAndKindsLieInOrder) {
    Form1& f = form();
    // Made in the opposite order, so only the rebuild can sort them.
    addHotspot(1, 3000, 3000, 900, 600);
    addText(2, 1500, 1500, 1200, 900);
    addText(1, 15, 30, 45, 60);
    addPicture(2, 600, 600, 2000, 2000);
    addPicture(1, 0, 0, 3000, 3000);
    Take_Snapshot();
    rebuildNewest();

    struct Expect {
        platform::Control* c;
        float l, t, w, h;
    };
    // Pictures come first, then texts, then hotspots, each kind in index order. The sizes are in
    // the step's units, so the hotspot's 900 by 600 is 60 by 40 pixels at 15 per pixel.
    const Expect order[] = {{&f.Pic(1), 0, 0, 3000, 3000},
                            {&f.Pic(2), 600, 600, 2000, 2000},
                            {&f.RTB(1), 15, 30, 45, 60},
                            {&f.RTB(2), 1500, 1500, 1200, 900},
                            {&f.Hotspot(1), 3000, 3000, 900, 600}};
    for (size_t i = 0; i < std::size(order); ++i) {
        const Expect& e = order[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.c->Left(), e.l);
        EXPECT_EQ(e.c->Top(), e.t);
        EXPECT_EQ(e.c->Width(), e.w);
        EXPECT_EQ(e.c->Height(), e.h);
        EXPECT_TRUE(e.c->Visible());
        // Every control must come later among the parent's children than the control listed before
        // it.
        if (i > 0) {
            EXPECT_LT(StackPosition(*order[i - 1].c), StackPosition(*e.c));
        }
    }
    // The hotspot wears the hatch, cut to its size.
    const platform::Picture hatch = f.Hotspot(1).Picture();
    // The hatch is cut to the hotspot's pixel size: 900 / 15 = 60 wide and 600 / 15 = 40 high.
    EXPECT_EQ(hatch.widthPx(), 60);
    EXPECT_EQ(hatch.heightPx(), 40);
    EXPECT_EQ(f.Hotspot(1).MaskPicture().widthPx(), 60);
    EXPECT_TRUE(f.ControlPanel.Visible());
    // The rebuild must clear its busy counter when it ends.
    EXPECT_EQ(S().UndoRebuildBusy, 0);
}

TEST_F(Rebuild, PicturesAreFoundByTheirIndexAndTakeTheirMarker) {
    Form1& f = form();
    picture("pictures/1_a_x.bmp", 2, 3);
    // The file for index 12 starts with "1", so picture 1 must be found by its whole index and not
    // by a prefix.
    picture("pictures/12_a_y.bmp", 4, 5);
    picture("pictures/3_n_z.bmp", 6, 7);
    // This name holds both markers, and the table expects AutoSize off for index 4.
    picture("pictures/4_a_my_n_w.bmp", 8, 9);
    struct Case {
        int index;
        bool autoSize;
        int pictureWidthPx;  // 0: no picture (AutoSize as the template has it)
    };
    // Index 5 has no file, so it keeps the template's AutoSize (on) and gets no picture.
    const Case cases[] = {{1, true, 2}, {12, true, 4}, {3, false, 6}, {4, false, 8}, {5, true, 0}};
    for (const Case& c : cases) addPicture(c.index, 0, 0, 900, 600);
    Take_Snapshot();
    rebuildNewest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_NE(f.Pic.at(c.index), nullptr);
        EXPECT_EQ(f.Pic(c.index).AutoSize(), c.autoSize);
        EXPECT_EQ(f.Pic(c.index).picture().widthPx(), c.pictureWidthPx);
        // The step's size, as the page draws the element, whatever its AutoSize.
        EXPECT_EQ(f.Pic(c.index).Width(), 900);
        EXPECT_EQ(f.Pic(c.index).Height(), 600);
        EXPECT_TRUE(f.Pic(c.index).Visible());
    }
    // A picture smaller than its box is repeated over it from the top-left corner.
    EXPECT_EQ(f.Pic(1).Image().pixelBGR(59, 39), platform::RGB(200, 0, 0));
    EXPECT_TRUE(ui().msgBoxes.empty()) << "an element without a picture is no damage";
}

TEST_F(Rebuild, APngPictureIsDecodedWhateverTheRememberedFolder) {
    Form1& f = form();
    // A 10 by 8 PNG is used, so the decoded width tells the picture's own size apart from the
    // box's 40 by 30 pixels.
    png("pictures/2_n_photo.png", 10, 8);
    addPicture(2, 300, 300, 600, 450);
    Take_Snapshot();
    for (bool remembered : {false, true}) {
        SCOPED_TRACE(remembered);
        // The remembered folder file is written on the second pass only. The rebuild must neither
        // create it nor change it.
        if (remembered) writeFile("DirInUse_pictures.txt", "/home/user/pics\r\n");
        f.PictureAutosize.setChecked(false);
        rebuildNewest();
        const platform::Picture& decoded = f.Pic(2).picture();
        EXPECT_EQ(decoded.widthPx(), 10) << "the picture at its own size";
        EXPECT_EQ(decoded.pixelBGR(0, 0), platform::RGB(0, 0, 255));
        // Pixel (39, 29) is the last corner of the 600 by 450 box, which is 40 by 30 pixels.
        EXPECT_EQ(f.Pic(2).Image().pixelBGR(39, 29), platform::RGB(0, 0, 255)) << "repeated over the box";
        EXPECT_EQ(f.Pic(2).Width(), 600);
        EXPECT_EQ(f.Pic(2).Height(), 450);
        EXPECT_FALSE(f.Pic(2).AutoSize());
        EXPECT_EQ(S().CurrentPicIndex, 2);
        EXPECT_EQ(exists("DirInUse_pictures.txt"), remembered);
        if (remembered) {
            EXPECT_EQ(readFile("DirInUse_pictures.txt"), "/home/user/pics\r\n");
        }
    }
    // Even with Picture Autosize checked, the step's size wins over the picture's own size.
    f.PictureAutosize.setChecked(true);
    rebuildNewest();
    EXPECT_EQ(f.Pic(2).Width(), 600) << "Picture Autosize: still the step's size";
    EXPECT_EQ(f.Pic(2).Height(), 450);
    EXPECT_TRUE(ui().msgBoxes.empty());
}

TEST_F(Rebuild, TheStepsWallpaperGoesToTheChooserAndTheRememberedFolderComesBack) {
    Form1& f = form();
    picture("wallpaper/tile.bmp", 2, 2);
    addText(1, 0, 0, 600, 600);
    // Step 1 keeps a copy of the wallpaper. Removing the work file before step 2 makes step 2 a
    // step without wallpaper.
    Take_Snapshot();  // step 1: with the wallpaper
    std::filesystem::remove(path("wallpaper/tile.bmp"));
    Take_Snapshot();  // step 2: without
    // Only the first line of this file is expected back after the undo. The second line is
    // dropped.
    writeFile("DirInUse_wallpaper.txt", "/home/user/tiles\r\nsecond line\r\n");

    // The chooser, when it is there, takes the file through its Select button.
    Form3& chooser = Forms().Form3();
    std::string chosen, folderWhileChosen;
    // The Select handler records the path and folder the chooser was given. It then writes the
    // remembered file and enables the wallpaper button, as a real selection would.
    chooser.Command1.MouseUp = [&](int, int, float, float) {
        chosen = S().ChosenFilePath;
        folderWhileChosen = S().ChooserFolderWallpaper;
        writeFile("DirInUse_wallpaper.txt", folderWhileChosen + "\r\n");
        S().WallpaperFileName = "tile.bmp";
        f.Xwallpaper.setEnabled(true);
    };
    f.Undo_Click();
    EXPECT_EQ(chosen, path("snapshots/1/wallpaper/tile.bmp"));
    // While choosing, the chooser points into the step's own wallpaper folder. Afterwards the
    // folder the user had remembered comes back.
    EXPECT_EQ(folderWhileChosen, path("snapshots/1/wallpaper"));
    EXPECT_EQ(chooser.Caption(), " Choose Wallpaper Motif");
    EXPECT_EQ(chooser.Command1.Caption(), "Select Pic");
    EXPECT_EQ(S().ChooserFolderWallpaper, "/home/user/tiles");
    EXPECT_EQ(readFile("DirInUse_wallpaper.txt"), "/home/user/tiles\r\n");
    EXPECT_EQ(readFile("wallpaper/tile.bmp"), readFile("snapshots/1/wallpaper/tile.bmp"));

    chosen.clear();
    // Going forward to step 2 must clear the wallpaper name, disable its button and empty the work
    // wallpaper folder.
    f.Redo_Click();  // a step without wallpaper: the chooser is not asked
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(S().WallpaperFileName, "");
    EXPECT_FALSE(f.Xwallpaper.Enabled());
    EXPECT_EQ(entries("wallpaper"), std::vector<std::string>{});
}

TEST_F(Rebuild, TextsAreOpenedFromTheStepsRichTextAndRenderedAgain) {
    Form1& f = form();
    addText(1, 0, 0, 600, 600);
    writeFile("RTFs/1.rtf",
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
              "\\viewkind4\\uc1\\pard\\f0\\fs20 kept\\par\r\n}\r\n");
    Take_Snapshot();
    // Overwriting the working file after the step checks that the rebuild reads the RTF kept in
    // the step, not the current one.
    writeFile("RTFs/1.rtf", "later edits do not matter");
    std::vector<std::string> rendered;
    // The rendering hook captures each page it is given and returns a white picture of the
    // requested size.
    editing::Renderer() = [&](const std::string&, const std::string& page, int, int, int w, int h) {
        rendered.push_back(page);
        return std::optional<platform::Picture>(platform::Picture::Filled(w, h, 0xFFFFFF));
    };
    rebuildNewest();
    // The hook is reset so that later tests use the normal renderer again.
    editing::Renderer() = {};
    ASSERT_EQ(rendered.size(), 1u);
    EXPECT_NE(rendered[0].find("kept"), std::string::npos);
    ASSERT_NE(f.RTBReal.at(1), nullptr);
    EXPECT_EQ(f.RTBReal(1).Text(), "kept");
    EXPECT_FALSE(f.RTBReal(1).Visible());
    EXPECT_TRUE(f.RTB(1).Visible());
    // The visible text picture is drawn with a mask colour, while the real rich-text box stays
    // hidden.
    EXPECT_EQ(f.RTB(1).MaskColor(), 0xC7FFC7);
    EXPECT_NE(readFile("RTFs/1.rtf").find("kept"), std::string::npos)
        << "the working file follows the editor";
    EXPECT_EQ(S().UndoStepped, 1) << "the rebuild's commits leave the undo command's flag";
    EXPECT_EQ(S().UndoMax, 1) << "no step taken by the rebuild";
}

TEST_F(Rebuild, ADamagedStepGivesWhatItCanAndSaysSoOnce) {
    Form1& f = form();
    addText(1, 0, 0, 600, 600);
    addText(2, 900, 0, 600, 600);
    addPicture(1, 0, 900, 600, 600);
    addHotspot(1, 900, 900, 600, 600);
    writeFile("pictures/1_a_x.bmp", "not a picture at all");
    Take_Snapshot();
    // The second line is junk and the third has only four items, so two lines are damaged. Text 2
    // is lost while text 1 survives.
    writeFile("snapshots/1/texts.txt", "1,0,0,600,600\r\nthis line is damaged\r\n2,900,0,600\r\n");
    // Removing the hotspot list leaves only the template hotspot at index 0.
    std::filesystem::remove(path("snapshots/1/hotspots.txt"));
    ui().msgBoxes.clear();

    rebuildNewest();

    EXPECT_EQ(f.RTB.Indices(), (std::vector<int>{0, 1}));
    EXPECT_EQ(f.Pic.Indices(), (std::vector<int>{0, 1}));
    // A picture file that cannot be decoded still gives an element, just without a picture.
    EXPECT_TRUE(f.Pic(1).picture().empty());
    EXPECT_EQ(f.Hotspot.Indices(), std::vector<int>{0});
    // All three problems are reported together in one message box.
    ASSERT_EQ(ui().msgBoxes.size(), 1u);
    const std::string& said = ui().msgBoxes[0].prompt;
    EXPECT_NE(said.find("2 damaged line(s) in the list of texts"), std::string::npos) << said;
    EXPECT_NE(said.find("hotspots is missing"), std::string::npos) << said;
    EXPECT_NE(said.find("1_a_x.bmp"), std::string::npos) << said;
    EXPECT_EQ(S().UndoRebuildBusy, 0);
    EXPECT_TRUE(f.ControlPanel.Visible());
}

}  // namespace
}  // namespace kelvo
