#pragma once
// Start-up work that must not hold back the first window: run from the event loop once a
// window has painted for the first time and the loop has nothing else to do.

#include <functional>

namespace kelvo::platform {

// Queues job behind the first paint of any window. The jobs run once each, in the order
// queued, inside the error boundary, from DoEvents (the main loop's dispatch) only: after a
// wait for events that delivered none (the window has drawn what its start-up laid out and the
// user is not acting), or at the latest a second after the first paint. Never from
// DoEventsNoWait or EventWait, so a handler that dispatches (the first activation, a page
// load) is never held by them.
void AfterFirstPaint(std::function<void()> job);

}  // namespace kelvo::platform
