// File > Export as MHT... and the quiet export after every snapshot.

#include "app/form1.h"
#include "output/mht_export.h"

namespace kelvo {

void Form1::Export_Click() { output::Export_MHT_With(CommonDialog1, Caption()); }

}  // namespace kelvo
