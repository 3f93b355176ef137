#pragma once
// The stored property bags of the two face templates RTB(0) and Hotspot(0), and the hand pointer
// they carry as their mouse icon.

#include "property_bag.h"
#include "std_objects.h"

namespace kelvo {

surface::PicturePtr HandPointer();
surface::PropertyBag TextFaceTemplateBag();
surface::PropertyBag HotspotFaceTemplateBag();

}  // namespace kelvo
