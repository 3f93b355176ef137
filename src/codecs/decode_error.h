#pragma once

#include <stdexcept>
#include <string>

namespace kelvo::codecs {

// An error raised inside the decoder, the bitmap routines or the encoder wrapper. It ends the call that
// raised it; the caller's own error handling decides what to do (callers skip the failed step).
class DecodeError : public std::runtime_error {
 public:
  DecodeError(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int Number() const { return number_; }

 private:
  int number_;
};

// Error numbers, as the runtime numbers them.
inline constexpr int kErrInvalidCall = 5;
inline constexpr int kErrOutOfMemory = 7;
inline constexpr int kErrSubscript = 9;

}  // namespace kelvo::codecs
