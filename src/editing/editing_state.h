#pragma once
// Variables only content editing uses.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kelvo::editing {

struct EditingState {
    // The hotspot the link dialog was opened for; 0 when it is closed or filled from code.
    int dialogHotspot = 0;
    // A rendering is under way: renderings asked for meanwhile (from handlers run while the
    // page loads) wait here, since they all share the scratch files.
    bool rendering = false;
    std::deque<std::function<void()>> pendingRenders;
    // Each text open for editing: its RTFs/<n>.rtf as it stood when the editor opened, which is
    // what the text last committed (nullopt: it had none). The editor rewrites the working file
    // at every change; the steps take these bytes until the text is committed.
    std::map<int, std::optional<std::string>> committedRtf;
};
EditingState& Editing();

}  // namespace kelvo::editing
