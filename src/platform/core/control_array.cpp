#include "platform/core/control_array.h"

#include <algorithm>
#include <bit>

namespace kelvo::platform {

ControlArrayBase::ControlArrayBase(Control* container, Factory factory)
    : container_(container), factory_(std::move(factory)) {
    std::unique_ptr<Control> t = factory_(container_);
    // The template never gets array_, so its Visible changes are not tracked; it gets only the
    // common wiring here, and OnMemberCreated wires it later.
    t->index_ = 0;
    t->setVisible(false);
    wireCommon(*t, 0);
    members_[0] = std::move(t);
}

ControlArrayBase::~ControlArrayBase() {
    // Members go before the stand-in and the template, newest first.
    while (!members_.empty()) members_.erase(std::prev(members_.end()));
}

bool ControlArrayBase::exists(int index) const { return members_.count(index) != 0; }

bool ControlArrayBase::Load(int index) {
    if (index < 0 || exists(index)) return false;
    std::unique_ptr<Control> m;
    {
        const Control::UnshownWhileMade unshown;  // hidden below: never shown in between
        m = factory_(container_);
    }
    m->copyDesign(*members_.at(0));
    m->index_ = index;
    m->setVisible(false);
    Control& ref = *m;
    members_[index] = std::move(m);
    // array_ is set only after setVisible(false), so that call is not reported; the next line
    // records the member as hidden instead.
    ref.array_ = this;
    memberVisibleSet(index, false);
    wireCommon(ref, index);
    wireMember(ref, index);
    return true;
}

bool ControlArrayBase::Unload(int index) {
    if (index == 0) return false;
    auto it = members_.find(index);
    if (it == members_.end()) return false;
    std::unique_ptr<Control> m = std::move(it->second);
    members_.erase(it);
    hidden_.erase(index);
    setShownBit(index, false);
    // Cleared before releaseLater hides the control, so that hide does not put the index back into
    // hidden_.
    m->array_ = nullptr;
    Control::releaseLater(std::move(m));
    return true;
}

// The highest index, not Count()-1: with members 0, 3 and 7 it is 7.
int ControlArrayBase::UBound() const { return members_.empty() ? 0 : members_.rbegin()->first; }

std::vector<int> ControlArrayBase::Indices() const {
    std::vector<int> v;
    v.reserve(members_.size());
    for (const auto& [i, m] : members_) v.push_back(i);
    return v;
}

void ControlArrayBase::memberVisibleSet(int index, bool visible) {
    if (index < 1) return;
    if (visible)
        hidden_.erase(index);
    else
        hidden_.insert(index);
    setShownBit(index, visible);
}

void ControlArrayBase::setShownBit(int index, bool visible) {
    if (index < 1 || index >= TrackedIndices) return;
    const std::size_t word = std::size_t(index) / 64;
    const std::uint64_t bit = std::uint64_t(1) << (index % 64);
    // A word past the vector's end reads as all unshown, so clearing there is a no-op; only
    // setting a bit grows the vector.
    if (word >= shown_.size()) {
        if (!visible) return;
        shown_.resize(word + 1);
    }
    if (visible)
        shown_[word] |= bit;
    else
        shown_[word] &= ~bit;
}

int ControlArrayBase::FirstUnshown(int from) const {
    int i = std::max(from, 1);
    while (i < TrackedIndices) {
        const std::size_t word = std::size_t(i) / 64;
        if (word >= shown_.size()) return i;
        // Example: i = 70 is bit 6 of word 1; if 70 to 73 are shown and 74 is not, the lowest set
        // bit of unshown is 4, giving 74.
        const std::uint64_t unshown = ~shown_[word] >> (i % 64);
        if (unshown != 0) return i + std::countr_zero(unshown);
        i = int(word + 1) * 64;
    }
    // Past the bitmap each index is looked up; this ends because there are only so many members.
    for (;; ++i) {
        const Control* m = memberOrNull(i);
        if (!m || !m->Visible()) return i;
    }
}

int ControlArrayBase::NextHidden(int from) const {
    const auto it = hidden_.lower_bound(std::max(from, 1));
    return it == hidden_.end() ? 0 : *it;
}

Control* ControlArrayBase::memberOrNull(int index) const {
    auto it = members_.find(index);
    return it == members_.end() ? nullptr : it->second.get();
}

Control& ControlArrayBase::memberOrStandIn(int index) {
    if (Control* c = memberOrNull(index)) return *c;
    ++missing_;
    if (!standIn_) {
        standIn_ = factory_(container_);
        standIn_->standIn_ = true;
    }
    standIn_->copyDesign(*members_.at(0));
    standIn_->index_ = index;
    standIn_->setVisible(false);
    return *standIn_;
}

void ControlArrayBase::wireCommon(Control& c, int i) {
    // Each lambda binds the index i, so the array handler learns which member raised the event; an
    // unset array handler makes the event do nothing.
    c.MouseDown = [this, i](int b, int s, float x, float y) {
        if (MouseDown) MouseDown(i, b, s, x, y);
    };
    c.MouseMove = [this, i](int b, int s, float x, float y) {
        if (MouseMove) MouseMove(i, b, s, x, y);
    };
    c.MouseUp = [this, i](int b, int s, float x, float y) {
        if (MouseUp) MouseUp(i, b, s, x, y);
    };
    c.Click = [this, i] {
        if (Click) Click(i);
    };
    c.DblClick = [this, i] {
        if (DblClick) DblClick(i);
    };
    c.GotFocus = [this, i] {
        if (GotFocus) GotFocus(i);
    };
    c.LostFocus = [this, i] {
        if (LostFocus) LostFocus(i);
    };
    c.KeyDown = [this, i](int& k, int& s) {
        if (KeyDown) KeyDown(i, k, s);
    };
    c.KeyUp = [this, i](int& k, int& s) {
        if (KeyUp) KeyUp(i, k, s);
    };
    c.KeyPress = [this, i](int& a) {
        if (KeyPress) KeyPress(i, a);
    };
    c.DragOver = [this, i](Control& src, float x, float y, int st) {
        if (DragOver) DragOver(i, src, x, y, st);
    };
    c.DragDrop = [this, i](Control& src, float x, float y) {
        if (DragDrop) DragDrop(i, src, x, y);
    };
}

}  // namespace kelvo::platform
