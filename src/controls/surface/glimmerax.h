#pragma once
// The surface control: a windowed drawing surface with no logic of its own. Every property and method
// passes through to its surface; every surface event is raised to the host with its arguments by
// reference; every successful property write notifies the host by the property's name.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "glimmerax_api.h"
#include "property_bag.h"
#include "std_objects.h"

class QWidget;
class QMenu;
class QAction;

namespace kelvo::surface {

class UserControl;
class ControlWindow;

inline constexpr const char* kClassName = "GlimmeraxOCX.GlimmeraxOCXControl";
// Design size of a new instance, in twips.
inline constexpr float kDesignWidth = 975.0f;
inline constexpr float kDesignHeight = 870.0f;

// The host's handlers of the control's events. Arguments are by reference: what a handler assigns is
// what the surface sees once the raise returns.
struct GLIMMERAX_API ControlEvents {
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void(std::int16_t& KeyCode, std::int16_t& Shift)> KeyDown;
    std::function<void(std::int16_t& KeyAscii)> KeyPress;
    std::function<void(std::int16_t& KeyCode, std::int16_t& Shift)> KeyUp;
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)> MouseDown;
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)> MouseMove;
    std::function<void(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y)> MouseUp;
    std::function<void(std::int32_t& Effect)> OLECompleteDrag;
    std::function<void(DataObject& Data, std::int32_t& Effect, std::int16_t& Button, std::int16_t& Shift,
                       float& X, float& Y)>
        OLEDragDrop;
    std::function<void(DataObject& Data, std::int32_t& Effect, std::int16_t& Button, std::int16_t& Shift,
                       float& X, float& Y, std::int16_t& State)>
        OLEDragOver;
    std::function<void(std::int32_t& Effect, bool& DefaultCursors)> OLEGiveFeedback;
    std::function<void(DataObject& Data, std::int16_t& DataFormat)> OLESetData;
    std::function<void(DataObject& Data, std::int32_t& AllowedEffects)> OLEStartDrag;
    std::function<void()> Paint;
};

// What the control asks of its host.
struct GLIMMERAX_API HostSite {
    // Told after every successful property write; returning false reports a failed notification,
    // which the writer passes on to its caller (the surface keeps the value).
    std::function<bool(std::string_view PropertyName)> PropertyChanged;
    // The container's ambient font; a fresh object on every call. Unset: "MS Sans Serif" 8.25.
    std::function<FontPtr()> AmbientFont;
};

// Writers return false when the surface refuses the value (nothing changes, no notification) or when
// the host's change notification failed (the value is kept).
class GLIMMERAX_API GlimmeraxOCXControl {
public:
    // A new instance whose window is a child of parent (or a top-level window when null), at the
    // design size. It lives until Unload() or until its window is destroyed with its parent.
    static GlimmeraxOCXControl* Create(QWidget* parent = nullptr);

    GlimmeraxOCXControl(const GlimmeraxOCXControl&) = delete;
    GlimmeraxOCXControl& operator=(const GlimmeraxOCXControl&) = delete;

    // The control's window, for the host to place, size, show and stack.
    QWidget* widget() const;
    // Frees the instance. From inside one of the instance's own events the window is hidden at once and
    // destroyed after the outermost raise has returned.
    void Unload();

    HostSite& site() { return site_; }
    ControlEvents& events() { return events_; }

    // Properties.
    OLE_COLOR BackColor() const;
    bool setBackColor(OLE_COLOR New_BackColor);
    OLE_COLOR ForeColor() const;
    bool setForeColor(OLE_COLOR New_ForeColor);
    bool Enabled() const;
    bool setEnabled(bool New_Enabled);
    FontPtr Font() const;
    bool setFont(FontPtr New_Font);
    std::int16_t BackStyle() const;
    bool setBackStyle(std::int16_t New_BackStyle);
    std::int16_t BorderStyle() const;
    bool setBorderStyle(std::int16_t New_BorderStyle);
    std::int16_t Appearance() const;
    bool AutoRedraw() const;
    bool setAutoRedraw(bool New_AutoRedraw);
    bool ClipControls() const;
    // The control's child controls: always none.
    std::vector<QWidget*> Controls() const;
    float CurrentX() const;
    bool setCurrentX(float New_CurrentX);
    float CurrentY() const;
    bool setCurrentY(float New_CurrentY);
    std::int16_t DrawMode() const;
    bool setDrawMode(std::int16_t New_DrawMode);
    std::int16_t DrawStyle() const;
    bool setDrawStyle(std::int16_t New_DrawStyle);
    std::int16_t DrawWidth() const;
    bool setDrawWidth(std::int16_t New_DrawWidth);
    OLE_COLOR FillColor() const;
    bool setFillColor(OLE_COLOR New_FillColor);
    std::int16_t FillStyle() const;
    bool setFillStyle(std::int16_t New_FillStyle);
    bool FontBold() const;
    bool setFontBold(bool New_FontBold);
    bool FontItalic() const;
    bool setFontItalic(bool New_FontItalic);
    std::string FontName() const;
    bool setFontName(const std::string& New_FontName);
    float FontSize() const;
    bool setFontSize(float New_FontSize);
    bool FontStrikethru() const;
    bool setFontStrikethru(bool New_FontStrikethru);
    bool FontTransparent() const;
    bool setFontTransparent(bool New_FontTransparent);
    bool FontUnderline() const;
    bool setFontUnderline(bool New_FontUnderline);
    std::int32_t MaskColor() const;
    bool setMaskColor(std::int32_t New_MaskColor);
    PicturePtr MaskPicture() const;
    bool setMaskPicture(PicturePtr New_MaskPicture);
    PicturePtr MouseIcon() const;
    bool setMouseIcon(PicturePtr New_MouseIcon);
    std::int16_t MousePointer() const;
    bool setMousePointer(std::int16_t New_MousePointer);
    std::int16_t OLEDropMode() const;
    bool setOLEDropMode(std::int16_t New_OLEDropMode);
    PicturePtr Palette() const;
    bool setPalette(PicturePtr New_Palette);
    std::int16_t PaletteMode() const;
    bool setPaletteMode(std::int16_t New_PaletteMode);
    PicturePtr Picture() const;
    bool setPicture(PicturePtr New_Picture);
    float ScaleHeight() const;
    bool setScaleHeight(float New_ScaleHeight);
    float ScaleLeft() const;
    bool setScaleLeft(float New_ScaleLeft);
    std::int16_t ScaleMode() const;
    bool setScaleMode(std::int16_t New_ScaleMode);
    float ScaleTop() const;
    bool setScaleTop(float New_ScaleTop);
    float ScaleWidth() const;
    bool setScaleWidth(float New_ScaleWidth);
    bool RightToLeft() const;
    bool setRightToLeft(bool New_RightToLeft);

    // Methods.
    void Refresh();
    // Starts a drag with this control as the source.
    void OLEDrag();
    // Missing optional arguments take the surface's defaults (the whole picture, at its own size).
    bool PaintPicture(const PicturePtr& Picture, float X1, float Y1, std::optional<float> Width1 = {},
                      std::optional<float> Height1 = {}, std::optional<float> X2 = {},
                      std::optional<float> Y2 = {}, std::optional<float> Width2 = {},
                      std::optional<float> Height2 = {}, std::optional<std::int32_t> Opcode = {});
    // The colour (0x00BBGGRR) at the point, -1 outside the drawing area.
    std::int32_t Point(float X, float Y);
    // Shows the menu at the point (in scale units) or at the pointer, and returns when it closes.
    bool PopupMenu(QMenu* Menu, std::optional<std::int16_t> Flags = {}, std::optional<float> X = {},
                   std::optional<float> Y = {}, QAction* DefaultMenu = nullptr);
    void PSet_(float X, float Y, std::int32_t Color);

    // Whether the pointer at (x, y) pixels of the control's window hits the control.
    bool HitTest(int x, int y) const;

    // The surface's event handlers: each raises the control's event of the same name.
    void UserControl_Click();
    void UserControl_DblClick();
    void UserControl_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift);
    void UserControl_KeyPress(std::int16_t& KeyAscii);
    void UserControl_KeyUp(std::int16_t& KeyCode, std::int16_t& Shift);
    void UserControl_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void UserControl_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void UserControl_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void UserControl_OLECompleteDrag(std::int32_t& Effect);
    void UserControl_OLEDragDrop(DataObject& Data, std::int32_t& Effect, std::int16_t& Button,
                                 std::int16_t& Shift, float& X, float& Y);
    void UserControl_OLEDragOver(DataObject& Data, std::int32_t& Effect, std::int16_t& Button,
                                 std::int16_t& Shift, float& X, float& Y, std::int16_t& State);
    void UserControl_OLEGiveFeedback(std::int32_t& Effect, bool& DefaultCursors);
    void UserControl_OLESetData(DataObject& Data, std::int16_t& DataFormat);
    void UserControl_OLEStartDrag(DataObject& Data, std::int32_t& AllowedEffects);
    void UserControl_Paint();

    // Persistence.
    bool UserControl_InitProperties();
    // Unknown keys are passed over; a value that is missing, of the wrong type or refused by the surface
    // loads that key's default, and reading goes on with the next key.
    bool UserControl_ReadProperties(const PropertyBag& PropBag);
    // Stores only the values that differ from their defaults.
    bool UserControl_WriteProperties(PropertyBag& PropBag);

    // Live instances in this process.
    static int InstanceCount();

private:
    friend class ControlWindow;
    explicit GlimmeraxOCXControl(QWidget* parent);
    ~GlimmeraxOCXControl();

    bool notify(std::string_view name);
    FontPtr ambientFont() const;
    template <class F>
    void raise(F&& f);

    ControlWindow* window_ = nullptr;
    UserControl* surface_ = nullptr;
    HostSite site_;
    ControlEvents events_;
    int raising_ = 0;
    bool unloadPending_ = false;
};

}  // namespace kelvo::surface
