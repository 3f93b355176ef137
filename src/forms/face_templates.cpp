/*
 * Builds the stored property bags for the text and hotspot face templates, plus the hand-shaped
 * mouse icon both of them carry. Each bag first gets its own keys for colour, border or back style
 * and scale. CommonKeys then adds the font, mask colour, mouse icon and pointer, scale mode and
 * extent. HandPointer paints the kHand rows into a 32 x 32 picture that starts fully clear.
 */
#include "forms/face_templates.h"

#include <array>

namespace kelvo {

namespace {

// The hand pointer, 32 x 32: k black, w white, . clear; the hot spot is the fingertip.
constexpr std::array<const char*, 19> kHand = {
    ".....kk.....",      "....kwwk....",      "....kwwk....",      "....kwwk....",      "....kwwk....",
    "....kwwkkk..",      "....kwwkwwkkk...",  "....kwwkwwkwwkk..", ".kk.kwwkwwkwwkwk.", "kwwkkwwwwwwwwkwwk",
    "kwwwkwwwwwwwwwwwk", ".kwwkwwwwwwwwwwwk", "..kwwwwwwwwwwwwwk", "..kwwwwwwwwwwwwwk", "...kwwwwwwwwwwwk.",
    "...kwwwwwwwwwwwk.", "....kwwwwwwwwwk..", "....kwwwwwwwwwk..", "....kkkkkkkkkkk..",
};

// Each call makes a new StdFont, so the two bags never share one font object.
surface::FontPtr SansSerif() {
    auto f = std::make_shared<surface::StdFont>();
    f->Name = "MS Sans Serif";
    f->Size = 8.25f;
    return f;
}

// Keys both templates share.
void CommonKeys(surface::PropertyBag& bag) {
    bag.WriteProperty("Font", SansSerif());
    bag.WriteProperty("FontName", std::string("MS Sans Serif"));
    bag.WriteProperty("FontSize", 8.25f);
    bag.WriteProperty("MaskColor", std::int32_t(16777215));
    // HandPointer runs once per bag, so each template gets a picture of its own.
    bag.WriteProperty("MouseIcon", HandPointer());
    bag.WriteProperty("MousePointer", std::int16_t(99));
    bag.WriteProperty("ScaleMode", std::int16_t(0));
    // The extent 855 x 735 equals the hotspot bag's ScaleWidth and ScaleHeight; the text bag's
    // scale is 60 smaller on each side.
    surface::WriteExtent(bag, 855, 735);
}

}  // namespace

surface::PicturePtr HandPointer() {
    auto p = surface::StdPicture::Create(32, 32, 0x00000000u);
    for (int y = 0; y < int(kHand.size()); ++y)
        for (int x = 0; kHand[y][x] != '\0'; ++x) {
            const char c = kHand[y][x];
            if (c == 'k') p->setPixel(x, y, 0xFF000000u);
            if (c == 'w') p->setPixel(x, y, 0xFFFFFFFFu);
        }
    // Row 0 is ".....kk.....", so its first black pixel sits at x 5, which is the hot spot (5, 0).
    p->HotSpotX = 5;
    p->HotSpotY = 0;
    return p;
}

surface::PropertyBag TextFaceTemplateBag() {
    surface::PropertyBag bag;
    bag.WriteProperty("BackColor", std::int32_t(12648384));
    bag.WriteProperty("BorderStyle", std::int16_t(1));
    bag.WriteProperty("ScaleHeight", 675.0f);
    bag.WriteProperty("ScaleWidth", 795.0f);
    CommonKeys(bag);
    return bag;
}

surface::PropertyBag HotspotFaceTemplateBag() {
    surface::PropertyBag bag;
    bag.WriteProperty("BackColor", std::int32_t(16777215));
    bag.WriteProperty("BackStyle", std::int16_t(0));
    bag.WriteProperty("AutoRedraw", true);
    bag.WriteProperty("ScaleHeight", 735.0f);
    bag.WriteProperty("ScaleWidth", 855.0f);
    CommonKeys(bag);
    return bag;
}

}  // namespace kelvo
