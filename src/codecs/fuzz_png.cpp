// Feeds arbitrary bytes to the PNG decoder: a refusal or a raised error is fine, a crash, a hang or an
// out-of-bounds access is not.
#include <cstddef>
#include <cstdint>

#include "decode_error.h"
#include "load_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh decoder each time: the texts of every file opened would pile up in a shared one.
  kelvo::codecs::LoadPNG decoder;
  decoder.SetAlpha(size & 1);
  decoder.SetTrans(size & 2);
  kelvo::codecs::DecodedDib dib;
  try {
    decoder.Decode(data, size, dib);
  } catch (const kelvo::codecs::DecodeError&) {
  }
  return 0;
}
