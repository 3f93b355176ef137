#pragma once
// Plain types and constants of the VB model the subsystems are written against.
// Nothing here needs Qt.

#include <cstdint>

#include "shared/vb_codes.h"

namespace kelvo::platform {

// OLE colour as VB holds it: &H00BBGGRR, or a system colour (&H800000nn).
using Color = std::uint32_t;

inline constexpr int TwipsPerPixel = 15;

inline constexpr Color RGB(int r, int g, int b) {
    return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16);
}

inline constexpr Color vbBlack = 0x000000;
inline constexpr Color vbWhite = 0xFFFFFF;
inline constexpr Color vbButtonFace = 0x8000000F;
inline constexpr Color vbWindowBackground = 0x80000005;
inline constexpr Color vbWindowText = 0x80000008;
inline constexpr Color vbButtonText = 0x80000012;

// A colour as drawn, &H00BBGGRR: a system colour its classic default (black for one without a
// default), any other its low three bytes.
inline constexpr Color ResolveColor(Color c) { return ResolveOleColor(c); }

// Mouse buttons and Shift bits of the mouse and key events.
inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;
inline constexpr int vbShiftMask = 1;
inline constexpr int vbCtrlMask = 2;
inline constexpr int vbAltMask = 4;

// MousePointer codes (stored as given; the visible cursor follows).
inline constexpr int vbDefault = 0;
inline constexpr int vbArrow = 1;
inline constexpr int vbCrosshair = 2;
inline constexpr int vbIbeam = 3;
inline constexpr int vbSizeNS = 7;
inline constexpr int vbSizeWE = 9;
inline constexpr int vbHourglass = 11;
inline constexpr int vbSizeAll = 15;
inline constexpr int vbCustom = 99;

// Key codes.
inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeyTab = 9;
inline constexpr int vbKeyReturn = 13;
inline constexpr int vbKeyShift = 16;
inline constexpr int vbKeyControl = 17;
inline constexpr int vbKeyMenu = 18;
inline constexpr int vbKeyEscape = 27;
inline constexpr int vbKeySpace = 32;
inline constexpr int vbKeyPageUp = 33;
inline constexpr int vbKeyPageDown = 34;
inline constexpr int vbKeyEnd = 35;
inline constexpr int vbKeyHome = 36;
inline constexpr int vbKeyLeft = 37;
inline constexpr int vbKeyUp = 38;
inline constexpr int vbKeyRight = 39;
inline constexpr int vbKeyDown = 40;
inline constexpr int vbKeySnapshot = 44;
inline constexpr int vbKeyInsert = 45;
inline constexpr int vbKeyDelete = 46;
inline constexpr int vbKeyA = 65;  // letters A..Z are 65..90, digits 48..57
inline constexpr int vbKeyC = 67;
inline constexpr int vbKeyV = 86;
inline constexpr int vbKeyX = 88;
inline constexpr int vbKeyF1 = 112;  // F1..F12 are 112..123
inline constexpr int vbKeyF2 = 113;

// MsgBox buttons, icons, default button and answers.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// Clipboard formats.
inline constexpr int vbCFText = 1;
inline constexpr int vbCFBitmap = 2;
inline constexpr int vbCFDIB = 8;
inline constexpr int vbCFRTF = -16639;  // &HFFFFBF01

// Shell window styles.
inline constexpr int vbHide = 0;
inline constexpr int vbNormalFocus = 1;
inline constexpr int vbMinimizedFocus = 2;
inline constexpr int vbMaximizedFocus = 3;
inline constexpr int vbNormalNoFocus = 4;

// Form WindowState.
inline constexpr int vbNormal = 0;
inline constexpr int vbMinimized = 1;
inline constexpr int vbMaximized = 2;

// DragOver states.
inline constexpr int vbEnter = 0;
inline constexpr int vbLeave = 1;
inline constexpr int vbOver = 2;

// Control.DragMode.
inline constexpr int vbManual = 0;
inline constexpr int vbAutomatic = 1;

}  // namespace kelvo::platform
