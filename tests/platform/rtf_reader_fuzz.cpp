// Any bytes through the RTF reader: no crash, no hang, and what the writer makes of the result
// reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo::platform::rtf;
    const Document doc = Read(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string once = Write(doc, "Arial");
    if (Write(Read(once), "Arial") != once) std::abort();
    return 0;
}
