#include "dispatch.h"

#include <functional>

namespace kelvo::surface {

namespace {

using Getter = std::function<PropertyValue(GlimmeraxOCXControl&)>;
// Returns false on a conversion failure (type mismatch); *written tells the writer's own answer.
using Setter = std::function<bool(GlimmeraxOCXControl&, const PropertyValue&, bool* written)>;

struct Member {
    std::int32_t id;
    Getter get;
    Setter set;  // empty: read-only
    bool object = false;
};

template <class T, class Conv, class Write>
Setter ValueSetter(Conv conv, Write write) {
    return [conv, write](GlimmeraxOCXControl& c, const PropertyValue& v, bool* written) {
        auto x = conv(v);
        if (!x) return false;
        *written = (c.*write)(static_cast<T>(*x));
        return true;
    };
}

std::optional<std::int32_t> Colour(const PropertyValue& v) { return ToLong(v); }

template <bool (GlimmeraxOCXControl::*Write)(PicturePtr)>
bool PutPicture(GlimmeraxOCXControl& c, const PropertyValue& v, bool* written) {
    if (std::holds_alternative<std::monostate>(v)) {
        *written = (c.*Write)(nullptr);
        return true;
    }
    if (!std::holds_alternative<PicturePtr>(v)) return false;
    *written = (c.*Write)(std::get<PicturePtr>(v));
    return true;
}

const std::vector<Member>& Members() {
    using C = GlimmeraxOCXControl;
    static const std::vector<Member> members = {
        {dispid::BackColor, [](C& c) { return PropertyValue{static_cast<std::int32_t>(c.BackColor())}; },
         ValueSetter<OLE_COLOR>(Colour, &C::setBackColor)},
        {dispid::ForeColor, [](C& c) { return PropertyValue{static_cast<std::int32_t>(c.ForeColor())}; },
         ValueSetter<OLE_COLOR>(Colour, &C::setForeColor)},
        {dispid::Enabled, [](C& c) { return PropertyValue{c.Enabled()}; },
         ValueSetter<bool>(ToBoolean, &C::setEnabled)},
        {dispid::Font, [](C& c) { return PropertyValue{c.Font()}; },
         [](C& c, const PropertyValue& v, bool* written) {
             if (!std::holds_alternative<FontPtr>(v)) return false;
             *written = c.setFont(std::get<FontPtr>(v));
             return true;
         },
         true},
        {dispid::BackStyle, [](C& c) { return PropertyValue{c.BackStyle()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setBackStyle)},
        {dispid::BorderStyle, [](C& c) { return PropertyValue{c.BorderStyle()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setBorderStyle)},
        {dispid::Appearance, [](C& c) { return PropertyValue{c.Appearance()}; }, {}},
        {dispid::AutoRedraw, [](C& c) { return PropertyValue{c.AutoRedraw()}; },
         ValueSetter<bool>(ToBoolean, &C::setAutoRedraw)},
        {dispid::ClipControls, [](C& c) { return PropertyValue{c.ClipControls()}; }, {}},
        {dispid::CurrentX, [](C& c) { return PropertyValue{c.CurrentX()}; },
         ValueSetter<float>(ToSingle, &C::setCurrentX)},
        {dispid::CurrentY, [](C& c) { return PropertyValue{c.CurrentY()}; },
         ValueSetter<float>(ToSingle, &C::setCurrentY)},
        {dispid::DrawMode, [](C& c) { return PropertyValue{c.DrawMode()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setDrawMode)},
        {dispid::DrawStyle, [](C& c) { return PropertyValue{c.DrawStyle()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setDrawStyle)},
        {dispid::DrawWidth, [](C& c) { return PropertyValue{c.DrawWidth()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setDrawWidth)},
        {dispid::FillColor, [](C& c) { return PropertyValue{static_cast<std::int32_t>(c.FillColor())}; },
         ValueSetter<OLE_COLOR>(Colour, &C::setFillColor)},
        {dispid::FillStyle, [](C& c) { return PropertyValue{c.FillStyle()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setFillStyle)},
        {dispid::FontBold, [](C& c) { return PropertyValue{c.FontBold()}; },
         ValueSetter<bool>(ToBoolean, &C::setFontBold)},
        {dispid::FontItalic, [](C& c) { return PropertyValue{c.FontItalic()}; },
         ValueSetter<bool>(ToBoolean, &C::setFontItalic)},
        {dispid::FontName, [](C& c) { return PropertyValue{c.FontName()}; },
         [](C& c, const PropertyValue& v, bool* written) {
             auto s = ToString(v);
             if (!s) return false;
             *written = c.setFontName(*s);
             return true;
         }},
        {dispid::FontSize, [](C& c) { return PropertyValue{c.FontSize()}; },
         ValueSetter<float>(ToSingle, &C::setFontSize)},
        {dispid::FontStrikethru, [](C& c) { return PropertyValue{c.FontStrikethru()}; },
         ValueSetter<bool>(ToBoolean, &C::setFontStrikethru)},
        {dispid::FontTransparent, [](C& c) { return PropertyValue{c.FontTransparent()}; },
         ValueSetter<bool>(ToBoolean, &C::setFontTransparent)},
        {dispid::FontUnderline, [](C& c) { return PropertyValue{c.FontUnderline()}; },
         ValueSetter<bool>(ToBoolean, &C::setFontUnderline)},
        {dispid::MaskColor, [](C& c) { return PropertyValue{c.MaskColor()}; },
         ValueSetter<std::int32_t>(ToLong, &C::setMaskColor)},
        {dispid::MaskPicture, [](C& c) { return PropertyValue{c.MaskPicture()}; },
         PutPicture<&C::setMaskPicture>, true},
        {dispid::MouseIcon, [](C& c) { return PropertyValue{c.MouseIcon()}; }, PutPicture<&C::setMouseIcon>,
         true},
        {dispid::MousePointer, [](C& c) { return PropertyValue{c.MousePointer()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setMousePointer)},
        {dispid::OLEDropMode, [](C& c) { return PropertyValue{c.OLEDropMode()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setOLEDropMode)},
        {dispid::Palette, [](C& c) { return PropertyValue{c.Palette()}; }, PutPicture<&C::setPalette>, true},
        {dispid::PaletteMode, [](C& c) { return PropertyValue{c.PaletteMode()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setPaletteMode)},
        {dispid::Picture, [](C& c) { return PropertyValue{c.Picture()}; }, PutPicture<&C::setPicture>, true},
        {dispid::ScaleHeight, [](C& c) { return PropertyValue{c.ScaleHeight()}; },
         ValueSetter<float>(ToSingle, &C::setScaleHeight)},
        {dispid::ScaleLeft, [](C& c) { return PropertyValue{c.ScaleLeft()}; },
         ValueSetter<float>(ToSingle, &C::setScaleLeft)},
        {dispid::ScaleMode, [](C& c) { return PropertyValue{c.ScaleMode()}; },
         ValueSetter<std::int16_t>(ToInteger, &C::setScaleMode)},
        {dispid::ScaleTop, [](C& c) { return PropertyValue{c.ScaleTop()}; },
         ValueSetter<float>(ToSingle, &C::setScaleTop)},
        {dispid::ScaleWidth, [](C& c) { return PropertyValue{c.ScaleWidth()}; },
         ValueSetter<float>(ToSingle, &C::setScaleWidth)},
        {dispid::RightToLeft, [](C& c) { return PropertyValue{c.RightToLeft()}; },
         ValueSetter<bool>(ToBoolean, &C::setRightToLeft)},
    };
    return members;
}

bool Missing(const std::vector<PropertyValue>& args, std::size_t i) {
    return i >= args.size() || std::holds_alternative<std::monostate>(args[i]);
}

HRESULT OptionalSingle(const std::vector<PropertyValue>& args, std::size_t i, std::optional<float>& out) {
    if (Missing(args, i)) return S_OK;
    auto v = ToSingle(args[i]);
    if (!v) return DISP_E_TYPEMISMATCH;
    out = *v;
    return S_OK;
}

HRESULT CallMethod(GlimmeraxOCXControl& c, std::int32_t id, std::vector<PropertyValue>& args,
                   PropertyValue* result) {
    if (result) *result = PropertyValue{};
    switch (id) {
        case dispid::Refresh:
            if (!args.empty()) return DISP_E_BADPARAMCOUNT;
            c.Refresh();
            return S_OK;
        case dispid::OLEDrag:
            if (!args.empty()) return DISP_E_BADPARAMCOUNT;
            c.OLEDrag();
            return S_OK;
        case dispid::PaintPicture: {
            if (args.size() < 3 || args.size() > 10) return DISP_E_BADPARAMCOUNT;
            if (!std::holds_alternative<PicturePtr>(args[0])) return DISP_E_TYPEMISMATCH;
            auto x1 = ToSingle(args[1]), y1 = ToSingle(args[2]);
            if (!x1 || !y1) return DISP_E_TYPEMISMATCH;
            std::optional<float> opt[6];
            for (std::size_t i = 0; i < 6; ++i)
                if (HRESULT hr = OptionalSingle(args, 3 + i, opt[i]); hr != S_OK) return hr;
            std::optional<std::int32_t> opcode;
            if (!Missing(args, 9)) {
                opcode = ToLong(args[9]);
                if (!opcode) return DISP_E_TYPEMISMATCH;
            }
            return c.PaintPicture(std::get<PicturePtr>(args[0]), *x1, *y1, opt[0], opt[1], opt[2], opt[3],
                                  opt[4], opt[5], opcode)
                       ? S_OK
                       : CTL_E_INVALIDPROPERTYVALUE;
        }
        case dispid::Point: {
            if (args.size() != 2) return DISP_E_BADPARAMCOUNT;
            auto x = ToSingle(args[0]), y = ToSingle(args[1]);
            if (!x || !y) return DISP_E_TYPEMISMATCH;
            std::int32_t v = c.Point(*x, *y);
            if (result) *result = v;
            return S_OK;
        }
        case dispid::PSet_: {
            if (args.size() != 3) return DISP_E_BADPARAMCOUNT;
            auto x = ToSingle(args[0]), y = ToSingle(args[1]);
            auto colour = ToLong(args[2]);
            if (!x || !y || !colour) return DISP_E_TYPEMISMATCH;
            c.PSet_(*x, *y, *colour);
            return S_OK;
        }
        case dispid::PopupMenu:
            return DISP_E_TYPEMISMATCH;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace

HRESULT Invoke(GlimmeraxOCXControl& control, std::int32_t dispId, InvokeKind kind,
               std::vector<PropertyValue>& args, PropertyValue* result) {
    if (dispId == dispid::Controls)
        return kind == InvokeKind::PropertyGet ? DISP_E_TYPEMISMATCH : DISP_E_MEMBERNOTFOUND;
    if (dispId == dispid::Refresh || dispId == dispid::OLEDrag || dispId == dispid::PaintPicture ||
        dispId == dispid::Point || dispId == dispid::PopupMenu || dispId == dispid::PSet_) {
        if (kind != InvokeKind::Method && kind != InvokeKind::PropertyGet) return DISP_E_MEMBERNOTFOUND;
        return CallMethod(control, dispId, args, result);
    }
    for (const Member& m : Members()) {
        if (m.id != dispId) continue;
        switch (kind) {
            case InvokeKind::PropertyGet:
            case InvokeKind::Method:
                if (!args.empty()) return DISP_E_BADPARAMCOUNT;
                if (result) *result = m.get(control);
                return S_OK;
            case InvokeKind::PropertyPutRef:
            case InvokeKind::PropertyPut: {
                // Object properties have only an object writer, value properties only a value writer.
                if (!m.set || m.object != (kind == InvokeKind::PropertyPutRef)) return DISP_E_MEMBERNOTFOUND;
                if (args.size() != 1) return DISP_E_BADPARAMCOUNT;
                // Tell a refusal by the surface from a failed notification by watching the notification.
                bool notified = false;
                auto saved = control.site().PropertyChanged;
                control.site().PropertyChanged = [&](std::string_view n) {
                    notified = true;
                    return saved ? saved(n) : true;
                };
                bool written = false;
                const bool converted = m.set(control, args[0], &written);
                control.site().PropertyChanged = saved;
                if (!converted) return DISP_E_TYPEMISMATCH;
                if (written) return S_OK;
                return notified ? E_FAIL : CTL_E_INVALIDPROPERTYVALUE;
            }
        }
    }
    return DISP_E_MEMBERNOTFOUND;  // among them the default member, 0: there is none
}

}  // namespace kelvo::surface
