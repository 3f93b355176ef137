#include "page/page.h"

#include "forms/form1.h"
#include "forms/wiring.h"

namespace kelvo::page {

void Install(Form1& f) {
    KELVO_CLICK(f, Save);
    KELVO_CLICK(f, SaveAs);
    KELVO_CLICK(f, Export);
    KELVO_CLICK(f, Quit);
    KELVO_CLICK(f, Preview);
    KELVO_CLICK(f, Header);
    KELVO_CLICK(f, CommandHeaderInfoOK);
    KELVO_CLICK(f, CommandHeaderInfoCancel);
    KELVO_CLICK(f, WebpageBackgroundColour);
    KELVO_CLICK(f, Wallpaper);
    KELVO_CLICK(f, Xwallpaper);
}

}  // namespace kelvo::page
