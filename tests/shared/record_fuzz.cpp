// Outside bytes through the record and line readers and the text codecs: no crash, no hang,
// and the codecs give back what they were given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shared/cp1252.h"
#include "shared/line_reader.h"
#include "shared/picture_url.h"
#include "shared/record_file.h"
#include "shared/vbstring.h"

using namespace kelvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);

    RecordReader records(bytes);
    RecordValue v;
    size_t items = 0;
    while (records.ReadVariant(v)) {
        if (++items > bytes.size() + 1) std::abort();  // every item consumes at least one byte
    }
    RecordReader typed(bytes);
    for (int i = 0; i < 64; ++i) {
        std::string s;
        double d;
        int16_t n;
        bool b;
        switch (i % 4) {
            case 0:
                typed.ReadString(s);
                break;
            case 1:
                typed.ReadDouble(d);
                break;
            case 2:
                typed.ReadInteger(n);
                break;
            case 3:
                typed.ReadBoolean(b);
                break;
        }
    }

    size_t total = 0;
    for (const std::string& line : SplitLines(bytes)) total += line.size();
    if (total > bytes.size()) std::abort();

    (void)Val(bytes);
    if (Utf8ToCp1252(Cp1252ToUtf8(bytes)) != bytes) std::abort();
    if (UrlDecodePath(UrlEncodePath(bytes)) != bytes) std::abort();
    return 0;
}
