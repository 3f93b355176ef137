// Stored properties: defaults for absent or unusable keys, only non-defaults saved, typed values, and
// the text form a host keeps.

#include <gtest/gtest.h>

#include <functional>

#include "property_bag.h"
#include "support.h"

namespace kelvo::surface::testing {
namespace {

// The editor's text template as its stored bag holds it (lower-case keys).
constexpr const char* kTextTemplate =
    "backcolor = Long 12648384\n"
    "font = Font \"MS Sans Serif\" 8.25 0 0 0 0 0\n"
    "borderstyle = Integer 1\n"
    "fontname = String \"MS Sans Serif\"\n"
    "fontsize = Single 8.25\n"
    "maskcolor = Long 16777215\n"
    "mousepointer = Integer 99\n"
    "scaleheight = Single 675\n"
    "scalemode = Integer 0\n"
    "scalewidth = Single 795\n"
    "_extentx = Single 855\n"
    "_extenty = Single 735\n";

void SizeFromExtent(GlimmeraxOCXControl* c, const PropertyBag& bag) {
    float w, h;
    ReadExtent(bag, w, h);
    c->widget()->resize(static_cast<int>(w / 15), static_cast<int>(h / 15));
}

TEST(SurfacePersistence, EmptyBagGivesTheDefaultsAndNotifiesOnlyTheObjectProperties) {
    Recorded r;
    r.ctl->site().AmbientFont = [] {
        auto f = std::make_shared<StdFont>();
        f->Name = "Ambient Sans";
        f->Size = 10;
        return f;
    };
    ASSERT_TRUE(r.ctl->UserControl_ReadProperties(PropertyBag()));
    EXPECT_EQ(r.ctl->BackColor(), 0x8000000Fu);
    EXPECT_EQ(r.ctl->ForeColor(), 0x80000012u);
    EXPECT_TRUE(r.ctl->Enabled());
    EXPECT_EQ(r.ctl->BackStyle(), 1);
    EXPECT_EQ(r.ctl->BorderStyle(), 0);
    EXPECT_FALSE(r.ctl->AutoRedraw());
    EXPECT_EQ(r.ctl->DrawMode(), 13);
    EXPECT_EQ(r.ctl->DrawWidth(), 1);
    EXPECT_EQ(r.ctl->FillStyle(), 1);
    EXPECT_TRUE(r.ctl->FontTransparent());
    EXPECT_EQ(r.ctl->MaskColor(), static_cast<std::int32_t>(0x8000000Fu));
    EXPECT_EQ(r.ctl->MousePointer(), 0);
    EXPECT_EQ(r.ctl->PaletteMode(), 3);
    EXPECT_EQ(r.ctl->ScaleMode(), 1);
    EXPECT_EQ(r.ctl->ScaleWidth(), 975.0f);
    EXPECT_EQ(r.ctl->ScaleHeight(), 870.0f);
    EXPECT_EQ(r.ctl->Picture(), nullptr);
    // The ambient font, kept: an empty FontName and a FontSize of 0 change nothing.
    EXPECT_EQ(r.ctl->FontName(), "Ambient Sans");
    EXPECT_EQ(r.ctl->FontSize(), 10.0f);
    EXPECT_EQ(r.changes,
              (std::vector<std::string>{"Font", "MaskPicture", "MouseIcon", "Palette", "Picture"}));
}

TEST(SurfacePersistence, InitPropertiesGivesTheAmbientFontOnly) {
    Recorded r;
    auto ambient = std::make_shared<StdFont>();
    ambient->Name = "Container Font";
    r.ctl->site().AmbientFont = [&] { return ambient->Clone(); };
    ASSERT_TRUE(r.ctl->UserControl_InitProperties());
    EXPECT_EQ(r.ctl->FontName(), "Container Font");
    EXPECT_EQ(r.changes, std::vector<std::string>{"Font"});
    // The instance got its own object: its changes do not reach the container's font.
    r.ctl->setFontBold(true);
    EXPECT_FALSE(ambient->Bold);
}

TEST(SurfacePersistence, TextTemplateBag) {
    Recorded r;
    PropertyBag bag = PropertyBag::Load(kTextTemplate);
    SizeFromExtent(r.ctl, bag);
    ASSERT_TRUE(r.ctl->UserControl_ReadProperties(bag));
    EXPECT_EQ(r.ctl->BorderStyle(), 1);
    EXPECT_EQ(r.ctl->BackColor(), 0xC0FFC0u);
    EXPECT_EQ(r.ctl->BackStyle(), 1);
    EXPECT_FALSE(r.ctl->AutoRedraw());
    EXPECT_EQ(r.ctl->DrawMode(), 13);
    EXPECT_EQ(r.ctl->MousePointer(), 99);
    EXPECT_EQ(r.ctl->MaskColor(), 16777215);
    EXPECT_EQ(r.ctl->FontName(), "MS Sans Serif");
    EXPECT_EQ(r.ctl->FontSize(), 8.25f);
    EXPECT_EQ(r.ctl->ScaleMode(), 0);
    EXPECT_EQ(r.ctl->ScaleWidth(), 795.0f);
    EXPECT_EQ(r.ctl->ScaleHeight(), 675.0f);
    // In user scale the inner size maps onto 795 x 675 units.
    r.ctl->PSet_(794, 674, 0x0000FF);
    EXPECT_EQ(r.ctl->Point(794, 674), 0x0000FF);
    EXPECT_EQ(r.ctl->Point(795, 675), -1);
}

TEST(SurfacePersistence, SavingStoresOnlyWhatDiffersFromTheDefaults) {
    Recorded r;
    r.ctl->UserControl_InitProperties();
    r.ctl->setFontBold(false);
    r.ctl->setCurrentX(0);
    r.ctl->setScaleMode(1);
    PropertyBag bag;
    ASSERT_TRUE(r.ctl->UserControl_WriteProperties(bag));
    // The font is stored as an object and again by its name and size, which differ from "" and 0.
    EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"font", "fontname", "fontsize"}));

    r.ctl->setDrawStyle(2);
    r.ctl->setCurrentX(1.5f);
    r.ctl->setFontItalic(true);
    r.ctl->setMaskColor(0xC7FFC7);
    PropertyBag bag2;
    r.ctl->UserControl_WriteProperties(bag2);
    EXPECT_EQ(bag2.Keys(), (std::vector<std::string>{"currentx", "drawstyle", "font", "fontitalic",
                                                     "fontname", "fontsize", "maskcolor"}));
    // Each value keeps the type the writer gives it.
    EXPECT_EQ(std::get<std::int16_t>(bag2.ReadProperty("DrawStyle")), 2);
    EXPECT_EQ(std::get<float>(bag2.ReadProperty("CurrentX")), 1.5f);
    EXPECT_EQ(std::get<bool>(bag2.ReadProperty("FontItalic")), true);
    EXPECT_EQ(std::get<std::int32_t>(bag2.ReadProperty("MaskColor")), 13107143);

    // Going back to a default removes the stored key.
    r.ctl->setDrawStyle(0);
    r.ctl->UserControl_WriteProperties(bag2);
    EXPECT_FALSE(bag2.Contains("drawstyle"));
}

TEST(SurfacePersistence, WrittenFontIsACopy) {
    Recorded r;
    r.ctl->UserControl_InitProperties();
    PropertyBag bag;
    r.ctl->UserControl_WriteProperties(bag);
    r.ctl->setFontBold(true);
    EXPECT_FALSE(std::get<FontPtr>(bag.ReadProperty("Font"))->Bold);
}

TEST(SurfacePersistence, SaveLoadRoundTripKeepsEveryValueExactly) {
    Recorded a;
    a.ctl->widget()->resize(57, 49);
    a.ctl->UserControl_InitProperties();
    auto icon = Solid(32, 32, 0xFF000000u);
    icon->setPixel(5, 1, 0xFFFFFFFFu);
    icon->HotSpotX = 5;
    icon->HotSpotY = 1;
    auto face = Solid(3, 2, 0xFF102030u);
    face->setPixel(2, 1, 0x00000000u);
    a.ctl->setBackColor(0xFFFFFF);
    a.ctl->setBackStyle(0);
    a.ctl->setAutoRedraw(true);
    a.ctl->setMaskColor(16777215);
    a.ctl->setMouseIcon(icon);
    a.ctl->setMousePointer(99);
    a.ctl->setPicture(face);
    a.ctl->setMaskPicture(face);
    a.ctl->setScaleMode(0);
    a.ctl->setScaleWidth(855);
    a.ctl->setScaleHeight(735.25f);
    a.ctl->setFontName("Line \"One\"\tTwo\\");
    a.ctl->setFontSize(8.25f);
    a.ctl->setFontUnderline(true);
    a.ctl->setForeColor(0x80000008u);
    PropertyBag saved;
    a.ctl->UserControl_WriteProperties(saved);
    WriteExtent(saved, 855, 735);
    const std::string text = saved.Save();

    Recorded b;
    PropertyBag loaded = PropertyBag::Load(text);
    SizeFromExtent(b.ctl, loaded);
    ASSERT_TRUE(b.ctl->UserControl_ReadProperties(loaded));
    EXPECT_EQ(b.ctl->ScaleWidth(), 855.0f);
    EXPECT_EQ(b.ctl->ScaleHeight(), 735.25f);
    EXPECT_EQ(b.ctl->ScaleMode(), 0);
    EXPECT_EQ(b.ctl->FontName(), "Line \"One\"\tTwo\\");
    EXPECT_TRUE(b.ctl->FontUnderline());
    EXPECT_EQ(b.ctl->ForeColor(), 0x80000008u);
    ASSERT_NE(b.ctl->MouseIcon(), nullptr);
    EXPECT_EQ(b.ctl->MouseIcon()->Pixels, icon->Pixels);
    EXPECT_EQ(b.ctl->MouseIcon()->HotSpotX, 5);
    ASSERT_NE(b.ctl->Picture(), nullptr);
    EXPECT_EQ(b.ctl->Picture()->Pixels, face->Pixels);

    PropertyBag again;
    b.ctl->UserControl_WriteProperties(again);
    WriteExtent(again, 855, 735);
    EXPECT_EQ(again.Save(), text);
}

struct BadValueCase {
    const char* line;
    std::function<bool(GlimmeraxOCXControl*)> holds;
    const char* what;
};

TEST(SurfacePersistence, UnusableValueTakesItsDefaultAndReadingGoesOn) {
    const BadValueCase cases[] = {
        {"backcolor = String \"pale green\"", [](auto* c) { return c->BackColor() == 0x8000000Fu; },
         "text colour"},
        {"drawwidth = Long 100000", [](auto* c) { return c->DrawWidth() == 1; }, "Integer overflow"},
        {"drawmode = Integer 99", [](auto* c) { return c->DrawMode() == 13; }, "refused by the surface"},
        {"backcolor = Long 305419896", [](auto* c) { return c->BackColor() == 0x8000000Fu; }, "no colour"},
        {"picture = Long 5", [](auto* c) { return c->Picture() == nullptr; }, "number for a picture"},
        {"font = String \"Arial\"", [](auto* c) { return c->FontName() == "MS Sans Serif"; },
         "text for a font"},
        {"fontsize = String \"big\"", [](auto* c) { return c->FontSize() == 8.25f; }, "text for a size"},
        {"scalewidth = Single 0", [](auto* c) { return c->ScaleWidth() == 975.0f; }, "zero scale"},
        {"mousepointer = String \"99\"", [](auto* c) { return c->MousePointer() == 99; }, "number as text"},
        {"enabled = String \"False\"", [](auto* c) { return !c->Enabled(); }, "Boolean as text"},
        {"currentx = Long 7", [](auto* c) { return c->CurrentX() == 7.0f; }, "Long for a Single"},
    };
    for (const auto& tc : cases) {
        Recorded r;
        const std::string text =
            std::string(tc.line) + "\nfillcolor = Long 255\nrighttoleft = Boolean True\n";
        ASSERT_TRUE(r.ctl->UserControl_ReadProperties(PropertyBag::Load(text))) << tc.what;
        EXPECT_TRUE(tc.holds(r.ctl)) << tc.what;
        EXPECT_EQ(r.ctl->FillColor(), 255u) << tc.what;
        EXPECT_TRUE(r.ctl->RightToLeft()) << tc.what;
    }
}

TEST(SurfacePersistence, DamagedTextLoadsWhatItCanAndKeysIgnoreCase) {
    const std::string text =
        std::string("garbage line\n= Long 3\nborderstyle = Integer\nFILLSTYLE = Integer 4\n") +
        "unknownkey = Long 5\nfontname = String \"unterminated\n" + "drawstyle = Blob 2\n" +
        std::string("\0\x01\x02", 3) + "\nDrawWidth = Integer 3\r\n" +
        "picture = Picture png 0 0 !!notbase64!!\n" +
        "font = Font \"Huge\" 1e39 0 0 0 0 0\nfontsize = Single -1e39\n";
    PropertyBag bag = PropertyBag::Load(text);
    EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"drawwidth", "fillstyle", "unknownkey"}));
    Recorded r;
    ASSERT_TRUE(r.ctl->UserControl_ReadProperties(bag));
    EXPECT_EQ(r.ctl->FillStyle(), 4);
    EXPECT_EQ(r.ctl->DrawWidth(), 3);
    EXPECT_EQ(r.ctl->BorderStyle(), 0);
    EXPECT_EQ(r.ctl->DrawStyle(), 0);
    EXPECT_EQ(r.ctl->Picture(), nullptr);
}

TEST(SurfacePersistence, NumbersCompareAsNumbersAgainstTheirDefault) {
    PropertyBag bag;
    bag.WriteProperty("FontBold", false, std::int16_t{0});
    bag.WriteProperty("CurrentX", 0.0f, std::int16_t{0});
    bag.WriteProperty("ScaleWidth", 975.0f, std::int16_t{975});
    bag.WriteProperty("Enabled", true, true);
    bag.WriteProperty("Flag", true, std::int16_t{-1});
    bag.WriteProperty("ScaleHeight", 855.5f, std::int16_t{870});
    EXPECT_EQ(bag.Keys(), std::vector<std::string>{"scaleheight"});
    // Read with a default of another type, the stored value keeps its own.
    EXPECT_EQ(std::get<float>(bag.ReadProperty("SCALEHEIGHT", std::int16_t{870})), 855.5f);
    EXPECT_EQ(std::get<std::int16_t>(bag.ReadProperty("scalewidth", std::int16_t{975})), 975);
}

TEST(SurfacePersistence, ExtentKeys) {
    PropertyBag bag;
    WriteExtent(bag, 855, 735.5f);
    EXPECT_EQ(bag.Keys(), (std::vector<std::string>{"_extentx", "_extenty"}));
    float w = 0, h = 0;
    ReadExtent(PropertyBag::Load(bag.Save()), w, h);
    EXPECT_EQ(w, 855.0f);
    EXPECT_EQ(h, 735.5f);
    ReadExtent(PropertyBag::Load("_extentx = String \"wide\"\n"), w, h);
    EXPECT_EQ(w, kDesignWidth);
    EXPECT_EQ(h, kDesignHeight);
}

}  // namespace
}  // namespace kelvo::surface::testing
