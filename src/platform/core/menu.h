#pragma once
// Menus: a top-level item of a form's menu bar, or an item of another menu's submenu.
// An item with items of its own opens a submenu; the Caption "-" makes a separator.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pictures/picture.h"

class QAction;
class QMenu;

namespace kelvo::platform {

class Form;

class Menu {
public:
    Menu(Form* form, const std::string& caption);    // appended to the form's menu bar
    Menu(Menu* parent, const std::string& caption);  // appended to the parent's submenu
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Windows-1252 text; "&" marks the access key, "&&" stands for "&".
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool Checked() const { return checked_; }
    void setChecked(bool c);
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    const Picture& Icon() const { return icon_; }
    void setIcon(const Picture& p);
    const std::string& Name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

    bool IsSeparator() const { return caption_ == "-"; }
    Menu* Parent() const { return parent_; }
    Form* ParentForm() const { return form_; }
    const std::vector<Menu*>& Items() const { return items_; }
    // Among the parent's items: position counting every item / only the visible ones.
    int Position() const;
    int VisiblePosition() const;

    std::function<void()> Click;
    // Runs Click as a user's choice does (nothing when disabled or hidden).
    void Choose();

    QAction* action() const;
    QMenu* submenu() const;  // created when the first item is added

private:
    void attach();
    Form* form_ = nullptr;
    Menu* parent_ = nullptr;
    std::vector<Menu*> items_;
    std::string caption_, name_;
    bool enabled_ = true, checked_ = false, visible_ = true;
    Picture icon_;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace kelvo::platform
