#pragma once
// The program's one error boundary. Every handler the platform runs for a window-system event,
// a timer or a dialog runs inside RunHandler: an error that escapes the handler is reported as an
// unhandled run-time error (a message box with the error's number and text), and the program
// keeps running with its data. Nothing is thrown into the
// window system's event loop.

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace kelvo::platform {

// An error with the runtime's number, for code that wants to name one ("Subscript out of range"
// is 9). Errors of other types are numbered by RuntimeErrorOf.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

// The number and text the report shows for an escaped error.
struct RuntimeErrorReport {
    int number = 0;
    std::string description;
};
RuntimeErrorReport RuntimeErrorOf(const std::exception_ptr& error);

// Shows the report ("Run-time error 'N':" and the text, titled with the program's title).
// Never throws. Out of memory, it first gives back a reserve kept for the report (taken again
// afterwards) so that the report can be made. An error escaping while a report is on screen (a
// handler run by the report's own event loop) is not reported again.
void ReportUnhandledError(const std::exception_ptr& error) noexcept;

// Runs fn; an error escaping it is reported and swallowed. Returns false when one escaped.
template <class F>
bool RunHandler(F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        ReportUnhandledError(std::current_exception());
        return false;
    }
}

// Wraps a handler for an event slot: the slot's calls run inside RunHandler.
template <class... A, class F>
auto Guarded(F fn) {
    return [fn = std::move(fn)](A... args) { RunHandler([&] { fn(args...); }); };
}

}  // namespace kelvo::platform
