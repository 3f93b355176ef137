// Connects the page reader's handlers.

#include "forms/forms.h"
#include "forms/wiring.h"
#include "reader/reader.h"

namespace kelvo::reader {

void Install(Form1&) {}

void Install(Form2& f) { KELVO_CLICK(f, CommandCancelDownload); }

}  // namespace kelvo::reader
