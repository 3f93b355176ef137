#pragma once
// Qt side of the pictures, shared by the layer's sources only.

#include <QColor>
#include <QImage>

#include "platform/vb.h"

namespace kelvo::platform {

// A colour (a system colour resolved) as Qt takes it.
QColor ToQColor(Color c);

// A 32-bit image (RGB32, or ARGB32) of that size, a large one in huge pages where the system
// offers them and given back to the system when freed; its pixels are not set.
QImage NewImage(int width, int height, QImage::Format format = QImage::Format_RGB32);

}  // namespace kelvo::platform
