#pragma once

#include <string>

#include "platform/core/error_boundary.h"

namespace kelvo::codecs {

// An error raised inside the decoder, the bitmap routines or the encoder wrapper. It ends the call that
// raised it; the caller's own error handling decides what to do (callers skip the failed step).
// An escaped one is reported with its number by the program's error boundary.
class DecodeError : public platform::RuntimeError {
public:
    using platform::RuntimeError::RuntimeError;
};

// Error numbers, as the runtime numbers them.
inline constexpr int kErrInvalidCall = 5;
inline constexpr int kErrOutOfMemory = 7;
inline constexpr int kErrSubscript = 9;

}  // namespace kelvo::codecs
