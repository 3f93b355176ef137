#pragma once
// Connecting handlers to their events. A subsystem's Install call uses these, so that every
// handler the window system runs is inside the program's error boundary:
//
//   KELVO_CLICK(f, JPG);                 // f.JPG.Click runs f.JPG_Click()
//   KELVO_MOUSE(f, PictureFake, MouseDown);
//   KELVO_ARRAY_MOUSE(f, Pic, MouseDown);

#include <utility>

#include "platform/core/control.h"
#include "platform/core/error_boundary.h"

namespace kelvo::forms {

namespace pf = kelvo::platform;

// Runs an event's handler from code, when one is connected; false when none is.
template <class Slot, class... A>
bool Raise(const Slot& slot, A&&... args) {
    if (!slot) return false;
    slot(std::forward<A>(args)...);
    return true;
}

}  // namespace kelvo::forms

#define KELVO_ON(form, event, handler) \
    (form).event = ::kelvo::platform::Guarded<>([&form] { (form).handler(); })
#define KELVO_CLICK(form, name) \
    (form).name.Click = ::kelvo::platform::Guarded<>([&form] { (form).name##_Click(); })
#define KELVO_CHANGE(form, name) \
    (form).name.Change = ::kelvo::platform::Guarded<>([&form] { (form).name##_Change(); })
#define KELVO_SCROLL(form, name) \
    (form).name.Scroll = ::kelvo::platform::Guarded<>([&form] { (form).name##_Scroll(); })
#define KELVO_DBLCLICK(form, name) \
    (form).name.DblClick = ::kelvo::platform::Guarded<>([&form] { (form).name##_DblClick(); })
#define KELVO_MOUSE(form, name, event)                                      \
    (form).name.event = ::kelvo::platform::Guarded<int, int, float, float>( \
        [&form](int Button, int Shift, float X, float Y) { (form).name##_##event(Button, Shift, X, Y); })
#define KELVO_KEYDOWN(form, name)                                 \
    (form).name.KeyDown = ::kelvo::platform::Guarded<int&, int&>( \
        [&form](int& KeyCode, int& Shift) { (form).name##_KeyDown(KeyCode, Shift); })
#define KELVO_FORM_KEYDOWN(form)                             \
    (form).KeyDown = ::kelvo::platform::Guarded<int&, int&>( \
        [&form](int& KeyCode, int& Shift) { (form).Form_KeyDown(KeyCode, Shift); })
#define KELVO_ARRAY_MOUSE(form, name, event)                                     \
    (form).name.event = ::kelvo::platform::Guarded<int, int, int, float, float>( \
        [&form](int Index, int Button, int Shift, float X, float Y) {            \
            (form).name##_##event(Index, Button, Shift, X, Y);                   \
        })
#define KELVO_ARRAY_DBLCLICK(form, name) \
    (form).name.DblClick =               \
        ::kelvo::platform::Guarded<int>([&form](int Index) { (form).name##_DblClick(Index); })
#define KELVO_ARRAY_KEYDOWN(form, name)                                \
    (form).name.KeyDown = ::kelvo::platform::Guarded<int, int&, int&>( \
        [&form](int Index, int& KeyCode, int& Shift) { (form).name##_KeyDown(Index, KeyCode, Shift); })
#define KELVO_DRAG(form, name)                                                                         \
    (form).name.DragOver = ::kelvo::platform::Guarded<::kelvo::platform::Control&, float, float, int>( \
        [&form](::kelvo::platform::Control& Source, float X, float Y, int State) {                     \
            (form).name##_DragOver(Source, X, Y, State);                                               \
        });                                                                                            \
    (form).name.DragDrop = ::kelvo::platform::Guarded<::kelvo::platform::Control&, float, float>(      \
        [&form](::kelvo::platform::Control& Source, float X, float Y) {                                \
            (form).name##_DragDrop(Source, X, Y);                                                      \
        })
#define KELVO_ARRAY_DRAG(form, name)                                                                        \
    (form).name.DragOver = ::kelvo::platform::Guarded<int, ::kelvo::platform::Control&, float, float, int>( \
        [&form](int Index, ::kelvo::platform::Control& Source, float X, float Y, int State) {               \
            (form).name##_DragOver(Index, Source, X, Y, State);                                             \
        });                                                                                                 \
    (form).name.DragDrop = ::kelvo::platform::Guarded<int, ::kelvo::platform::Control&, float, float>(      \
        [&form](int Index, ::kelvo::platform::Control& Source, float X, float Y) {                          \
            (form).name##_DragDrop(Index, Source, X, Y);                                                    \
        })
