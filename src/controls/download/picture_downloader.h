#pragma once
// Inside the library: the control's factory for the class object, and its instance count.

#include "drovane.h"

namespace kelvo::download {

// A new control, a top-level window until its host reparents it; needs a QApplication.
IPictureDownloader* CreatePictureDownloader();
// Live instances in this process.
int InstanceCount();

}  // namespace kelvo::download
