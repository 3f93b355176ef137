#pragma once
// Qt side of the pictures, shared by the layer's sources only.

#include <QColor>
#include <QImage>

#include "platform/vb.h"

namespace kelvo::platform {

// A colour (a system colour resolved) as Qt takes it.
QColor ToQColor(Color c);

// A 32-bit (RGB32) image of that size, a large one in huge pages where the system offers them;
// its pixels are not set.
QImage NewImage(int width, int height);

}  // namespace kelvo::platform
