#pragma once
// A file that no rename moves while it is held: bound onto itself, it is a mount point, which a
// rename refuses with EBUSY. Binding needs root (as the small disk's tmpfs does); held() says
// whether it was bound. Released at the latest when destroyed.

#include <sys/mount.h>

#include <string>
#include <utility>

namespace kelvo::test {

class HeldInPlace {
public:
    explicit HeldInPlace(std::string file) : file_(std::move(file)) {
        held_ = ::mount(file_.c_str(), file_.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~HeldInPlace() { Release(); }
    HeldInPlace(const HeldInPlace&) = delete;
    HeldInPlace& operator=(const HeldInPlace&) = delete;

    bool held() const { return held_; }
    void Release() {
        if (held_) ::umount2(file_.c_str(), MNT_DETACH);
        held_ = false;
    }

private:
    std::string file_;
    bool held_ = false;
};

}  // namespace kelvo::test
