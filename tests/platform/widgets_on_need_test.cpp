// Controls on a hidden panel get their widgets when the panel is first shown: what the user then
// sees and what the program reads back are the same as for widgets made with their controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>

#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/form.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picturebox.h"

using namespace kelvo::platform;

namespace {

// A dialog-like panel with one control of each kind, some overlapping, set up while hidden.
struct PanelForm : Form {
    // Panel's visibility decides the two ways of making: hidden before the setters, its controls'
    // widgets wait until it is shown; otherwise they are made up front.
    PictureBox Panel{this};
    Label Title{&Panel};
    Label Note{&Panel};
    TextBox Link{&Panel};
    TextBox Words{&Panel, true};
    TextBox Accented{&Panel};
    CommandButton OK{&Panel};
    OptionButton Same{&Panel};
    OptionButton Other{&Panel};
    CheckBox Resizable{&Panel};
    ListBox Fonts{&Panel};
    VScrollBar Scroll{&Panel};
    Slider Quality{&Panel, true};
    Image Icon{&Panel};

    // Indices into this list are what Seen's stacking and tabs record: Title is 0, Note is 1, and
    // so on, so a reorder changes both runs alike.
    std::vector<Control*> all() {
        return {&Title, &Note,      &Link,  &Words,  &Accented, &OK,  &Same,
                &Other, &Resizable, &Fonts, &Scroll, &Quality,  &Icon};
    }

    // made: every widget is made first and follows each setting, as for a panel shown from the start.
    explicit PanelForm(bool made) {
        Move(0, 0, 9000, 7000);
        Panel.Move(0, 0, 8000, 6000);
        Panel.setBackColor(0xC0FFC0);
        // widget() forces each control's widget into being before any setter runs, so every
        // setting below lands on a live widget; in the other branch the hidden Panel leaves the
        // settings to be held until it is shown.
        if (made)
            for (Control* c : all()) c->widget();
        else
            Panel.setVisible(false);
        Title.Move(600, 120);
        Title.setCaption("HOTSPOT CALL");
        Title.setFontBold(true);
        Title.setBackStyle(0);
        Title.setAutoSize(true);
        // The test later checks this ZOrder(1): Note, index 1 in all(), must come first among
        // Panel's child widgets, that is, at the bottom.
        Note.Move(300, 200, 2400, 400);  // under Title and over it after ZOrder
        Note.setCaption("a note");
        Note.setForeColor(0xFF);
        Note.ZOrder(1);
        Link.Move(300, 720, 3000, 375);
        Link.setText("http://example.com");
        Words.Move(300, 1200, 3000, 900);
        Words.setText("one\r\ntwo");
        Accented.Move(300, 2200, 3000, 375);
        Accented.setText("Caf\xe9");
        OK.Move(3600, 720, 900, 375);
        OK.setCaption("OK");
        OK.setEnabled(false);
        OK.setToolTipText(" Confirm ");
        Same.Move(3600, 1200, 2400, 255);
        Same.setCaption("Same browser");
        Same.setValue(true);
        Other.Move(3600, 1500, 2400, 255);
        Other.setCaption("Other browser");
        // Setting Other after Same must clear Same, since the test expects Same false and Other
        // true; swapping these two lines would flip that.
        Other.setValue(true);
        Resizable.Move(3600, 1800, 1500, 255);
        Resizable.setCaption("resizable");
        Resizable.setAlignment(1);
        Resizable.setValue(1);
        Fonts.Move(300, 2700, 2000, 1200);
        Fonts.setFontSize(9.75f);
        Fonts.setFontBold(true);
        for (const char* font : {"Verdana", "Arial", "Georgia"}) Fonts.AddItem(font);
        Fonts.setListIndex(1);
        Scroll.Move(7600, 0, 255, 3000);
        Scroll.setMax(50);
        Scroll.setValue(20);
        Quality.Move(6000, 2700, 375, 2400);
        Quality.setMax(100);
        Quality.setValue(70);
        Icon.Move(2600, 2700);
        Icon.setPicture(Picture::Filled(12, 10, 0xFF8000));
        // Panel is shown only after the form, and DoEventsNoWait lets pending events run, so the
        // grab in Look sees the finished panel in both ways.
        Show();
        Panel.setVisible(true);
        DoEventsNoWait();
    }
};

// What the user sees of the panel and what the program reads back, for one way of making it.
struct Seen {
    QImage shot;
    float titleWidth, titleHeight;
    std::string accented, words, fonts;
    bool same, other, okEnabled;
    QString okTip;
    std::vector<int> stacking, tabs;  // the controls by their place in all()
};

// The form lives only inside this call, so everything kept in Seen is copied out of it before it
// is destroyed.
Seen Look(bool made) {
    PanelForm f(made);
    const std::vector<Control*> all = f.all();
    // A widget not in all() maps to -1: stacking keeps such entries and tabs drops them.
    auto place = [&all](const QWidget* w) {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]->widget() == w) return int(i);
        return -1;
    };
    Seen s{f.Panel.widget()->grab().toImage(),
           f.Title.Width(),
           f.Title.Height(),
           f.Accented.Text(),
           f.Words.Text(),
           f.Fonts.Text(),
           f.Same.Value(),
           f.Other.Value(),
           f.OK.widget()->isEnabled(),
           f.OK.widget()->toolTip(),
           {},
           {}};
    // The order of children() is taken as stacking order, bottom first, since raising or lowering
    // a widget moves it within that list.
    for (QObject* o : f.Panel.widget()->children())
        if (auto* w = qobject_cast<QWidget*>(o)) s.stacking.push_back(place(w));
    const QWidget* start = f.window();
    // Walks the focus chain once around from the window back to it; the null check stops the walk
    // if the chain breaks.
    for (const QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain())
        if (place(w) >= 0) s.tabs.push_back(place(w));
    return s;
}

}  // namespace

TEST(PlatformWidgetsOnNeed, APanelShownLaterShowsAndReadsAsOneMadeAtOnce) {
    const Seen made = Look(true), later = Look(false);
    EXPECT_EQ(later.shot, made.shot);
    EXPECT_EQ(later.titleWidth, made.titleWidth);
    EXPECT_EQ(later.titleHeight, made.titleHeight);
    EXPECT_EQ(later.accented, "Caf\xe9");
    EXPECT_EQ(later.words, "one\r\ntwo");
    EXPECT_EQ(later.fonts, "Arial");
    EXPECT_FALSE(later.same);
    EXPECT_TRUE(later.other);
    EXPECT_FALSE(later.okEnabled);
    EXPECT_EQ(later.okTip, made.okTip);
    // Stacking and tab order are the controls' own, ZOrder included (Note went to the back).
    EXPECT_EQ(later.stacking, made.stacking);
    // Note went to the back, so it heads the stacking list in both ways.
    EXPECT_EQ(later.stacking.front(), 1);
    EXPECT_EQ(later.tabs, made.tabs);
}

TEST(PlatformWidgetsOnNeed, TextsReadBackAsSetWhileTheirWidgetsWait) {
    Form f;
    PictureBox panel(&f);
    // Hidden, the panel keeps each lazy box's widget waiting, while made gets its widget at once
    // through widget().
    panel.setVisible(false);
    struct Case {
        const char* what;
        bool multiLine;
        std::string set, read;
    };
    const Case cases[] = {
        {"plain", false, "abc", "abc"},
        {"Western letters", false, "Caf\xe9 \x80", "Caf\xe9 \x80"},
        {"lines", true, "one\r\ntwo\rthree\n", "one\r\ntwo\r\nthree\r\n"},
        {"a tab and a lone line end in one line", false, "a\tb\nc", "a\tb\nc"},
    };
    for (const Case& c : cases) {
        TextBox lazy(&panel, c.multiLine), made(&panel, c.multiLine);
        made.widget();
        int changes = 0;
        // The handler goes on after construction, and the same text is set twice: only the first
        // set is a change, so changes must come to 1.
        lazy.Change = [&changes] { ++changes; };
        lazy.setText(c.set);
        lazy.setText(c.set);
        made.setText(c.set);
        EXPECT_EQ(lazy.Text(), made.Text()) << c.what;
        EXPECT_EQ(lazy.Text(), c.read) << c.what;
        EXPECT_EQ(lazy.TextUtf8(), made.TextUtf8()) << c.what;
        EXPECT_EQ(changes, 1) << c.what;
        // Changing MultiLine after the text is set must leave the lazy box reading back exactly as
        // the made one.
        lazy.setMultiLine(!c.multiLine);
        made.setMultiLine(!c.multiLine);
        EXPECT_EQ(lazy.Text(), made.Text()) << c.what << " after MultiLine changed";
    }
}

TEST(PlatformWidgetsOnNeed, ANeverShownFormCapturesTheControlsItWouldShow) {
    auto capture = [](bool made) {
        Form f;
        f.Move(0, 0, 4500, 3000);
        Label caption(&f);
        caption.Move(150, 150, 3000, 300);
        caption.setCaption("Header...");
        if (made) caption.widget();
        // The form is never shown, yet the lazy caption must appear in the capture exactly as a
        // made one does.
        return f.CaptureWindow().image();
    };
    EXPECT_EQ(capture(false), capture(true));
}
