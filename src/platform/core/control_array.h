#pragma once
// Control arrays. Member 0 is the design template (hidden). Load(n) makes member n with the
// template's design settings, hidden; it fails when n exists (the caller goes on with the
// existing member). Unload(n) removes the member at once; its widget and object are destroyed
// after the running events, so a member may unload itself inside its own event.
// Touching a missing member never crashes: operator() hands out a detached stand-in and
// counts the miss (MissingTouches): code that reaches past the members goes on, and the count
// shows that it did.
// The array follows its members' own Visible flags, so that the lowest free index and the hidden
// members are found without a look-up per member: a canvas of thousands of elements asks for
// them at every element drawn.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/core/control.h"

namespace kelvo::platform {

class ControlArrayBase {
public:
    using Factory = std::function<std::unique_ptr<Control>(Control* container)>;
    ControlArrayBase(Control* container, Factory factory);
    virtual ~ControlArrayBase();
    ControlArrayBase(const ControlArrayBase&) = delete;
    ControlArrayBase& operator=(const ControlArrayBase&) = delete;

    bool exists(int index) const;
    // False (nothing changed) when index exists or is negative.
    bool Load(int index);
    // False when index is missing or 0 (the template cannot be unloaded).
    bool Unload(int index);
    int Count() const { return int(members_.size()); }
    int UBound() const;
    // Existing indices in ascending order.
    std::vector<int> Indices() const;
    // The lowest index from `from` up (1 at least) whose member is missing or hidden (its own
    // Visible flag).
    int FirstUnshown(int from) const;
    // The lowest index from `from` up (1 at least) of a hidden member; 0 when there is none.
    int NextHidden(int from) const;
    // Touches of missing members so far.
    int MissingTouches() const { return missing_; }

    // Array events, with the member's Index first.
    std::function<void(int Index, int Button, int Shift, float X, float Y)> MouseDown, MouseMove, MouseUp;
    std::function<void(int Index)> Click, DblClick, GotFocus, LostFocus;
    std::function<void(int Index, int&KeyCode, int&Shift)> KeyDown, KeyUp;
    std::function<void(int Index, int& KeyAscii)> KeyPress;
    std::function<void(int Index, Control& Source, float X, float Y, int State)> DragOver;
    std::function<void(int Index, Control& Source, float X, float Y)> DragDrop;

protected:
    Control* memberOrNull(int index) const;
    Control& memberOrStandIn(int index);
    // Type-specific wiring of a new member (events of the concrete type).
    virtual void wireMember(Control&, int) {}

private:
    friend class Control;
    void wireCommon(Control& c, int index);
    // A member's Visible flag was set (Control::setVisible).
    void memberVisibleSet(int index, bool visible);
    void setShownBit(int index, bool visible);
    Control* container_;
    Factory factory_;
    std::map<int, std::unique_ptr<Control>> members_;
    // The members from 1 up that are shown, a bit each, below TrackedIndices (above it each
    // member is looked up); and the hidden members from 1 up.
    static constexpr int TrackedIndices = 1 << 16;
    std::vector<std::uint64_t> shown_;
    std::set<int> hidden_;
    std::unique_ptr<Control> standIn_;
    int missing_ = 0;
};

template <class T>
class ControlArray : public ControlArrayBase {
public:
    // Member 0 is made at once with `factory` (default: T(container)); set its design there.
    explicit ControlArray(Control* container, std::function<std::unique_ptr<T>(Control*)> factory = {})
        : ControlArrayBase(container, wrap(std::move(factory))) {}

    // The member, or a detached stand-in (a miss is counted) when it does not exist.
    T& operator()(int index) { return static_cast<T&>(memberOrStandIn(index)); }
    // nullptr when the member does not exist.
    T* at(int index) const { return static_cast<T*>(memberOrNull(index)); }

    // Wires the type's own events: runs now for the existing members and later for each
    // member loaded.
    void OnMemberCreated(std::function<void(T& member, int Index)> fn) {
        onMemberCreated = std::move(fn);
        for (int i : Indices()) wireMember(*memberOrNull(i), i);
    }

protected:
    std::function<void(T& member, int Index)> onMemberCreated;

    void wireMember(Control& c, int index) override {
        if (onMemberCreated) onMemberCreated(static_cast<T&>(c), index);
    }

private:
    static Factory wrap(std::function<std::unique_ptr<T>(Control*)> f) {
        if (!f) return [](Control* c) -> std::unique_ptr<Control> { return std::make_unique<T>(c); };
        return [f](Control* c) -> std::unique_ptr<Control> { return f(c); };
    }
};

}  // namespace kelvo::platform
