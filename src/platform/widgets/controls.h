#pragma once
// The intrinsic controls other than the picture box and the rich text box, one header per family.

#include "platform/widgets/buttons.h"
#include "platform/widgets/graphical_controls.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/range_controls.h"
#include "platform/widgets/text_controls.h"
