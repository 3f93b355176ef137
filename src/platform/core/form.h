#pragma once
// Forms: top-level windows holding controls and a menu bar. Left/Top/Width/Height are the
// window's outer size in twips; the client area starts below the title and menu bars.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/control.h"

class QMainWindow;

namespace kelvo::platform {

class Menu;

class Form : public Control {
public:
    Form();
    ~Form() override;

    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);

    // Show modeless / hide; Visible is the form's own flag as for controls.
    void Show();
    void Hide();
    // The form whose window this one belongs to (the program's main window), or nullptr. An
    // owned form's window is shown as a dialog transient for its owner's, so the window
    // manager keeps it in front of the owner; it takes effect at the next Show. The owner may
    // go first: the form is then unowned.
    void setOwner(Form* owner);
    Form* Owner() const;
    int WindowState() const { return windowState_; }
    void setWindowState(int s);
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool k) { keyPreview_ = k; }
    // 0 brings the window in front of the program's other windows, and then the shown windows
    // it owns in front of it: raising the main window never covers a window the program shows.
    void ZOrder(int position = 0) override;

    // The client area in twips as the window lays it out: Width less nothing, Height less the
    // title bar and the menu bar at its real height for the current width and font.
    float ScaleWidth() const;
    float ScaleHeight() const;
    // Twips from the window's top edge to the client area in a window capture (the classic title
    // bar, plus the classic menu bar's height when the form has a menu).
    float ChromeTop() const;
    // 1 twips (the default), 3 pixels: the units a child picture box's parent reports.
    int ScaleMode() const { return scaleMode_; }
    void setScaleMode(int m) { scaleMode_ = m; }

    // Window decorations.
    void RemoveCloseButton();  // no close box; the window manager's close is refused
    void setTopmost(bool on);
    bool Topmost() const { return topmost_; }
    void setShowInTaskbar(bool on);
    void CenterOnScreen();
    // 0 manual, 2 centred on the screen at the first Show.
    int StartUpPosition() const { return startUpPosition_; }
    void setStartUpPosition(int p) { startUpPosition_ = p; }

    // Shows a menu's submenu at (X, Y) in twips of the client area, or at the pointer.
    void PopupMenu(Menu& menu, int flags = 0, std::optional<float> X = {}, std::optional<float> Y = {});

    // The window at its outer size, with the client area drawn at (0, ChromeTop()):
    // what a screenshot of the active window gives.
    Picture CaptureWindow() const;

    // The control that has (or last took) the focus in this form.
    Control* ActiveControl() const { return activeControl_; }
    // While the form's key preview runs (KeyDown, KeyUp, KeyPress): the control the key was
    // typed into; nullptr for a key of the form itself, a key sent from code, or outside.
    const Control* KeySource() const { return keySource_; }

    // Form events.
    std::function<void()> Load, Activate, Deactivate, Resize;
    std::function<void(int& Cancel, int UnloadMode)> QueryUnload;
    std::function<void(int& Cancel)> Unload;
    // Set by the holder: the window's close box asks for an unload.
    std::function<void()> onCloseRequested;

    bool HasMenuBar() const;
    const std::vector<Menu*>& Menus() const { return menus_; }

    QWidget* clientWidget() const override;
    QMainWindow* window() const;

    // Open (loaded, not yet unloaded) forms of the program, shown or hidden.
    static int OpenForms();
    static Form* ActiveForm();
    // Whether any open form is topmost (message boxes then stay above it).
    static bool AnyTopmost();
    void markUnloaded();
    // A form made ahead (FormHolder::PrepareSpare) joins the open forms when it is loaded.
    void markLoaded();
    // A form made ahead and loaded later reads again what it read from the system when it was
    // made (the current folder's lists): it then starts as a form made at its load. Nothing here.
    virtual void ReadAgainAsMade() {}
    // The window was resized from outside (the user, the window manager): the form's own
    // Width and Height follow and Resize runs.
    void adoptWindowSize(int outerWidthPx, int outerHeightPx);
    void adoptWindowState(int state);

private:
    friend class Menu;
    friend class Control;
    friend class ControlEvents;
    friend class KeySourceScope;
    void geometryChanged() override;
    int MenuBarHeightPx() const;
    std::string caption_;
    int windowState_ = 0;
    bool keyPreview_ = false;
    bool topmost_ = false;
    bool loaded_ = true;
    bool noClose_ = false;
    bool adopting_ = false;
    int scaleMode_ = 1;
    float lastWidth_ = 0, lastHeight_ = 0;
    int startUpPosition_ = 0;
    bool shownOnce_ = false;
    Control* activeControl_ = nullptr;
    const Control* keySource_ = nullptr;
    std::vector<Menu*> menus_;
    struct Impl;
    std::unique_ptr<Impl> d_;
    friend struct FormWindowAccess;
};

// While one lives, the form's window takes the pointer to be away from it, wherever it rests:
// a control shown or hidden meanwhile (a page load's thousands) is not entered or left under the
// pointer, and costs no question to the display server for the pointer's place nor a search of
// the window for the control under it, so a long run of such changes takes as long wherever the
// pointer rests. When the last one ends, the control under the pointer is entered, as when the
// pointer comes in. Moves over the window meanwhile are delivered as ever, the pointer set aside
// again after each; a button pressed over it takes the pointer in until the next move. A form
// whose window was never shown has no pointer to set aside; nothing happens then.
class PointerSetAside {
public:
    explicit PointerSetAside(Form& form);
    ~PointerSetAside();
    PointerSetAside(const PointerSetAside&) = delete;
    PointerSetAside& operator=(const PointerSetAside&) = delete;

private:
    struct Hold;
    std::unique_ptr<Hold> hold_;
};

// Destroys a form after the events that are running (a Qt deferred delete).
void releaseFormLater(std::unique_ptr<Form> f);

// A form created on first use and released on unload: naming it again after the unload makes a
// new one.
// Unloading from inside one of the form's own events destroys it after that event.
template <class T>
class FormHolder {
public:
    FormHolder() = default;
    ~FormHolder() { reset(); }
    // The form, created (and its Load event run) on first use.
    T& operator()() { return get(); }
    T* operator->() { return &get(); }
    bool Loaded() const { return form_ != nullptr; }
    // Runs on every new form before its Load event: the program connects its handlers here.
    void setInstaller(std::function<void(T&)> install) { install_ = std::move(install); }
    T* ifLoaded() const { return form_.get(); }
    // Makes the form the next load takes (the loaded one, if any, stays as it is) unless one is
    // made: what a load costs, paid ahead while something else waits. The spare is no open form and runs no
    // handler; when loaded it reads the system again (Form::ReadAgainAsMade), then is installed and loads.
    void PrepareSpare() {
        if (spare_) return;
        spare_ = std::make_unique<T>();
        spare_->markUnloaded();
    }
    bool HasSpare() const { return spare_ != nullptr; }
    void DropSpare() { spare_.reset(); }
    // Runs QueryUnload and Unload (either may cancel), hides and releases the form.
    // False when cancelled or not loaded.
    bool UnloadForm() {
        if (!form_) return false;
        int cancel = 0;
        if (form_->QueryUnload) form_->QueryUnload(cancel, 1);
        if (cancel) return false;
        if (form_->Unload) form_->Unload(cancel);
        if (cancel) return false;
        form_->markUnloaded();
        releaseFormLater(std::unique_ptr<Form>(form_.release()));
        return true;
    }

private:
    T& get() {
        if (!form_) {
            if (spare_) {
                form_ = std::move(spare_);
                form_->markLoaded();
                form_->ReadAgainAsMade();
            } else {
                form_ = std::make_unique<T>();
            }
            form_->onCloseRequested = [this] { UnloadForm(); };
            if (install_) install_(*form_);
            if (form_->Load) form_->Load();
        }
        return *form_;
    }
    void reset() {
        spare_.reset();
        if (form_) {
            form_->markUnloaded();
            form_.reset();
        }
    }
    std::unique_ptr<T> form_, spare_;
    std::function<void(T&)> install_;
};

}  // namespace kelvo::platform
