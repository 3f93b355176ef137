#pragma once
// A display of the benchmark's own: a virtual X server (Xvfb, looked up in PATH) on a free
// display number, for what is measured on a window system.

#include <sys/types.h>

#include <memory>
#include <string>

namespace kelvo::bench {

// Ended with this object (or with the benchmark's process, should it fail).
class PrivateDisplay {
public:
    // nullptr when no X server can be started here.
    static std::unique_ptr<PrivateDisplay> Start();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    const std::string& name() const { return name_; }  // ":N", for DISPLAY

private:
    PrivateDisplay(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}
    pid_t pid_ = 0;
    std::string name_;
};

}  // namespace kelvo::bench
