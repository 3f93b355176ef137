// File > Export as MHT...

#include "forms/form1.h"
#include "output/mht_export.h"

namespace kelvo {

void Form1::Export_Click() { output::Export_MHT_With(CommonDialog1, Caption()); }

}  // namespace kelvo
