#pragma once
// A value made on a thread of its own, ahead of its first use, so that making it does not hold
// the window's thread: a large picture decoded at start-up for the first commit or hotspot.

#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/events.h"

namespace kelvo::platform {

// Starts `make` on a thread of its own; `made` (may be empty) runs once it is done, on the
// application's thread from its event loop. take() gives the value, waiting for the thread when
// it is not done yet; without a thread to be had, take() makes it. `make` may touch nothing the
// application's thread uses. The thread is waited for when the object goes.
template <class T>
class MadeAhead {
public:
    explicit MadeAhead(std::function<T()> make, std::function<void()> made = {}) : make_(std::move(make)) {
        std::promise<T> promise;
        value_ = promise.get_future();
        try {
            thread_ = std::thread([this, promise = std::move(promise), made = std::move(made)]() mutable {
                promise.set_value(make_());
                if (made) PostToApplicationThread(std::move(made));
            });
        } catch (const std::system_error&) {
            value_ = {};
        }
    }
    MadeAhead(const MadeAhead&) = delete;
    MadeAhead& operator=(const MadeAhead&) = delete;
    ~MadeAhead() {
        if (thread_.joinable()) thread_.join();
    }

    // The value; call once.
    T take() { return value_.valid() ? value_.get() : make_(); }

private:
    std::function<T()> make_;
    std::future<T> value_;
    std::thread thread_;
};

}  // namespace kelvo::platform
