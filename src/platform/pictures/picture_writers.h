#pragma once
// Writing a picture as JPEG (24-bit colour, quality and progressive choice) and as GIF (a
// palette of at most 256 colours chosen for the picture). Used where BMP pictures are
// converted for the page.

#include <string>

#include "platform/pictures/picture.h"

namespace kelvo::platform {

enum class WriteResult {
    Ok,
    CannotCreate,  // the target file could not be created
    Failed,        // an empty picture, or the encoder failed while writing
};

// quality 0..100 (clamped); progressive gives a progressive JPEG (SOF2). A failed write
// leaves no target file behind.
WriteResult WriteJpeg(const Picture& pic, const std::string& path, int quality, bool progressive);
// GIF89a, colours reduced to a 256-colour palette by median cut. A failed write leaves no
// target file behind.
WriteResult WriteGif(const Picture& pic, const std::string& path);

}  // namespace kelvo::platform
