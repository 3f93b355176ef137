#include "glimmerax.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <atomic>

#include "user_control.h"

namespace kelvo::surface {

namespace {
std::atomic<int> g_instances{0};
}

// The control's window: hands every window event to the surface and owns the control.
class ControlWindow : public QWidget {
public:
    ControlWindow(QWidget* parent, GlimmeraxOCXControl* control) : QWidget(parent), control_(control) {}
    ~ControlWindow() override { delete control_; }

protected:
    UserControl& s() { return *control_->surface_; }
    void paintEvent(QPaintEvent* e) override { s().paint(e); }
    void resizeEvent(QResizeEvent*) override { s().resized(); }
    void mousePressEvent(QMouseEvent* e) override { s().mousePress(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { s().mouseRelease(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { s().mouseDoubleClick(e); }
    void mouseMoveEvent(QMouseEvent* e) override { s().mouseMove(e); }
    void keyPressEvent(QKeyEvent* e) override { s().keyPress(e); }
    void keyReleaseEvent(QKeyEvent* e) override { s().keyRelease(e); }
    void dragEnterEvent(QDragEnterEvent* e) override { s().dragEnter(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { s().dragMove(e); }
    void dragLeaveEvent(QDragLeaveEvent* e) override { s().dragLeave(e); }
    void dropEvent(QDropEvent* e) override { s().drop(e); }

private:
    GlimmeraxOCXControl* control_;
};

GlimmeraxOCXControl* GlimmeraxOCXControl::Create(QWidget* parent) {
    // Widgets need the application object; a host without one gets no instance rather than a crash.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return new GlimmeraxOCXControl(parent);
}

GlimmeraxOCXControl::GlimmeraxOCXControl(QWidget* parent) {
    window_ = new ControlWindow(parent, this);
    surface_ = new UserControl(window_, this);
    window_->resize(static_cast<int>(kDesignWidth / 15), static_cast<int>(kDesignHeight / 15));
    surface_->resized();
    ++g_instances;
}

GlimmeraxOCXControl::~GlimmeraxOCXControl() {
    delete surface_;
    --g_instances;
}

int GlimmeraxOCXControl::InstanceCount() { return g_instances.load(); }

QWidget* GlimmeraxOCXControl::widget() const { return window_; }

void GlimmeraxOCXControl::Unload() {
    if (unloadPending_) return;
    if (raising_ > 0) {
        unloadPending_ = true;
        window_->hide();
        return;
    }
    delete window_;  // deletes this
}

// Calls into the host while holding the instance: an Unload() asked for inside is carried out once the
// outermost call has returned. Returns false when the host destroyed the window itself meanwhile.
template <class F>
void GlimmeraxOCXControl::raise(F&& f) {
    if (unloadPending_) return;
    QPointer<QWidget> alive(window_);
    ++raising_;
    f();
    if (!alive) return;
    if (--raising_ == 0 && unloadPending_) window_->deleteLater();
}

bool GlimmeraxOCXControl::notify(std::string_view name) {
    if (!site_.PropertyChanged) return true;
    bool ok = true;
    raise([&] { ok = site_.PropertyChanged(name); });
    return ok;
}

FontPtr GlimmeraxOCXControl::ambientFont() const {
    FontPtr f = site_.AmbientFont ? site_.AmbientFont() : nullptr;
    return f ? f : std::make_shared<StdFont>();
}

// ---- properties ----

#define GLX_VALUE_PROPERTY(Type, Name)                                  \
    Type GlimmeraxOCXControl::Name() const { return surface_->Name(); } \
    bool GlimmeraxOCXControl::set##Name(Type v) {                       \
        if (!surface_->set##Name(v)) return false;                      \
        return notify(#Name);                                           \
    }

#define GLX_FIELD_PROPERTY(Type, Name)                                \
    Type GlimmeraxOCXControl::Name() const { return surface_->Name; } \
    bool GlimmeraxOCXControl::set##Name(Type v) {                     \
        surface_->Name = v;                                           \
        return notify(#Name);                                         \
    }

OLE_COLOR GlimmeraxOCXControl::BackColor() const { return surface_->BackColor; }
bool GlimmeraxOCXControl::setBackColor(OLE_COLOR v) {
    if (!surface_->setBackColor(v)) return false;
    return notify("BackColor");
}
OLE_COLOR GlimmeraxOCXControl::ForeColor() const { return surface_->ForeColor; }
bool GlimmeraxOCXControl::setForeColor(OLE_COLOR v) {
    if (!surface_->setForeColor(v)) return false;
    return notify("ForeColor");
}
OLE_COLOR GlimmeraxOCXControl::FillColor() const { return surface_->FillColor; }
bool GlimmeraxOCXControl::setFillColor(OLE_COLOR v) {
    if (!surface_->setFillColor(v)) return false;
    return notify("FillColor");
}
bool GlimmeraxOCXControl::Enabled() const { return surface_->Enabled(); }
bool GlimmeraxOCXControl::setEnabled(bool v) {
    surface_->setEnabled(v);
    return notify("Enabled");
}

FontPtr GlimmeraxOCXControl::Font() const { return surface_->Font; }
bool GlimmeraxOCXControl::setFont(FontPtr v) {
    if (!surface_->setFont(std::move(v))) return false;
    return notify("Font");
}

GLX_VALUE_PROPERTY(std::int16_t, BackStyle)
GLX_VALUE_PROPERTY(std::int16_t, BorderStyle)
std::int16_t GlimmeraxOCXControl::Appearance() const { return surface_->Appearance(); }
GLX_FIELD_PROPERTY(bool, AutoRedraw)
bool GlimmeraxOCXControl::ClipControls() const { return surface_->ClipControls(); }
std::vector<QWidget*> GlimmeraxOCXControl::Controls() const { return {}; }
GLX_FIELD_PROPERTY(float, CurrentX)
GLX_FIELD_PROPERTY(float, CurrentY)
GLX_VALUE_PROPERTY(std::int16_t, DrawMode)
GLX_VALUE_PROPERTY(std::int16_t, DrawStyle)
GLX_VALUE_PROPERTY(std::int16_t, DrawWidth)
GLX_VALUE_PROPERTY(std::int16_t, FillStyle)

#define GLX_FONT_FLAG(Name, Field)                                           \
    bool GlimmeraxOCXControl::Name() const { return surface_->Font->Field; } \
    bool GlimmeraxOCXControl::set##Name(bool v) {                            \
        surface_->Font->Field = v;                                           \
        return notify(#Name);                                                \
    }
GLX_FONT_FLAG(FontBold, Bold)
GLX_FONT_FLAG(FontItalic, Italic)
GLX_FONT_FLAG(FontStrikethru, Strikethrough)
GLX_FONT_FLAG(FontUnderline, Underline)

std::string GlimmeraxOCXControl::FontName() const { return surface_->Font->Name; }
bool GlimmeraxOCXControl::setFontName(const std::string& v) {
    if (!surface_->setFontName(v)) return false;
    return notify("FontName");
}
float GlimmeraxOCXControl::FontSize() const { return surface_->Font->Size; }
bool GlimmeraxOCXControl::setFontSize(float v) {
    if (!surface_->setFontSize(v)) return false;
    return notify("FontSize");
}
GLX_FIELD_PROPERTY(bool, FontTransparent)

std::int32_t GlimmeraxOCXControl::MaskColor() const { return surface_->MaskColor(); }
bool GlimmeraxOCXControl::setMaskColor(std::int32_t v) {
    surface_->setMaskColor(v);
    return notify("MaskColor");
}

#define GLX_PICTURE_PROPERTY(Name)                                            \
    PicturePtr GlimmeraxOCXControl::Name() const { return surface_->Name(); } \
    bool GlimmeraxOCXControl::set##Name(PicturePtr v) {                       \
        surface_->set##Name(std::move(v));                                    \
        return notify(#Name);                                                 \
    }
GLX_PICTURE_PROPERTY(MaskPicture)
GLX_PICTURE_PROPERTY(MouseIcon)
GLX_PICTURE_PROPERTY(Picture)
PicturePtr GlimmeraxOCXControl::Palette() const { return surface_->Palette; }
bool GlimmeraxOCXControl::setPalette(PicturePtr v) {
    surface_->Palette = std::move(v);
    return notify("Palette");
}

GLX_VALUE_PROPERTY(std::int16_t, MousePointer)
GLX_VALUE_PROPERTY(std::int16_t, OLEDropMode)
GLX_VALUE_PROPERTY(std::int16_t, PaletteMode)
GLX_VALUE_PROPERTY(float, ScaleHeight)
GLX_VALUE_PROPERTY(float, ScaleLeft)
GLX_VALUE_PROPERTY(std::int16_t, ScaleMode)
GLX_VALUE_PROPERTY(float, ScaleTop)
GLX_VALUE_PROPERTY(float, ScaleWidth)

bool GlimmeraxOCXControl::RightToLeft() const { return surface_->RightToLeft(); }
bool GlimmeraxOCXControl::setRightToLeft(bool v) {
    surface_->setRightToLeft(v);
    return notify("RightToLeft");
}

// ---- methods ----

void GlimmeraxOCXControl::Refresh() { surface_->Refresh(); }

void GlimmeraxOCXControl::OLEDrag() {
    if (unloadPending_) return;
    QPointer<QWidget> alive(window_);
    ++raising_;
    surface_->OLEDrag();
    if (!alive) return;
    if (--raising_ == 0 && unloadPending_) window_->deleteLater();
}

bool GlimmeraxOCXControl::PaintPicture(const PicturePtr& Picture, float X1, float Y1,
                                       std::optional<float> Width1, std::optional<float> Height1,
                                       std::optional<float> X2, std::optional<float> Y2,
                                       std::optional<float> Width2, std::optional<float> Height2,
                                       std::optional<std::int32_t> Opcode) {
    return surface_->PaintPicture(Picture, X1, Y1, Width1, Height1, X2, Y2, Width2, Height2, Opcode);
}

std::int32_t GlimmeraxOCXControl::Point(float X, float Y) { return surface_->Point(X, Y); }

bool GlimmeraxOCXControl::PopupMenu(QMenu* Menu, std::optional<std::int16_t> Flags, std::optional<float> X,
                                    std::optional<float> Y, QAction* DefaultMenu) {
    // The menu runs its own event loop, where the host may unload the control: hold it until the menu
    // returns.
    bool shown = false;
    raise([&] { shown = surface_->PopupMenu(Menu, Flags, X, Y, DefaultMenu); });
    return shown;
}

void GlimmeraxOCXControl::PSet_(float X, float Y, std::int32_t Color) { surface_->PSet(3, X, Y, Color); }

bool GlimmeraxOCXControl::HitTest(int x, int y) const { return surface_->HitTest(x, y); }

// ---- events ----

void GlimmeraxOCXControl::UserControl_Click() {
    raise([&] {
        if (events_.Click) events_.Click();
    });
}
void GlimmeraxOCXControl::UserControl_DblClick() {
    raise([&] {
        if (events_.DblClick) events_.DblClick();
    });
}
void GlimmeraxOCXControl::UserControl_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift) {
    raise([&] {
        if (events_.KeyDown) events_.KeyDown(KeyCode, Shift);
    });
}
void GlimmeraxOCXControl::UserControl_KeyPress(std::int16_t& KeyAscii) {
    raise([&] {
        if (events_.KeyPress) events_.KeyPress(KeyAscii);
    });
}
void GlimmeraxOCXControl::UserControl_KeyUp(std::int16_t& KeyCode, std::int16_t& Shift) {
    raise([&] {
        if (events_.KeyUp) events_.KeyUp(KeyCode, Shift);
    });
}
void GlimmeraxOCXControl::UserControl_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X,
                                                float& Y) {
    raise([&] {
        if (events_.MouseDown) events_.MouseDown(Button, Shift, X, Y);
    });
}
void GlimmeraxOCXControl::UserControl_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& X,
                                                float& Y) {
    raise([&] {
        if (events_.MouseMove) events_.MouseMove(Button, Shift, X, Y);
    });
}
void GlimmeraxOCXControl::UserControl_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
    raise([&] {
        if (events_.MouseUp) events_.MouseUp(Button, Shift, X, Y);
    });
}
void GlimmeraxOCXControl::UserControl_OLECompleteDrag(std::int32_t& Effect) {
    raise([&] {
        if (events_.OLECompleteDrag) events_.OLECompleteDrag(Effect);
    });
}
void GlimmeraxOCXControl::UserControl_OLEDragDrop(DataObject& Data, std::int32_t& Effect,
                                                  std::int16_t& Button, std::int16_t& Shift, float& X,
                                                  float& Y) {
    raise([&] {
        if (events_.OLEDragDrop) events_.OLEDragDrop(Data, Effect, Button, Shift, X, Y);
    });
}
void GlimmeraxOCXControl::UserControl_OLEDragOver(DataObject& Data, std::int32_t& Effect,
                                                  std::int16_t& Button, std::int16_t& Shift, float& X,
                                                  float& Y, std::int16_t& State) {
    raise([&] {
        if (events_.OLEDragOver) events_.OLEDragOver(Data, Effect, Button, Shift, X, Y, State);
    });
}
void GlimmeraxOCXControl::UserControl_OLEGiveFeedback(std::int32_t& Effect, bool& DefaultCursors) {
    raise([&] {
        if (events_.OLEGiveFeedback) events_.OLEGiveFeedback(Effect, DefaultCursors);
    });
}
void GlimmeraxOCXControl::UserControl_OLESetData(DataObject& Data, std::int16_t& DataFormat) {
    raise([&] {
        if (events_.OLESetData) events_.OLESetData(Data, DataFormat);
    });
}
void GlimmeraxOCXControl::UserControl_OLEStartDrag(DataObject& Data, std::int32_t& AllowedEffects) {
    raise([&] {
        if (events_.OLEStartDrag) events_.OLEStartDrag(Data, AllowedEffects);
    });
}
void GlimmeraxOCXControl::UserControl_Paint() {
    raise([&] {
        if (events_.Paint) events_.Paint();
    });
}

// ---- persistence ----

namespace {
constexpr std::int32_t kSystemButtonFace = static_cast<std::int32_t>(0x8000000Fu);
constexpr std::int32_t kSystemButtonText = static_cast<std::int32_t>(0x80000012u);
constexpr std::int16_t I(int v) { return static_cast<std::int16_t>(v); }
}  // namespace

bool GlimmeraxOCXControl::UserControl_InitProperties() { return setFont(ambientFont()); }

bool GlimmeraxOCXControl::UserControl_ReadProperties(const PropertyBag& bag) {
    UserControl& s = *surface_;
    bool ok = true;
    // Each key falls back to its default when the stored value does not convert or the surface refuses it.
    auto lng = [&](const char* key, std::int32_t def) {
        return ToLong(bag.ReadProperty(key, def)).value_or(def);
    };
    auto integer = [&](const char* key, std::int16_t def) {
        return ToInteger(bag.ReadProperty(key, def)).value_or(def);
    };
    auto single = [&](const char* key, std::int16_t def) {
        auto v = ToSingle(bag.ReadProperty(key, def));
        return v && std::isfinite(*v) ? *v : static_cast<float>(def);
    };
    auto boolean = [&](const char* key, PropertyValue def) {
        return ToBoolean(bag.ReadProperty(key, def)).value_or(*ToBoolean(def));
    };
    auto picture = [&](const char* key) -> PicturePtr {
        PropertyValue v = bag.ReadProperty(key, PicturePtr{});
        return std::holds_alternative<PicturePtr>(v) ? std::get<PicturePtr>(v) : nullptr;
    };
    auto colour = [&](const char* key, std::int32_t def, bool (UserControl::*set)(OLE_COLOR)) {
        if (!(s.*set)(static_cast<OLE_COLOR>(lng(key, def)))) (s.*set)(static_cast<OLE_COLOR>(def));
    };
    auto small = [&](const char* key, std::int16_t def, bool (UserControl::*set)(std::int16_t)) {
        if (!(s.*set)(integer(key, def))) (s.*set)(def);
    };
    auto scale = [&](const char* key, std::int16_t def, bool (UserControl::*set)(float)) {
        if (!(s.*set)(single(key, def))) (s.*set)(static_cast<float>(def));
    };

    colour("BackColor", kSystemButtonFace, &UserControl::setBackColor);
    colour("ForeColor", kSystemButtonText, &UserControl::setForeColor);
    s.setEnabled(boolean("Enabled", true));
    {
        FontPtr ambient = ambientFont();
        PropertyValue v = bag.ReadProperty("Font", ambient);
        FontPtr f = std::holds_alternative<FontPtr>(v) && std::get<FontPtr>(v) ? std::get<FontPtr>(v)->Clone()
                                                                               : ambient;
        ok = setFont(f) && ok;
    }
    small("BackStyle", 1, &UserControl::setBackStyle);
    small("BorderStyle", 0, &UserControl::setBorderStyle);
    s.AutoRedraw = boolean("AutoRedraw", false);
    s.CurrentX = single("CurrentX", 0);
    s.CurrentY = single("CurrentY", 0);
    small("DrawMode", 13, &UserControl::setDrawMode);
    small("DrawStyle", 0, &UserControl::setDrawStyle);
    small("DrawWidth", 1, &UserControl::setDrawWidth);
    colour("FillColor", 0, &UserControl::setFillColor);
    small("FillStyle", 1, &UserControl::setFillStyle);
    s.Font->Bold = boolean("FontBold", I(0));
    s.Font->Italic = boolean("FontItalic", I(0));
    s.setFontName(ToString(bag.ReadProperty("FontName", std::string())).value_or(std::string()));
    if (!s.setFontSize(single("FontSize", 0))) s.setFontSize(0);
    s.Font->Strikethrough = boolean("FontStrikethru", I(0));
    s.FontTransparent = boolean("FontTransparent", true);
    s.Font->Underline = boolean("FontUnderline", I(0));
    s.setMaskColor(lng("MaskColor", kSystemButtonFace));
    ok = setMaskPicture(picture("MaskPicture")) && ok;
    ok = setMouseIcon(picture("MouseIcon")) && ok;
    small("MousePointer", 0, &UserControl::setMousePointer);
    small("OLEDropMode", 0, &UserControl::setOLEDropMode);
    ok = setPalette(picture("Palette")) && ok;
    small("PaletteMode", 3, &UserControl::setPaletteMode);
    ok = setPicture(picture("Picture")) && ok;
    scale("ScaleHeight", 870, &UserControl::setScaleHeight);
    scale("ScaleLeft", 0, &UserControl::setScaleLeft);
    small("ScaleMode", 1, &UserControl::setScaleMode);
    scale("ScaleTop", 0, &UserControl::setScaleTop);
    scale("ScaleWidth", 975, &UserControl::setScaleWidth);
    s.setRightToLeft(boolean("RightToLeft", false));
    return ok;
}

bool GlimmeraxOCXControl::UserControl_WriteProperties(PropertyBag& bag) {
    const UserControl& s = *surface_;
    bag.WriteProperty("BackColor", static_cast<std::int32_t>(s.BackColor), kSystemButtonFace);
    bag.WriteProperty("ForeColor", static_cast<std::int32_t>(s.ForeColor), kSystemButtonText);
    bag.WriteProperty("Enabled", s.Enabled(), true);
    // Stored by value: later changes made through the control's font object must not reach the bag.
    bag.WriteProperty("Font", s.Font->Clone(), ambientFont());
    bag.WriteProperty("BackStyle", s.BackStyle(), I(1));
    bag.WriteProperty("BorderStyle", s.BorderStyle(), I(0));
    bag.WriteProperty("AutoRedraw", s.AutoRedraw, false);
    bag.WriteProperty("CurrentX", s.CurrentX, I(0));
    bag.WriteProperty("CurrentY", s.CurrentY, I(0));
    bag.WriteProperty("DrawMode", s.DrawMode(), I(13));
    bag.WriteProperty("DrawStyle", s.DrawStyle(), I(0));
    bag.WriteProperty("DrawWidth", s.DrawWidth(), I(1));
    bag.WriteProperty("FillColor", static_cast<std::int32_t>(s.FillColor), std::int32_t{0});
    bag.WriteProperty("FillStyle", s.FillStyle(), I(1));
    bag.WriteProperty("FontBold", s.Font->Bold, I(0));
    bag.WriteProperty("FontItalic", s.Font->Italic, I(0));
    bag.WriteProperty("FontName", s.Font->Name, std::string());
    bag.WriteProperty("FontSize", s.Font->Size, I(0));
    bag.WriteProperty("FontStrikethru", s.Font->Strikethrough, I(0));
    bag.WriteProperty("FontTransparent", s.FontTransparent, true);
    bag.WriteProperty("FontUnderline", s.Font->Underline, I(0));
    bag.WriteProperty("MaskColor", s.MaskColor(), kSystemButtonFace);
    bag.WriteProperty("MaskPicture", s.MaskPicture(), PicturePtr{});
    bag.WriteProperty("MouseIcon", s.MouseIcon(), PicturePtr{});
    bag.WriteProperty("MousePointer", s.MousePointer(), I(0));
    bag.WriteProperty("OLEDropMode", s.OLEDropMode(), I(0));
    bag.WriteProperty("Palette", s.Palette, PicturePtr{});
    bag.WriteProperty("PaletteMode", s.PaletteMode(), I(3));
    bag.WriteProperty("Picture", s.Picture(), PicturePtr{});
    bag.WriteProperty("ScaleHeight", s.ScaleHeight(), I(870));
    bag.WriteProperty("ScaleLeft", s.ScaleLeft(), I(0));
    bag.WriteProperty("ScaleMode", s.ScaleMode(), I(1));
    bag.WriteProperty("ScaleTop", s.ScaleTop(), I(0));
    bag.WriteProperty("ScaleWidth", s.ScaleWidth(), I(975));
    bag.WriteProperty("RightToLeft", s.RightToLeft(), false);
    return true;
}

}  // namespace kelvo::surface
