// Late-bound calls by dispatch identifier: the identifiers reach the right members, read-only members
// and the missing default member refuse writes without changing anything.

#include <gtest/gtest.h>

#include "dispatch.h"
#include "support.h"

namespace kelvo::surface::testing {
namespace {

struct PutCase {
    const char* what;
    std::int32_t id;
    InvokeKind kind;
    PropertyValue value;
    HRESULT expected;
    std::vector<std::string> notified;
};

TEST(SurfaceDispatch, PropertyWritesByIdentifier) {
    const PutCase cases[] = {
        {"BackColor",
         dispid::BackColor,
         InvokeKind::PropertyPut,
         std::int32_t{0xC0FFC0},
         S_OK,
         {"BackColor"}},
        {"BackStyle from text",
         dispid::BackStyle,
         InvokeKind::PropertyPut,
         std::string("0"),
         S_OK,
         {"BackStyle"}},
        {"ScaleWidth", dispid::ScaleWidth, InvokeKind::PropertyPut, 855.5f, S_OK, {"ScaleWidth"}},
        {"Picture nothing", dispid::Picture, InvokeKind::PropertyPutRef, PropertyValue{}, S_OK, {"Picture"}},
        {"Appearance is read-only",
         dispid::Appearance,
         InvokeKind::PropertyPut,
         std::int16_t{0},
         DISP_E_MEMBERNOTFOUND,
         {}},
        {"ClipControls is read-only",
         dispid::ClipControls,
         InvokeKind::PropertyPut,
         false,
         DISP_E_MEMBERNOTFOUND,
         {}},
        {"Controls is read-only",
         dispid::Controls,
         InvokeKind::PropertyPut,
         std::int16_t{0},
         DISP_E_MEMBERNOTFOUND,
         {}},
        {"no default member", 0, InvokeKind::PropertyPut, std::int16_t{1}, DISP_E_MEMBERNOTFOUND, {}},
        {"refused by the surface",
         dispid::BackStyle,
         InvokeKind::PropertyPut,
         std::int16_t{5},
         CTL_E_INVALIDPROPERTYVALUE,
         {}},
        {"text for a number",
         dispid::MaskColor,
         InvokeKind::PropertyPut,
         std::string("white"),
         DISP_E_TYPEMISMATCH,
         {}},
        {"number for a picture",
         dispid::Picture,
         InvokeKind::PropertyPutRef,
         std::int32_t{3},
         DISP_E_TYPEMISMATCH,
         {}},
        {"object write of a value",
         dispid::BackColor,
         InvokeKind::PropertyPutRef,
         std::int32_t{0},
         DISP_E_MEMBERNOTFOUND,
         {}},
        {"value write of a picture",
         dispid::Picture,
         InvokeKind::PropertyPut,
         Solid(1, 1, 0xFF000000u),
         DISP_E_MEMBERNOTFOUND,
         {}},
        {"value write of a font",
         dispid::Font,
         InvokeKind::PropertyPut,
         std::make_shared<StdFont>(),
         DISP_E_MEMBERNOTFOUND,
         {}},
    };
    for (const auto& tc : cases) {
        Recorded r;
        PropertyBag before;
        r.ctl->UserControl_WriteProperties(before);
        std::vector<PropertyValue> args{tc.value};
        EXPECT_EQ(Invoke(*r.ctl, tc.id, tc.kind, args, nullptr), tc.expected) << tc.what;
        EXPECT_EQ(r.changes, tc.notified) << tc.what;
        if (tc.expected != S_OK) {
            PropertyBag after;
            r.ctl->UserControl_WriteProperties(after);
            EXPECT_EQ(after.Save(), before.Save()) << tc.what;
        }
    }
}

TEST(SurfaceDispatch, ReadsAndMethods) {
    Recorded r;
    std::vector<PropertyValue> none;
    std::vector<PropertyValue> mask{std::int32_t{0xC7FFC7}};
    ASSERT_EQ(Invoke(*r.ctl, dispid::MaskColor, InvokeKind::PropertyPut, mask, nullptr), S_OK);
    PropertyValue v;
    ASSERT_EQ(Invoke(*r.ctl, dispid::MaskColor, InvokeKind::PropertyGet, none, &v), S_OK);
    EXPECT_EQ(std::get<std::int32_t>(v), 13107143);
    ASSERT_EQ(Invoke(*r.ctl, dispid::Font, InvokeKind::PropertyGet, none, &v), S_OK);
    EXPECT_EQ(std::get<FontPtr>(v), r.ctl->Font());  // the surface's own object
    EXPECT_EQ(Invoke(*r.ctl, 0, InvokeKind::PropertyGet, none, &v), DISP_E_MEMBERNOTFOUND);

    std::vector<PropertyValue> mode{std::int16_t{3}};
    Invoke(*r.ctl, dispid::ScaleMode, InvokeKind::PropertyPut, mode, nullptr);
    // PaintPicture with only Picture, X1 and Y1; the rest missing.
    std::vector<PropertyValue> paint{Solid(2, 1, 0xFF0000FFu), 4.0f, std::int16_t{5}};
    ASSERT_EQ(Invoke(*r.ctl, dispid::PaintPicture, InvokeKind::Method, paint, nullptr), S_OK);
    std::vector<PropertyValue> at{5.0f, 5.0f};
    ASSERT_EQ(Invoke(*r.ctl, dispid::Point, InvokeKind::Method, at, &v), S_OK);
    EXPECT_EQ(std::get<std::int32_t>(v), 0xFF0000);
    std::vector<PropertyValue> pset{6.0f, 5.0f, std::int32_t{0x00FF00}};
    ASSERT_EQ(Invoke(*r.ctl, dispid::PSet_, InvokeKind::Method, pset, nullptr), S_OK);
    EXPECT_EQ(r.ctl->Point(6, 5), 0x00FF00);
    EXPECT_EQ(r.ctl->Point(4, 5), 0xFF0000);
    std::vector<PropertyValue> shortArgs{Solid(1, 1, 0xFF000000u)};
    EXPECT_EQ(Invoke(*r.ctl, dispid::PaintPicture, InvokeKind::Method, shortArgs, nullptr),
              DISP_E_BADPARAMCOUNT);
}

TEST(SurfaceDispatch, FailedNotificationKeepsTheValue) {
    Recorded r;
    r.ctl->site().PropertyChanged = [](std::string_view) { return false; };
    std::vector<PropertyValue> args{std::int16_t{1}};
    EXPECT_EQ(Invoke(*r.ctl, dispid::BorderStyle, InvokeKind::PropertyPut, args, nullptr), E_FAIL);
    EXPECT_EQ(r.ctl->BorderStyle(), 1);
}

}  // namespace
}  // namespace kelvo::surface::testing
