#include "platform/error_boundary.h"

#include <new>
#include <typeinfo>

#include "platform/interaction.h"
#include "shared/app_path.h"

namespace kelvo::platform {

namespace {
// The runtime's numbers for the standard library's errors.
constexpr int kInvalidCall = 5, kOverflow = 6, kOutOfMemory = 7, kSubscript = 9, kInternal = 51;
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
    try {
        const RuntimeErrorReport r = RuntimeErrorOf(error);
        MsgBox("Run-time error '" + std::to_string(r.number) + "':\r\n\r\n" + r.description,
               vbCritical | vbOKOnly, std::string(AppTitle));
    } catch (...) {
        // The report itself failed (no memory, no interaction): the program still goes on.
    }
}

}  // namespace kelvo::platform
