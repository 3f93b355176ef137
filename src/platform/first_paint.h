#pragma once
// Start-up work that must not hold back the first window: run from the event loop once a
// window has painted for the first time.

#include <functional>

namespace kelvo::platform {

// Queues job behind the first paint of any window (at once, queued, when one has painted
// already). Each job runs once, inside the error boundary.
void AfterFirstPaint(std::function<void()> job);

}  // namespace kelvo::platform
