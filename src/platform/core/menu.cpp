/*
 * Mirrors each Menu as a Qt action placed in a holder: a top-level item's action goes in the form
 * window's menu bar, a child's in its parent's submenu. A parent has a plain action until its
 * first child is made. At that point the plain action is replaced in place by a new submenu's
 * action, and the parent's state is applied to it again. The Menu keeps caption, enabled, checked,
 * visible and icon itself and pushes them to the action; a click reaches Click only through
 * Choose.
 */
#include "platform/core/menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/core/form.h"
#include "platform/core/platform_p.h"

namespace kelvo::platform {

// action is the item Qt shows, sub the submenu once the item has children, and ownedSub the
// submenu this item made and must delete; each QPointer reads null once Qt has deleted its object.
struct Menu::Impl {
    QPointer<QAction> action;
    QPointer<QMenu> sub;
    QPointer<QMenu> ownedSub;
};

namespace {
// The widget that shows the items of a parent: its submenu, or the form's menu bar.
QWidget* HolderOf(Menu* parent, Form* form) {
    if (parent) return parent->submenu();
    // A form without a window gives no holder, so items made then are placed in no bar.
    if (form && form->window()) return form->window()->menuBar();
    return nullptr;
}
}  // namespace

Menu::Menu(Form* form, const std::string& caption)
    : form_(form), caption_(caption), d_(std::make_unique<Impl>()) {
    EnsureApplicationForWidgets();
    if (form) form->menus_.push_back(this);
    attach();
}

Menu::Menu(Menu* parent, const std::string& caption)
    : form_(parent ? parent->form_ : nullptr),
      parent_(parent),
      caption_(caption),
      d_(std::make_unique<Impl>()) {
    EnsureApplicationForWidgets();
    if (parent) {
        // Only the first child converts the parent; later children reuse the same submenu.
        if (!parent->d_->sub) {
            // The parent becomes a submenu: swap its plain action for the submenu's.
            QMenu* m = new QMenu();
            parent->d_->ownedSub = m;
            parent->d_->sub = m;
            QAction* old = parent->d_->action;
            QAction* na = m->menuAction();
            QWidget* holder = HolderOf(parent->parent_, parent->form_);
            if (holder && old) {
                // Inserting before the old action and then removing it keeps the parent at the
                // same position among its siblings.
                holder->insertAction(old, na);
                holder->removeAction(old);
            }
            delete old;
            parent->d_->action = na;
            Menu* p = parent;
            // Opening the submenu counts as the parent's click, since an item with a submenu is
            // never triggered as a choice.
            QObject::connect(m, &QMenu::aboutToShow, [p] {
                if (p->Click) p->Click();
            });
            // The new action starts blank, so the stored state is applied to it again.
            parent->setCaption(parent->caption_);
            parent->setEnabled(parent->enabled_);
            parent->setVisible(parent->visible_);
            parent->setIcon(parent->icon_);
        }
        parent->items_.push_back(this);
    }
    attach();
}

void Menu::attach() {
    QAction* a = new QAction();
    d_->action = a;
    // A separator keeps "-" as its caption but shows no text: some styles draw a separator's text.
    a->setSeparator(caption_ == "-");
    a->setText(caption_ == "-" ? QString() : ToQ(caption_));
    QObject::connect(a, &QAction::triggered, [this] {
        // Qt flips a checkable item on a click; the tick is ours and only the handler moves it.
        if (d_->action && d_->action->isChecked() != checked_) d_->action->setChecked(checked_);
        // An item with a submenu only opens it; its Click runs from aboutToShow instead.
        if (!d_->sub) Choose();
    });
    if (QWidget* holder = HolderOf(parent_, form_)) holder->addAction(a);
}

Menu::~Menu() {
    if (parent_) {
        auto& v = parent_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    } else if (form_) {
        auto& v = form_->menus_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Deleting the submenu also deletes its menu action, which the QMenu owns; a plain item
    // deletes its action directly.
    if (d_->ownedSub) {
        delete d_->ownedSub.data();
    } else if (d_->action) {
        delete d_->action.data();
    }
}

void Menu::setCaption(const std::string& c) {
    caption_ = c;
    if (d_->action) {
        d_->action->setSeparator(c == "-");
        d_->action->setText(c == "-" ? QString() : ToQ(c));
    }
}
void Menu::setEnabled(bool e) {
    enabled_ = e;
    if (d_->action) d_->action->setEnabled(e);
}
void Menu::setChecked(bool c) {
    checked_ = c;
    if (d_->action) {
        // Unchecking never makes the action checkable, so an item stays uncheckable until it is
        // first checked.
        if (c) d_->action->setCheckable(true);
        d_->action->setChecked(c);
    }
}
void Menu::setVisible(bool v) {
    visible_ = v;
    if (d_->action) d_->action->setVisible(v);
}
void Menu::setIcon(const Picture& p) {
    icon_ = p;
    if (!d_->action) return;
    if (p.empty())
        d_->action->setIcon(QIcon());
    else
        d_->action->setIcon(QIcon(QPixmap::fromImage(p.image())));
}

int Menu::Position() const {
    // A menu with neither a parent nor a form searches its own items, never finds itself and gives
    // -1.
    const auto& v = parent_ ? parent_->items_ : (form_ ? form_->menus_ : items_);
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == this) return int(i);
    return -1;
}
int Menu::VisiblePosition() const {
    const auto& v = parent_ ? parent_->items_ : (form_ ? form_->menus_ : items_);
    // Counts only the visible items before this one: among A, B (hidden) and C, item C is at 1,
    // and B, being hidden, gives -1.
    int n = 0;
    for (Menu* m : v) {
        if (m == this) return visible_ ? n : -1;
        if (m->visible_) ++n;
    }
    return -1;
}

void Menu::Choose() {
    if (!enabled_ || !visible_ || IsSeparator()) return;
    if (Click) Click();
}

QAction* Menu::action() const { return d_->action; }
QMenu* Menu::submenu() const { return d_->sub; }

}  // namespace kelvo::platform
