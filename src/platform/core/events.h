#pragma once
// Event dispatch (DoEvents), bounded event waits, synthetic keys.

#include <functional>
#include <string>

namespace kelvo::platform {

// Makes sure the Qt application object exists (created with the offscreen-capable defaults
// when the program did not create one). Called by every control; safe to call often.
// Run as root, the application turns the browser engine's sandbox off first
// (QTWEBENGINE_DISABLE_SANDBOX=1 unless the environment already says otherwise).
// Programs and test fixtures should let this layer create the application (InitApplication or
// EnsureApplication) rather than make their own: only then can DoEvents destroy controls
// unloaded outside any event.
void EnsureApplication();
void InitApplication(int& argc, char** argv);

// Ends the process with `code`, pending standard output written. Once KeepStaticsAtEnd has been
// called, the program's static objects are not destroyed: it ends through std::quick_exit, whose
// handlers (at_quick_exit) run.
[[noreturn]] void EndProcess(int code);
// Called by what starts threads that run until the process is gone, before it starts them: the
// browser engine's met the program's statics half destroyed (heap corruption now and then at
// exit). Everything the program keeps is written and closed by its own code before it ends.
void KeepStaticsAtEnd();

// Runs the pending events once and returns the number of the program's open forms (shown or
// hidden). When nothing was pending it waits up to IdleWaitMs() for the next event, so a
// loop of DoEvents does not keep a processor core busy.
int DoEvents();
// One dispatch that never waits (for loops that must not slow down).
int DoEventsNoWait();
// One dispatch that leaves the user's pending input (keys, mouse) queued, for a handler of that
// input: dispatching the next key first would insert it before the one being handled.
int DoEventsExceptInput();
void setIdleWaitMs(int ms);
int IdleWaitMs();
// The main loop's wait: sleeps in the event dispatcher until an event comes and returns once
// events have been delivered (a wake-up that delivers none, such as the window manager's ping,
// sleeps on). No timer wakes it, so an idle program uses no processor time; only while jobs
// queued behind the first paint wait for a quiet moment (first_paint.h) does it wake after a
// short quiet spell, to run them.
void WaitForEvents();

// Runs `job` on the application's thread, from its event loop and inside the error boundary;
// callable from any thread (a worker hands its result back so). Nothing runs when there is no
// application.
void PostToApplicationThread(std::function<void()> job);

// The "n dispatches" waits of the program's handlers: runs pending events up to n times, never waiting,
// bounded by the limit (tests set it low), and once while a control's drawing is held
// (Control::setDrawingHeld): the waits are there to let the window draw. Returns the number of
// dispatches made.
int EventWait(int dispatches);
// The same wait ended once the windows have drawn what was asked: dispatches until one finds
// nothing pending, then a round trip to the display server (what was asked is sent and done, and
// what it sent back is delivered), again until the server sends nothing more. Each dispatch and
// each round trip counts as one of the n, so a window that never stops asking ends it as
// EventWait does. Returns the number made.
int EventWaitUntilDrawn(int dispatches);
void setEventWaitLimit(int maxDispatches);  // < 0: no limit (the default)

// A pause the user should see (seconds), scaled by the factor (0 in tests skips it); it ends
// early once `until` (when given) holds.
void DisplayPause(double seconds, const std::function<bool()>& until = {});
void setDisplayPauseScale(double factor);

// Sends keys to the focused control of the active form, synchronously and through the form's
// key preview: "{ESC}", "{DEL}", "{HOME}", "^({HOME})", "^+({END})", "^(x)", "^v", "abc".
// False when nothing could receive them or the text is not understood.
bool SendKeys(const std::string& keys);

}  // namespace kelvo::platform
