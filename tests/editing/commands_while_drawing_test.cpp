// Every command a user can reach on the main window, tried as the user tries it (the mouse and
// keys through the window, menus through the menu bar) while a text the user changed is being
// committed: its face is being drawn, which dispatches events, and the typing is not yet a step.
// Each is refused with a beep (a move quietly) and changes nothing; once the step is stored, the
// same input reaches it. F2, which only shows or hides the palette, works at any time. The browser
// engine is stood in for; its drawing is where the input comes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editing/editing_fixture.h"
#include "forms/forms.h"
#include "platform/core/menu.h"
#include "platform/pictures/picture.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"
#include "support/user_input.h"

namespace kelvo::test {
namespace {

namespace pf = kelvo::platform;

// A handler slot that counts its calls instead of running the command.
auto Counter(int& hits) {
    return [&hits](auto&&...) { ++hits; };
}

// Every event of a control (or of every member of a control array) counts.
template <class C>
void Probe(C& c, int& hits) {
    c.MouseDown = c.MouseMove = c.MouseUp = Counter(hits);
    c.Click = c.DblClick = Counter(hits);
    c.KeyDown = Counter(hits);
    c.DragOver = Counter(hits);
    c.DragDrop = Counter(hits);
}

// A panel shown in front for a road's input, and hidden after it.
void Front(pf::Control& c, bool on) {
    c.setVisible(on);
    if (on) c.ZOrder(0);
}

struct Road {
    std::string name;
    std::function<void(Form1&, int& hits)> probe;  // the command's handlers count instead of acting
    std::function<void(Form1&)> input;             // the user's input on the way to the command
    std::function<void(Form1&, bool on)> shown = [](Form1&, bool) {};  // its panel, when hidden
    bool beeps = true;                                                // a move is swallowed quietly
    bool passes = false;  // changes no step: reaches its handler at any time, without a beep
};

Road ClickRoad(std::string name, pf::Control& (*control)(Form1&),
               std::function<void(Form1&, bool)> shown = [](Form1&, bool) {}) {
    return {std::move(name), [control](Form1& f, int& n) { Probe(control(f), n); },
            [control](Form1& f) { Click(control(f)); }, std::move(shown)};
}

// A key typed into the control with the focus; the window sees it first.
Road KeyRoad(std::string name, Qt::Key key, Qt::KeyboardModifiers mods, pf::Control& (*focus)(Form1&),
             std::function<void(Form1&, bool)> shown = [](Form1&, bool) {}) {
    return {std::move(name),
            [focus](Form1& f, int& n) {
                f.KeyDown = Counter(n);
                focus(f).KeyDown = Counter(n);
            },
            [=](Form1& f) { Key(f, key, mods, &focus(f)); }, std::move(shown)};
}

Road Passing(Road road) {
    road.passes = true;
    return road;
}

// Every menu item with a handler, found in the menu bar: chosen through its menus.
void AddMenuRoads(std::vector<Road>& roads, pf::Menu& m, const std::string& way) {
    const std::string name = way.empty() ? m.Caption() : way + " > " + m.Caption();
    if (m.Click && !m.IsSeparator())
        roads.push_back({"menu " + name, [&m](Form1&, int& n) { m.Click = Counter(n); },
                         [&m](Form1&) { ChooseMenu(m); }, [&m](Form1&, bool) {
                             for (pf::Menu* p = &m; p; p = p->Parent()) {
                                 p->setEnabled(true);
                                 p->setVisible(true);
                             }
                         }});
    for (pf::Menu* item : m.Items()) AddMenuRoads(roads, *item, name);
}

std::vector<Road> EveryRoad(Form1& f) {
    std::vector<Road> roads;
    for (pf::Menu* m : f.Menus()) AddMenuRoads(roads, *m, "");

    const auto panel = [](pf::Control& (*holder)(Form1&)) {
        return [holder](Form1& f, bool on) { Front(holder(f), on); };
    };
    const auto header = panel([](Form1& f) -> pf::Control& { return f.PictureHeaderInfo; });
    const auto jpg = panel([](Form1& f) -> pf::Control& { return f.PictureJPGOptions; });
    // The tray lies on the canvas, under the floating panel.
    const auto fonts = [](Form1& f, bool on) {
        f.ControlPanel.setVisible(!on);
        Front(f.PictureFontChooserTray, on);
    };
    const auto about = panel([](Form1& f) -> pf::Control& { return f.PictureAbout; });
    const auto maxIndex = [](Form1& f, bool on) {
        f.PictureMaxControlIndexHolder.Move(1560, 1560);
        Front(f.PictureMaxControlIndexHolder, on);
    };
    const auto link = [](Form1& f, bool on) {
        f.PictureHotspotCallSelectorHolder.setHeight(on ? 6300 : 3255);
        f.PicturePopupOptionsHolder.setVisible(on);
        Front(f.PictureHotspotCallSelectorHolder, on);
    };
    const auto overlay = [](Form1& f, bool on) { Front(f.PictureFake, on); };

    using C = pf::Control&;
    const std::vector<Road> controls = {
        // The floating panel and its palette.
        ClickRoad("palette Text", [](Form1& f) -> C { return f.LabelRTB; }),
        ClickRoad("palette Picture", [](Form1& f) -> C { return f.LabelPic; }),
        ClickRoad("palette Hotspot", [](Form1& f) -> C { return f.LabelHotspot; }),
        ClickRoad("palette Label", [](Form1& f) -> C { return f.LabelLab; }),
        ClickRoad("panel Save", [](Form1& f) -> C { return f.CommandSave; },
                  [](Form1& f, bool) { f.CommandSave.setEnabled(true); }),
        ClickRoad("panel Normalise Layer Order", [](Form1& f) -> C { return f.CommandNormaliseLayerOrder; }),
        {"panel dragged", [](Form1& f, int& n) { Probe(f.ControlPanel, n); },
         [](Form1& f) { ClickAt(f.ControlPanel, 4, 4); }},
        // The canvas, its overlay and scroll bars.
        {"canvas clicked", [](Form1& f, int& n) { Probe(f.PictureGrid, n); },
         [](Form1& f) { ClickAt(f.PictureGrid, 100, 450); }},
        {"canvas clicked with the right button", [](Form1& f, int& n) { Probe(f.PictureGrid, n); },
         [](Form1& f) {
             MoveTo(f.PictureGrid, 100, 450);
             Click(f.PictureGrid, Qt::RightButton);
         }},
        {"pointer moved over the canvas", [](Form1& f, int& n) { Probe(f.PictureGrid, n); },
         [](Form1& f) {
             MoveTo(f.PictureGrid, 120, 430);
             MoveTo(f.PictureGrid, 140, 440);
         },
         [](Form1&, bool) {}, false},
        ClickRoad("overlay clicked", [](Form1& f) -> C { return f.PictureFake; }, overlay),
        {"vertical scroll bar clicked",
         [](Form1& f, int& n) {
             Probe(f.VScroll1, n);
             f.VScroll1.Change = f.VScroll1.Scroll = Counter(n);
         },
         [](Form1& f) { Click(f.VScroll1); }},
        {"horizontal scroll bar clicked",
         [](Form1& f, int& n) {
             Probe(f.HScroll1, n);
             f.HScroll1.Change = f.HScroll1.Scroll = Counter(n);
         },
         [](Form1& f) { Click(f.HScroll1); }},
        // The elements.
        {"text face clicked", [](Form1& f, int& n) { Probe(f.RTB, n); }, [](Form1& f) { Click(f.RTB(2)); }},
        {"text face picked up with the right button", [](Form1& f, int& n) { Probe(f.RTB, n); },
         [](Form1& f) { Click(f.RTB(2), Qt::RightButton); }},
        {"text face double-clicked", [](Form1& f, int& n) { Probe(f.RTB, n); },
         [](Form1& f) { DoubleClick(f.RTB(2)); }},
        {"picture clicked", [](Form1& f, int& n) { Probe(f.Pic, n); }, [](Form1& f) { Click(f.Pic(1)); }},
        {"picture picked up with the right button", [](Form1& f, int& n) { Probe(f.Pic, n); },
         [](Form1& f) { Click(f.Pic(1), Qt::RightButton); }},
        {"picture double-clicked", [](Form1& f, int& n) { Probe(f.Pic, n); },
         [](Form1& f) { DoubleClick(f.Pic(1)); }},
        {"hotspot clicked", [](Form1& f, int& n) { Probe(f.Hotspot, n); },
         [](Form1& f) { Click(f.Hotspot(1)); }},
        {"hotspot double-clicked", [](Form1& f, int& n) { Probe(f.Hotspot, n); },
         [](Form1& f) { DoubleClick(f.Hotspot(1)); }},
        {"label clicked", [](Form1& f, int& n) { Probe(f.UniformText, n); },
         [](Form1& f) { Click(f.UniformText(1)); }},
        {"another text's editor clicked", [](Form1& f, int& n) { Probe(f.RTBReal, n); },
         [](Form1& f) { Click(f.RTBReal(3)); }},
        {"another text's editor typed into",
         [](Form1& f, int& n) {
             Probe(f.RTBReal, n);
             f.RTBReal.Change = Counter(n);
         },
         [](Form1& f) { Key(f, Qt::Key_X, {}, &f.RTBReal(3)); }},
        {"another text's editor double-clicked", [](Form1& f, int& n) { Probe(f.RTBReal, n); },
         [](Form1& f) { DoubleClick(f.RTBReal(3)); }},
        // The keys the window sees before the focused control.
        KeyRoad("Delete", Qt::Key_Delete, {}, [](Form1& f) -> C { return f.PictureGrid; }),
        KeyRoad("Esc", Qt::Key_Escape, {}, [](Form1& f) -> C { return f.PictureGrid; }),
        KeyRoad("Insert", Qt::Key_Insert, {}, [](Form1& f) -> C { return f.PictureGrid; }),
        Passing(KeyRoad("F2", Qt::Key_F2, {}, [](Form1& f) -> C { return f.PictureGrid; })),
        KeyRoad("Ctrl+V on the canvas", Qt::Key_V, Qt::ControlModifier,
                [](Form1& f) -> C { return f.PictureGrid; }),
        KeyRoad("Ctrl+C on a picture", Qt::Key_C, Qt::ControlModifier, [](Form1& f) -> C { return f.Pic(1); }),
        KeyRoad("Ctrl+X on a text face", Qt::Key_X, Qt::ControlModifier, [](Form1& f) -> C { return f.RTB(2); }),
        KeyRoad("Ctrl+C on a hotspot", Qt::Key_C, Qt::ControlModifier,
                [](Form1& f) -> C { return f.Hotspot(1); }),
        {"Alt+F (the File menu's access key)", [](Form1& f, int& n) { f.File.Click = Counter(n); },
         [](Form1& f) { Key(f, Qt::Key_F, Qt::AltModifier, &f.PictureGrid); }},
        // The panels and trays the commands open.
        ClickRoad("header OK", [](Form1& f) -> C { return f.CommandHeaderInfoOK; }, header),
        ClickRoad("header Cancel", [](Form1& f) -> C { return f.CommandHeaderInfoCancel; }, header),
        ClickRoad("JPG options Save", [](Form1& f) -> C { return f.CommandSaveJPG; }, jpg),
        {"JPG quality slider clicked",
         [](Form1& f, int& n) {
             Probe(f.sliJPGQuality, n);
             f.sliJPGQuality.Change = Counter(n);
         },
         [](Form1& f) { ClickAt(f.sliJPGQuality, 12, 200); }, jpg},
        ClickRoad("Max Control Index OK", [](Form1& f) -> C { return f.CommandMaxControlIndexOK; }, maxIndex),
        ClickRoad("Max Control Index Cancel", [](Form1& f) -> C { return f.CommandMaxControlIndexCancel; },
                  maxIndex),
        ClickRoad("link OK", [](Form1& f) -> C { return f.CommandHotspotCallOK; }, link),
        ClickRoad("link Cancel", [](Form1& f) -> C { return f.CommandHotspotCallCancel; }, link),
        ClickRoad("link same window", [](Form1& f) -> C { return f.OptionCallWebPageSameBrowser; }, link),
        ClickRoad("link new window", [](Form1& f) -> C { return f.OptionCallWebPageDifferentBrowser; }, link),
        ClickRoad("link e-mail", [](Form1& f) -> C { return f.OptionSendEmail; }, link),
        ClickRoad("link popup", [](Form1& f) -> C { return f.OptionPopup; }, link),
        {"pointer moved over a link option", [](Form1& f, int& n) { Probe(f.OptionSendEmail, n); },
         [](Form1& f) {
             MoveTo(f.OptionSendEmail, 20, 4);
             MoveTo(f.OptionSendEmail, 40, 6);
         },
         link, false},
        {"link dialog dragged", [](Form1& f, int& n) { Probe(f.PictureHotspotCallSelectorHolder, n); },
         [](Form1& f) { ClickAt(f.PictureHotspotCallSelectorHolder, 4, 4); }, link},
        KeyRoad("popup left typed into", Qt::Key_5, {}, [](Form1& f) -> C { return f.TextPopupLeft; }, link),
        KeyRoad("popup top typed into", Qt::Key_5, {}, [](Form1& f) -> C { return f.TextPopupTop; }, link),
        KeyRoad("popup width typed into", Qt::Key_5, {}, [](Form1& f) -> C { return f.TextPopupWidth; }, link),
        ClickRoad("fonts Choose", [](Form1& f) -> C { return f.CommandFontChoose; }, fonts),
        ClickRoad("fonts Exit", [](Form1& f) -> C { return f.CommandFontExit; }, fonts),
        ClickRoad("fonts Choose and Exit", [](Form1& f) -> C { return f.CommandFontChooseAndExit; }, fonts),
        ClickRoad("web fonts list", [](Form1& f) -> C { return f.ListFontsInternet; }, fonts),
        ClickRoad("system fonts list", [](Form1& f) -> C { return f.ListFontsWindows; }, fonts),
        {"font tray dragged", [](Form1& f, int& n) { Probe(f.PictureFontChooserTray, n); },
         [](Form1& f) { ClickAt(f.PictureFontChooserTray, 4, 4); }, fonts},
        ClickRoad("About picture", [](Form1& f) -> C { return f.PictureAbout; }, about),
        ClickRoad("About version", [](Form1& f) -> C { return f.LabelVersion; }, about),
    };
    roads.insert(roads.end(), controls.begin(), controls.end());
    return roads;
}

class CommandsWhileATextIsDrawn : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        ShowForInput(form());
    }
    // Text 1 opened and typed into; around it text 2's face, text 3 open as well, a picture, a
    // hotspot and a label.
    void page() {
        addText(2, 600, 2400, 1500, 600);
        openText(3, 3000, 2400, 1500, 600, Rtf("other words"));
        addPicture(1, 600, 3600, 900, 900);
        SurfaceFace& hotspot = addHotspot(1, 2000, 3600, 900, 900);
        hotspot.setPicture(pf::Picture::Filled(60, 60, 0x000000));
        hotspot.setMaskPicture(hotspot.Picture());
        addLabel(1, 3500, 3600, 1500, 400);
        platform::RichTextBox& box = openText(1, 600, 600, 3000, 1200, Rtf("old words"));
        box.setSelStart(int(box.Text().size()));
        box.setSelText(" typed");
    }
    static std::string Rtf(const std::string& words) {
        return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\pard " + words + "\\par}";
    }
    void deleteWhileADroppedTextIsDrawnAgain();
    void deleteWhileAPictureDropDispatches();
};

TEST_F(CommandsWhileATextIsDrawn, EveryCommandIsRefusedWithABeepThenActsOnceTheTypingIsAStep) {
    page();
    std::vector<Road> roads = EveryRoad(form());
    std::vector<int> hits(roads.size(), 0), hitsInside, beeps(roads.size(), 0);
    const auto take = [&](std::size_t i) {
        hits[i] = 0;
        roads[i].probe(form(), hits[i]);
        roads[i].shown(form(), true);
        const int before = ui().beeps;
        roads[i].input(form());
        pump();
        beeps[i] = ui().beeps - before;
        roads[i].shown(form(), false);
        CloseMenus();
    };
    const int32_t steps = S().UndoMax;

    int draws = 0;
    duringRender = [&] {
        if (draws++ > 0) return;
        for (std::size_t i = 0; i < roads.size(); ++i) take(i);
        hitsInside = hits;
    };
    DoubleClick(form().RTBReal(1));
    duringRender = nullptr;
    pump();

    ASSERT_EQ(draws, 1);
    for (std::size_t i = 0; i < roads.size(); ++i) {
        if (roads[i].passes) {
            EXPECT_GE(hitsInside[i], 1) << roads[i].name << " was refused inside the commit";
            EXPECT_EQ(beeps[i], 0) << roads[i].name << " beeped";
            continue;
        }
        EXPECT_EQ(hitsInside[i], 0) << roads[i].name << " acted inside the commit";
        EXPECT_EQ(beeps[i] > 0, roads[i].beeps) << roads[i].name << (roads[i].beeps ? " gave no beep" : " beeped");
    }
    // The commit is one step, and the page around it as it was.
    EXPECT_EQ(S().UndoMax, steps + 1);
    EXPECT_EQ(form().Text_Element_State(1), Form1::TextElementState::Shown);
    EXPECT_NE(readFile("snapshots/" + std::to_string(S().UndoMax) + "/RTFs/1.rtf").find("typed"),
              std::string::npos);
    EXPECT_EQ(form().Text_Element_State(3), Form1::TextElementState::Editing);
    EXPECT_TRUE(form().RTB(2).Visible());
    EXPECT_TRUE(form().Pic(1).Visible());
    EXPECT_TRUE(form().Hotspot(1).Visible());
    EXPECT_TRUE(form().UniformText(1).Visible());
    EXPECT_EQ(S().DrawArmed, 0);
    EXPECT_EQ(S().GestureActive, 0);

    for (std::size_t i = 0; i < roads.size(); ++i) {
        take(i);
        EXPECT_GE(hits[i], 1) << roads[i].name << " is not reached once the commit is done";
    }
}

// As reported: the page has a wallpaper; a text is opened, typed into and committed with a
// double-click, and while its face is drawn the user chooses File > No Wallpaper. Run inside the
// commit, it stored a step listing no text at all, the page Undo went back to. It is refused with
// a beep: the typing is one step, with the text and the wallpaper; chosen again once the commit is
// done, No Wallpaper is a step of its own, with the text.
TEST_F(CommandsWhileATextIsDrawn, NoWallpaperChosenWhileTheFaceIsDrawnIsRefusedThenIsAStepOfItsOwn) {
    pf::SavePicture(pf::Picture::Filled(4, 4, 0x00C0FF), path("wallpaper/tile.bmp"));
    S().WallpaperFileName = path("wallpaper/tile.bmp");
    form().Xwallpaper.setEnabled(true);
    form().ConfirmDeletes.setChecked(false);
    snapshots::Take_Snapshot();
    ASSERT_EQ(S().UndoMax, 1);
    platform::RichTextBox& box = openText(1, 600, 600, 3000, 1200, Rtf("old words"));
    box.setSelStart(int(box.Text().size()));
    box.setSelText(" typed");

    int beeps = -1;
    duringRender = [&] {
        const int before = ui().beeps;
        ChooseMenu(form().Xwallpaper);
        beeps = ui().beeps - before;
    };
    DoubleClick(form().RTBReal(1));
    duringRender = nullptr;

    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(S().UndoMax, 2);
    EXPECT_NE(readFile("snapshots/2/texts.txt"), "") << "the step lists the text";
    EXPECT_NE(readFile("snapshots/2/RTFs/1.rtf").find("typed"), std::string::npos);
    EXPECT_TRUE(exists("snapshots/2/wallpaper/tile.bmp"));
    EXPECT_TRUE(exists("wallpaper/tile.bmp"));

    ASSERT_TRUE(ChooseMenu(form().Xwallpaper));
    ASSERT_EQ(S().UndoMax, 3);
    EXPECT_FALSE(exists("wallpaper/tile.bmp"));
    EXPECT_FALSE(exists("snapshots/3/wallpaper/tile.bmp"));
    EXPECT_NE(readFile("snapshots/3/texts.txt"), "");
}

// As reported: Delete pressed on the text while its commit draws the face removed the text halfway
// through the commit, which then wrote RTFs/1.bmp for it and stored it in a step. It is refused
// with a beep: the text is committed whole; pressed once the commit is done, Delete removes it with
// its files, as a step.
TEST_F(CommandsWhileATextIsDrawn, DeleteOnTheTextWhileItsFaceIsDrawnIsRefusedThenDeletesIt) {
    platform::RichTextBox& box = openText(1, 600, 600, 3000, 1200, Rtf("old words"));
    box.setSelStart(int(box.Text().size()));
    box.setSelText(" typed");
    S().ElementKind = "richtextbox";
    form().ConfirmDeletes.setChecked(false);

    int beeps = -1;
    duringRender = [&] {
        const int before = ui().beeps;
        Key(form(), Qt::Key_Delete, {}, &form().PictureGrid);
        beeps = ui().beeps - before;
    };
    DoubleClick(form().RTBReal(1));
    duringRender = nullptr;

    EXPECT_EQ(beeps, 1);
    ASSERT_TRUE(form().RTB.exists(1));
    EXPECT_EQ(form().Text_Element_State(1), Form1::TextElementState::Shown);
    ASSERT_EQ(S().UndoMax, 1);
    EXPECT_NE(readFile("snapshots/1/texts.txt"), "");
    EXPECT_TRUE(exists("RTFs/1.bmp"));

    Key(form(), Qt::Key_Delete, {}, &form().PictureGrid);
    EXPECT_FALSE(form().RTB.exists(1));
    for (const char* file : {"RTFs/1.rtf", "RTFs/1.htm", "RTFs/1.bmp"}) EXPECT_FALSE(exists(file)) << file;
    ASSERT_EQ(S().UndoMax, 2);
    EXPECT_EQ(readFile("snapshots/2/texts.txt"), "");
}

// A text picked up and dropped is drawn again at its place, which dispatches events too. Delete
// pressed meanwhile removed the text in the middle of the drop, which then stored the step of a
// page without it. It is refused with a beep: the text lands where it was dropped, as a step.
void CommandsWhileATextIsDrawn::deleteWhileADroppedTextIsDrawnAgain() {
    openText(1, 600, 600, 3000, 1200, Rtf("old words"));
    form().RTBReal_DblClick(1);
    ASSERT_EQ(S().UndoMax, 1);
    form().ConfirmDeletes.setChecked(false);
    form().RTB_MouseDown(1, pf::vbRightButton, 0, 0, 0);  // picked up
    ASSERT_EQ(S().GestureActive, 1);

    MoveOver(form().PictureFake);
    int beeps = -1;
    duringRender = [&] {
        const int before = ui().beeps;
        Key(form(), Qt::Key_Delete, {}, &form().PictureGrid);
        beeps = ui().beeps - before;
    };
    Click(form().PictureFake);  // the drop
    duringRender = nullptr;

    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(S().GestureActive, 0);
    ASSERT_TRUE(form().RTB.exists(1));
    EXPECT_TRUE(form().RTB(1).Visible());
    ASSERT_EQ(S().UndoMax, 2);
    EXPECT_NE(readFile("snapshots/2/texts.txt"), "");
}

TEST_F(CommandsWhileATextIsDrawn, DeleteWhileADroppedTextIsDrawnAgainIsRefused) { deleteWhileADroppedTextIsDrawnAgain(); }

// F2 only shows or hides the palette, at any time: pressed while the face is drawn, it does so at
// once, without a beep, and the typing is still one step.
TEST_F(CommandsWhileATextIsDrawn, F2WhileTheFaceIsDrawnShowsOrHidesThePalette) {
    platform::RichTextBox& box = openText(1, 600, 600, 3000, 1200, Rtf("old words"));
    box.setSelStart(int(box.Text().size()));
    box.setSelText(" typed");

    int beeps = -1;
    bool shownBefore = false, shownAfter = false;
    duringRender = [&] {
        shownBefore = form().ControlPanel.Visible();
        const int before = ui().beeps;
        Key(form(), Qt::Key_F2, {}, &form().PictureGrid);
        beeps = ui().beeps - before;
        shownAfter = form().ControlPanel.Visible();
    };
    DoubleClick(form().RTBReal(1));
    duringRender = nullptr;

    EXPECT_EQ(beeps, 0);
    EXPECT_NE(shownAfter, shownBefore);
    ASSERT_EQ(S().UndoMax, 1);
    EXPECT_NE(readFile("snapshots/1/RTFs/1.rtf").find("typed"), std::string::npos);
}

// A picture's drop dispatches events before its step (the snap to the grid waits for the window).
// Delete pressed meanwhile removed the picture in the middle of the drop. It is refused with a
// beep: the picture lands where it was dropped, as a step, and Delete acts after.
void CommandsWhileATextIsDrawn::deleteWhileAPictureDropDispatches() {
    form().SnapToGridMove.setChecked(true);
    form().ConfirmDeletes.setChecked(false);
    addPicture(1, 600, 600, 600, 600);
    snapshots::Take_Snapshot();
    const int steps = S().UndoMax;
    form().Pic_MouseDown(1, pf::vbRightButton, 0, 0, 0);  // picked up
    ASSERT_EQ(S().GestureActive, 1);

    MoveOver(form().PictureFake);
    int beeps = -1;
    DuringHandlerOf(form().PictureFake, Taken::Press, [&] {
        const int before = ui().beeps;
        Key(form(), Qt::Key_Delete, {}, &form().PictureGrid);
        beeps = ui().beeps - before;
    });
    Click(form().PictureFake);  // the drop

    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(S().GestureActive, 0);
    ASSERT_TRUE(form().Pic.exists(1));
    EXPECT_TRUE(form().Pic(1).Visible());
    EXPECT_EQ(S().UndoMax, steps + 1);
    EXPECT_NE(readFile("snapshots/" + std::to_string(steps + 1) + "/pictures.txt"), "");
}

TEST_F(CommandsWhileATextIsDrawn, DeleteWhileAPictureDropDispatchesIsRefused) { deleteWhileAPictureDropDispatches(); }

// The two cases above in one process, the text's first, each in an editor of its own: the second
// holds as it does alone. The pointer the first left over the overlay made the second's move
// over it bring no event, so its press found the pick-up's pointer and moved the outline in
// place of dropping it.
TEST_F(CommandsWhileATextIsDrawn, DeleteWhileAPictureDropsAfterADroppedTextInAnotherEditorIsRefused) {
    deleteWhileADroppedTextIsDrawnAgain();
    TearDown();
    SetUp();
    deleteWhileAPictureDropDispatches();
}

}  // namespace
}  // namespace kelvo::test
