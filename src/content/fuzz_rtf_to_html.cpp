// Any bytes as RTF: the converter must return, never crash or hang, whatever the options, and give the same
// HTML for the same input every time (nothing may carry over from one conversion into the next).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtf_to_html.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the options, so that "+F=" and "-FF" paths are reached too.
    static constexpr std::string_view kOptions[] = {"+H+G+CR+I", "", "+F=2-FF", "+CR+F=3"};
    const std::string_view options =
        input.empty() ? kOptions[0] : kOptions[static_cast<unsigned char>(input[0]) % 4];
    const std::string first = kelvo::content::RTF_To_HTML(input, options);
    const std::string again = kelvo::content::RTF_To_HTML(input, options);
    if (first != again) __builtin_trap();
    return 0;
}
