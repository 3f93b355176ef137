// Transparency: with BackStyle 0 the control is drawn and takes the mouse only where its mask picture
// is not in the mask colour; with BackStyle 1 it is opaque over its whole area.

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

#include "support.h"

namespace kelvo::surface::testing {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

// A 3 x 2 mask: white (the mask colour) at (0,0), (2,0) and (1,1); black elsewhere.
PicturePtr Mask3x2() {
    auto m = Solid(3, 2, kBlack);
    m->setPixel(0, 0, kWhite);
    m->setPixel(2, 0, kWhite);
    m->setPixel(1, 1, kWhite);
    return m;
}

// The control at the top-left corner of a red parent, 3 x 2 pixels, green.
struct AppFirst {
    AppFirst() { EnsureApp(); }
};

struct Scene {
    AppFirst app;  // before any widget
    QWidget parent;
    GlimmeraxOCXControl* ctl;
    Scene() {
        parent.resize(6, 4);
        parent.setAutoFillBackground(true);
        QPalette p;
        p.setColor(QPalette::Window, Qt::red);
        parent.setPalette(p);
        ctl = GlimmeraxOCXControl::Create(&parent);
        ctl->widget()->setGeometry(0, 0, 3, 2);
        ctl->setBackColor(0x00FF00);
    }
    // What the screen shows: 'c' control green, 'p' parent red, one string per row of the control's area.
    std::vector<std::string> shown() {
        QImage img = parent.grab().toImage();
        std::vector<std::string> rows;
        for (int y = 0; y < 2; ++y) {
            std::string row;
            for (int x = 0; x < 3; ++x) {
                QRgb c = img.pixel(x, y);
                row += c == qRgb(0, 255, 0) ? 'c' : c == qRgb(255, 0, 0) ? 'p' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> hits() {
        std::vector<std::string> rows;
        for (int y = 0; y < 2; ++y) {
            std::string row;
            for (int x = 0; x < 3; ++x) {
                QWidget* under = parent.childAt(x, y);
                bool own = ctl->HitTest(x, y);
                row += under == ctl->widget() ? (own ? 'c' : '!') : (own ? '!' : 'p');
            }
            rows.push_back(row);
        }
        return rows;
    }
};

TEST(SurfaceTransparency, MaskColourPartsAreNeitherDrawnNorHit) {
    Scene s;
    s.ctl->setMaskPicture(Mask3x2());
    s.ctl->setMaskColor(0xFFFFFF);
    s.ctl->setBackStyle(0);
    const std::vector<std::string> expected{"pcp", "cpc"};
    EXPECT_EQ(s.shown(), expected);
    EXPECT_EQ(s.hits(), expected);
}

TEST(SurfaceTransparency, OpaqueBackStyleCoversTheWholeArea) {
    Scene s;
    s.ctl->setMaskPicture(Mask3x2());
    s.ctl->setMaskColor(0xFFFFFF);
    s.ctl->setBackStyle(0);
    s.ctl->setBackStyle(1);
    const std::vector<std::string> expected{"ccc", "ccc"};
    EXPECT_EQ(s.shown(), expected);
    EXPECT_EQ(s.hits(), expected);
}

TEST(SurfaceTransparency, ChangingTheMaskColourMovesTheHoles) {
    Scene s;
    s.ctl->setMaskPicture(Mask3x2());
    s.ctl->setBackStyle(0);
    s.ctl->setMaskColor(0x000000);  // now the black pixels are the holes
    s.ctl->Refresh();
    const std::vector<std::string> expected{"cpc", "pcp"};
    EXPECT_EQ(s.shown(), expected);
    EXPECT_EQ(s.hits(), expected);
}

TEST(SurfaceTransparency, TintedMaskAndTransparentPixels) {
    Scene s;
    // The editor's tinted text face: the tint colour is the hole; a fully transparent pixel is one too.
    auto m = Solid(3, 2, 0xFFC7FFC7u);
    m->setPixel(1, 0, 0xFF102030u);
    m->setPixel(0, 1, 0x00000000u);
    m->setPixel(2, 1, 0xFF203040u);
    s.ctl->setMaskPicture(m);
    s.ctl->setMaskColor(0xC7FFC7);
    s.ctl->setBackStyle(0);
    const std::vector<std::string> expected{"pcp", "ppc"};
    EXPECT_EQ(s.shown(), expected);
    EXPECT_EQ(s.hits(), expected);
}

TEST(SurfaceTransparency, WithoutAMaskPictureATransparentControlIsInvisible) {
    Scene s;
    s.ctl->setBackStyle(0);
    const std::vector<std::string> expected{"ppp", "ppp"};
    EXPECT_EQ(s.shown(), expected);
    EXPECT_EQ(s.hits(), expected);
}

TEST(SurfaceTransparency, PictureIsDrawnThroughTheMask) {
    Scene s;
    auto face = Solid(3, 2, 0xFF0000FFu);  // blue face
    s.ctl->setPicture(face);
    s.ctl->setMaskPicture(Mask3x2());
    s.ctl->setMaskColor(0xFFFFFF);
    s.ctl->setBackStyle(0);
    QImage img = s.parent.grab().toImage();
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(SurfaceTransparency, HitAreaFollowsASizeGivenAfterTheMask) {
    Scene s;
    s.ctl->widget()->setGeometry(0, 0, 2, 1);
    s.ctl->setMaskPicture(Mask3x2());
    s.ctl->setMaskColor(0xFFFFFF);
    s.ctl->setBackStyle(0);
    EXPECT_FALSE(s.ctl->HitTest(2, 1));
    s.ctl->widget()->setGeometry(0, 0, 3, 2);
    EXPECT_TRUE(s.ctl->HitTest(2, 1));
    EXPECT_FALSE(s.ctl->HitTest(1, 1));
    EXPECT_EQ(s.shown(), (std::vector<std::string>{"pcp", "cpc"}));
}

// A host's picture handed over in place (rows five pixels apart, of which the control's picture
// takes three): two controls showing it as picture and mask are drawn and hit through its holes
// alike. A pixel written through a view goes to pixels of the view's own, never to the host's.
TEST(SurfaceTransparency, ViewsOfAHostPictureShowItAndWritesStayTheirOwn) {
    constexpr std::uint32_t kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
    auto host = std::make_shared<std::vector<std::uint32_t>>(
        std::vector<std::uint32_t>{kWhite, kGreen, kWhite, kBlue, kBlue,  //
                                   kGreen, kWhite, kGreen, kBlue, kBlue});
    Scene a, b;
    std::vector<PicturePtr> views;
    for (Scene* s : {&a, &b}) {
        auto view = StdPicture::View(3, 2, host->data(), 5, host, true);
        ASSERT_TRUE(view);
        views.push_back(view);
        s->ctl->setPicture(view);
        s->ctl->setMaskPicture(view);
        s->ctl->setMaskColor(0xFFFFFF);
        s->ctl->setBackStyle(0);
    }
    const std::vector<std::string> expected{"pcp", "cpc"};
    for (Scene* s : {&a, &b}) {
        EXPECT_EQ(s->shown(), expected);
        EXPECT_EQ(s->hits(), expected);
    }
    views[0]->setPixel(0, 0, kGreen);
    EXPECT_FALSE(views[0]->IsView());
    EXPECT_EQ(views[0]->pixel(0, 0), kGreen);
    EXPECT_EQ(views[0]->pixel(2, 1), kGreen);
    EXPECT_EQ((*host)[0], kWhite);
    b.ctl->Refresh();
    EXPECT_EQ(b.shown(), expected);
}

}  // namespace
}  // namespace kelvo::surface::testing
