#pragma once
// Start-up work that must not hold back the first window: run from the event loop once a
// window has painted for the first time and the loop has nothing else to do.

#include <functional>

namespace kelvo::platform {

// Queues job behind the first paint of any window. The jobs run once each, in the order
// queued, inside the error boundary, from WaitForEvents (the main loop's wait) and DoEvents
// only: after a wait for events that delivered none (the window has drawn what its start-up
// laid out and the user is not acting), or at the latest a second after the first paint. Never
// from DoEventsNoWait or EventWait, so a handler that dispatches (the first activation, a page
// load) is never held by them.
void AfterFirstPaint(std::function<void()> job);

// Qt's painter hands each fill of a tall area to the application's thread pool in slices and
// waits for them all. Before the first window has painted the pool has no threads yet and the
// start-up's own threads keep the cores busy, so the first paint waited on making and scheduling
// a thread for each core. This keeps the pool to one thread until the first paint, and gives it
// back its width as a job of AfterFirstPaint, queued now: call it before queuing the others, so
// that they have the whole pool. The pixels painted are the same either way.
void NarrowFillThreadsUntilFirstPaint();

}  // namespace kelvo::platform
