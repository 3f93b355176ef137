#pragma once
// Variables only content editing uses.

#include <deque>
#include <functional>

namespace kelvo::editing {

struct EditingState {
    // The hotspot the link dialog was opened for; 0 when it is closed or filled from code.
    int dialogHotspot = 0;
    // A rendering is under way: renderings asked for meanwhile (from handlers run while the
    // page loads) wait here, since they all share the scratch files.
    bool rendering = false;
    std::deque<std::function<void()>> pendingRenders;
};
EditingState& Editing();

}  // namespace kelvo::editing
