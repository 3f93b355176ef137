#pragma once
// The system clipboard as the program's Clipboard object. Setting one format keeps the
// others that are on the clipboard (text and RTF can sit side by side).

#include <string>

#include "platform/pictures/picture.h"
#include "platform/vb.h"

namespace kelvo::platform {

struct Clipboard {
    static void Clear();
    // The picture on the clipboard; empty when there is none.
    static Picture GetData();
    static void SetData(const Picture& pic);
    // vbCFText: Windows-1252 text, CR LF line ends. vbCFRTF: the RTF bytes as stored.
    static std::string GetText(int format = vbCFText);
    static void SetText(const std::string& text, int format = vbCFText);
    // Whether the clipboard holds the format (vbCFText, vbCFRTF, vbCFBitmap, vbCFDIB).
    static bool GetFormat(int format);
};

}  // namespace kelvo::platform
