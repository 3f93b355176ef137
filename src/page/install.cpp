#include "page/page.h"

#include "forms/form1.h"
#include "forms/wiring.h"

namespace kelvo::page {

void Install(Form1& f) {
    KELVO_CLICK(f, Export);
    KELVO_CLICK(f, Quit);
}

}  // namespace kelvo::page
