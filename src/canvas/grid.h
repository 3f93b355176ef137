#pragma once
// The grid on the canvas and the four snaps to it. The procedures are declared in procedures.h;
// this header holds the grid's constants for the code and tests that draw or check it.

#include "platform/vb.h"

namespace kelvo::canvas {

inline constexpr float GridStep = 120;        // twips (8 pixels)
inline constexpr float MajorGridStep = 1200;  // every tenth line
inline constexpr platform::Color MajorGridColour = 0x808080;
inline constexpr platform::Color MinorGridColour = 0xC0C0C0;
inline constexpr float MinimumDrawnSize = 45;  // twips, each way, after a draw snap

}  // namespace kelvo::canvas
