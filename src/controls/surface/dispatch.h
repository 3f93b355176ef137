#pragma once
// Late-bound access to the control by dispatch identifier, for hosts that call it the way a stored
// design names its members. Values travel as PropertyValue (Empty stands for a missing optional
// argument and for "no object").

#include <cstdint>
#include <vector>

#include "glimmerax.h"
#include "property_bag.h"
#include "registration.h"

namespace kelvo::surface {

namespace dispid {
inline constexpr std::int32_t BackColor = 0x68030024;
inline constexpr std::int32_t ForeColor = 0x68030023;
inline constexpr std::int32_t Enabled = 0x68030022;
inline constexpr std::int32_t Font = -512;
inline constexpr std::int32_t BackStyle = 0x68030021;
inline constexpr std::int32_t BorderStyle = 0x68030020;
inline constexpr std::int32_t Appearance = 0x6803001F;
inline constexpr std::int32_t AutoRedraw = 0x6803001E;
inline constexpr std::int32_t ClipControls = 0x6803001D;
inline constexpr std::int32_t Controls = 0x6803001C;
inline constexpr std::int32_t CurrentX = 0x6803001B;
inline constexpr std::int32_t CurrentY = 0x6803001A;
inline constexpr std::int32_t DrawMode = 0x68030019;
inline constexpr std::int32_t DrawStyle = 0x68030018;
inline constexpr std::int32_t DrawWidth = 0x68030017;
inline constexpr std::int32_t FillColor = 0x68030016;
inline constexpr std::int32_t FillStyle = 0x68030015;
inline constexpr std::int32_t FontBold = 0x68030014;
inline constexpr std::int32_t FontItalic = 0x68030013;
inline constexpr std::int32_t FontName = 0x68030012;
inline constexpr std::int32_t FontSize = 0x68030011;
inline constexpr std::int32_t FontStrikethru = 0x68030010;
inline constexpr std::int32_t FontTransparent = 0x6803000F;
inline constexpr std::int32_t FontUnderline = 0x6803000E;
inline constexpr std::int32_t MaskColor = 0x6803000D;
inline constexpr std::int32_t MaskPicture = 0x6803000C;
inline constexpr std::int32_t MouseIcon = 0x6803000B;
inline constexpr std::int32_t MousePointer = 0x6803000A;
inline constexpr std::int32_t OLEDropMode = 0x68030009;
inline constexpr std::int32_t Palette = 0x68030008;
inline constexpr std::int32_t PaletteMode = 0x68030007;
inline constexpr std::int32_t Picture = 0x68030006;
inline constexpr std::int32_t ScaleHeight = 0x68030005;
inline constexpr std::int32_t ScaleLeft = 0x68030004;
inline constexpr std::int32_t ScaleMode = 0x68030003;
inline constexpr std::int32_t ScaleTop = 0x68030002;
inline constexpr std::int32_t ScaleWidth = 0x68030001;
inline constexpr std::int32_t RightToLeft = 0x68030000;
inline constexpr std::int32_t Refresh = 0x60030025;
inline constexpr std::int32_t OLEDrag = 0x6003002F;
inline constexpr std::int32_t PaintPicture = 0x60030036;
inline constexpr std::int32_t Point = 0x60030037;
inline constexpr std::int32_t PopupMenu = 0x60030038;
inline constexpr std::int32_t PSet_ = 0x60030039;
}  // namespace dispid

// Dispatch identifiers of the events, in the event interface's order.
enum EventDispId : std::int32_t {
    Event_Click = 1,
    Event_DblClick,
    Event_KeyDown,
    Event_KeyPress,
    Event_KeyUp,
    Event_MouseDown,
    Event_MouseMove,
    Event_MouseUp,
    Event_OLECompleteDrag,
    Event_OLEDragDrop,
    Event_OLEDragOver,
    Event_OLEGiveFeedback,
    Event_OLESetData,
    Event_OLEStartDrag,
    Event_Paint,
};

inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);
// "Invalid property value": the surface refused the value.
inline constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = static_cast<HRESULT>(0x800A017Cu);

enum class InvokeKind { Method, PropertyGet, PropertyPut, PropertyPutRef };

// Calls member dispId. Arguments are in declaration order and passed by reference; result may be
// null. Font and the four pictures are written by PropertyPutRef only, the other properties by
// PropertyPut only. A property write that the host's notification fails returns E_FAIL with the value kept.
// Controls and PopupMenu carry objects a PropertyValue cannot hold: they answer DISP_E_TYPEMISMATCH.
GLIMMERAX_API HRESULT Invoke(GlimmeraxOCXControl& control, std::int32_t dispId, InvokeKind kind,
                             std::vector<PropertyValue>& args, PropertyValue* result);

}  // namespace kelvo::surface
