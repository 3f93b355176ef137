#include "platform/core/error_boundary.h"

#include <cstdlib>
#include <new>
#include <typeinfo>

#include "platform/core/interaction.h"
#include "shared/app_path.h"

namespace kelvo::platform {

namespace {
// The runtime's numbers for the standard library's errors.
constexpr int kInvalidCall = 5, kOverflow = 6, kOutOfMemory = 7, kSubscript = 9, kInternal = 51;

// Room kept from the start for the out-of-memory report: the report and its message box need
// memory, and after an allocation failed there may be none. Never written to, it costs address
// space, not memory.
constexpr std::size_t kReportReserve = std::size_t(8) << 20;
void* g_reportReserve = std::malloc(kReportReserve);

// True while a report is on screen.
bool g_reporting = false;

bool IsOutOfMemory(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}
}  // namespace

RuntimeErrorReport RuntimeErrorOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeError& e) {
        return {e.Number(), e.what()};
    } catch (const std::bad_alloc&) {
        return {kOutOfMemory, "Out of memory"};
    } catch (const std::out_of_range&) {
        return {kSubscript, "Subscript out of range"};
    } catch (const std::overflow_error&) {
        return {kOverflow, "Overflow"};
    } catch (const std::invalid_argument&) {
        return {kInvalidCall, "Invalid procedure call or argument"};
    } catch (const std::exception& e) {
        // Errors that carry a runtime number of their own (the codecs' errors) expose Number().
        return {kInternal, e.what()};
    } catch (...) {
        return {kInternal, "Internal error"};
    }
}

void ReportUnhandledError(const std::exception_ptr& error) noexcept {
    // An error escaping a handler that runs inside the report's own event loop is not stacked on
    // it: out of memory, each new box would fail again, box inside box, until the stack ran out.
    if (g_reporting) return;
    g_reporting = true;
    if (IsOutOfMemory(error)) {
        std::free(g_reportReserve);
        g_reportReserve = nullptr;
    }
    try {
        const RuntimeErrorReport r = RuntimeErrorOf(error);
        MsgBox("Run-time error '" + std::to_string(r.number) + "':\r\n\r\n" + r.description,
               vbCritical | vbOKOnly, std::string(AppTitle));
    } catch (...) {
        // The report itself failed (no memory, no interaction): the program still goes on.
    }
    if (!g_reportReserve) g_reportReserve = std::malloc(kReportReserve);
    g_reporting = false;
}

}  // namespace kelvo::platform
