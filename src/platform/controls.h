#pragma once
// The intrinsic controls other than the picture box and the rich text box, one header per family.

#include "platform/buttons.h"
#include "platform/graphical_controls.h"
#include "platform/lists.h"
#include "platform/range_controls.h"
#include "platform/text_controls.h"
