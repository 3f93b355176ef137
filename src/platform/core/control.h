#pragma once
// The control base: VB-shaped state kept by the control itself (geometry in twips, its own
// Visible flag, MousePointer code, ...). The Qt widget only follows this state; nothing is
// ever read back from it, so code behaves the same whether or not the window is shown.

#include <functional>
#include <memory>
#include <string>

#include "platform/pictures/picture.h"
#include "platform/vb.h"

class QWidget;

namespace kelvo::platform {

class Form;
class ControlEvents;
class ControlArrayBase;

class Control {
public:
    // A control sits on a container: a form, a picture box, or any other control.
    explicit Control(Control* container);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Geometry in twips, exactly as set. A negative Width or Height is refused (false, the
    // old value kept): an invalid property value to the caller.
    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void setLeft(float twips);
    void setTop(float twips);
    bool setWidth(float twips);
    bool setHeight(float twips);
    // Move Left, Top[, Width[, Height]]; a negative size refuses the whole call.
    bool Move(float left, float top);
    bool Move(float left, float top, float width);
    bool Move(float left, float top, float width, float height);

    // The control's own flag; not whether the window shows it.
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);

    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int code);
    const Picture& MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const Picture& p);

    const std::string& ToolTipText() const { return toolTip_; }
    void setToolTipText(const std::string& text);
    const std::string& Tag() const { return tag_; }
    void setTag(const std::string& t) { tag_ = t; }
    const std::string& Name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

    Color BackColor() const { return backColor_; }
    virtual void setBackColor(Color c);
    Color ForeColor() const { return foreColor_; }
    virtual void setForeColor(Color c);

    const std::string& FontName() const { return fontName_; }
    float FontSize() const { return fontSize_; }
    bool FontBold() const { return fontBold_; }
    bool FontItalic() const { return fontItalic_; }
    bool FontUnderline() const { return fontUnderline_; }
    void setFontName(const std::string& n);
    void setFontSize(float points);
    void setFontBold(bool b);
    void setFontItalic(bool b);
    void setFontUnderline(bool b);

    // vbManual (0) or vbAutomatic (1): a press on an automatic control starts a drag that
    // raises DragOver/DragDrop on the controls under the pointer instead of mouse events.
    int DragMode() const { return dragMode_; }
    void setDragMode(int m) { dragMode_ = m; }

    // 0 brings to the front of its siblings, 1 sends to the back.
    virtual void ZOrder(int position = 0);
    // False when the control cannot take the focus (hidden or disabled).
    bool SetFocus();
    void Refresh();
    // While held, the control and everything on it are not drawn: what changes meanwhile is
    // drawn once, on release. For a long run of changes (a page load) that would otherwise draw
    // what lies under each change again and again. While any control's drawing is held, the
    // "n dispatches" waits dispatch once (see EventWait). A window shown but not yet on screen
    // is drawn once when it comes on screen, and held from then on.
    void setDrawingHeld(bool held);

    // Position in a control array; -1 for a plain control.
    int Index() const { return index_; }
    Control* Container() const { return container_; }
    // The form this control sits on (nullptr for a form itself).
    Form* ParentForm() const;

    // Events, set by the form code. They may be called from code directly.
    std::function<void(int Button, int Shift, float X, float Y)> MouseDown, MouseMove, MouseUp;
    std::function<void()> Click, DblClick, GotFocus, LostFocus;
    std::function<void(int&KeyCode, int&Shift)> KeyDown, KeyUp;
    std::function<void(int& KeyAscii)> KeyPress;
    std::function<void(Control& Source, float X, float Y, int State)> DragOver;
    std::function<void(Control& Source, float X, float Y)> DragDrop;

    // For controls whose widget raises its own key events (adaptInput_ off): runs the form's
    // KeyDown / KeyUp / KeyPress first when the form has KeyPreview, as the adapters do.
    // False when the form's handler cancelled the key (zeroed it).
    bool PreviewKey(bool down, int& KeyCode, int& Shift);
    bool PreviewKeyPress(int& KeyAscii);

    // The Qt widget that follows this control (platform and control libraries only); a control
    // whose widget waits for its first need (see Deferred) has it made here.
    QWidget* widget() const;
    // Where children of this control are placed (the widget itself unless a subclass says).
    virtual QWidget* clientWidget() const;
    // The control of a widget (or of its nearest ancestor that has one).
    static Control* FromWidget(const QWidget* w);

    // Copies the design-time settings of another control of the same type (control arrays).
    virtual void copyDesign(const Control& from);

    // While one lives, the controls made leave their widget unshown whatever their Visible (an
    // array member, hidden right after): showing a widget while the pointer lies over its window
    // costs a round trip to the display server for the pointer's place.
    class UnshownWhileMade {
    public:
        UnshownWhileMade();
        ~UnshownWhileMade();
        UnshownWhileMade(const UnshownWhileMade&) = delete;
        UnshownWhileMade& operator=(const UnshownWhileMade&) = delete;
    };

    // Whether keys typed into the control edit it (text boxes, lists, rich text): a form's key
    // preview leaves the editing keys to such a control.
    virtual bool TakesEditingKeys() const { return false; }

    // Hides the control and destroys it after the events that are running (a member unloaded
    // inside its own event keeps running until that event returns).
    static void releaseLater(std::unique_ptr<Control> c);

protected:
    // For controls that bring their own widget (e.g. a control library's widget).
    Control(Control* container, QWidget* ownWidget);
    // For controls whose widget is made on first need: when the control is shown in a shown
    // window, or its widget is asked for. Until then a bare hidden widget holds its place among
    // its siblings and the control keeps its whole state itself; a form with many hidden panels
    // then opens without making, styling and laying out their widgets. The subclass's
    // constructor ends with makeWidgetIfShown(), once its own state is set.
    struct Deferred {};
    Control(Control* container, Deferred);
    // A deferred control's widget of its type, set up as the constructor would (signals, fixed
    // settings). The state is applied after it: the base's, then applyState().
    virtual QWidget* makeWidget();
    // Puts the subclass's own state on a widget just made, after the event adapter is on it.
    virtual void applyState() {}
    void makeWidgetIfShown();
    // While a deferred control's widget is made and the state put on it, before applyState().
    bool makingWidget() const { return makingWidget_; }
    // The widget if it is made, without making it: for code that only mirrors state onto it.
    QWidget* madeWidget() const;
    // The widget, or what holds its place while it is not made.
    QWidget* placeWidget() const;
    // Swaps the widget for another and applies the stored state to it.
    void replaceWidget(QWidget* w);
    // Called after geometry or visibility changed; subclasses re-layout.
    virtual void geometryChanged() {}
    virtual void applyFont();
    virtual void applyColors();
    // The detached stand-in of a missing array member: skips costly work such as images.
    bool isStandIn() const { return standIn_; }
    // Pixels from the widget's edge to where its client area starts (a picture box's border).
    virtual int clientOffsetPx() const { return 0; }
    // Custom-drawn controls get Click from press and release, and a double-click raises Down,
    // Up, (Click,) DblClick, Up with no second Down; native widgets (buttons, lists, text) keep
    // their own order.
    bool customMouse_ = true;
    // False for a control whose widget raises the events itself (a control library's widget):
    // then no mouse, key or focus event is adapted here.
    bool adaptInput_ = true;

private:
    friend class ControlEvents;
    friend class ControlArrayBase;
    friend class Form;
    friend void MakeShownWidgets(QWidget* root, bool all);
    void init(Control* container, QWidget* w);
    void adopt(QWidget* w);
    void applyGeometry();
    void applyCursor();

    Control* container_ = nullptr;
    struct WidgetRef;
    std::unique_ptr<WidgetRef> w_;
    ControlEvents* events_ = nullptr;

    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool drawingHeld_ = false;
    int mousePointer_ = 0;
    Picture mouseIcon_;
    std::string toolTip_, tag_, name_;
    Color backColor_ = vbButtonFace;
    Color foreColor_ = vbButtonText;
    std::string fontName_ = "MS Sans Serif";
    float fontSize_ = 8.25f;
    bool fontBold_ = false, fontItalic_ = false, fontUnderline_ = false;
    int dragMode_ = vbManual;
    int index_ = -1;
    // The array this control is a member of (the template and stand-ins are none), told of
    // every change of Visible.
    ControlArrayBase* array_ = nullptr;
    // The detached stand-in a control array hands out for a missing member: never shown.
    bool standIn_ = false;
    bool makingWidget_ = false;
};

}  // namespace kelvo::platform
