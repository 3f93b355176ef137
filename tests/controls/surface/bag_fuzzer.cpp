// Stored property bags come from files a host keeps: any text must load without harm, load the same
// after a save, and read into a control without crashing it.

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "glimmerax.h"
#include "property_bag.h"

using kelvo::surface::GlimmeraxOCXControl;
using kelvo::surface::PropertyBag;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bag_fuzzer";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
    static GlimmeraxOCXControl* control = GlimmeraxOCXControl::Create();

    const std::string text(reinterpret_cast<const char*>(data), size);
    const PropertyBag bag = PropertyBag::Load(text);
    const std::string saved = bag.Save();
    if (PropertyBag::Load(saved).Save() != saved) std::abort();

    control->UserControl_ReadProperties(bag);
    PropertyBag out;
    control->UserControl_WriteProperties(out);
    control->Point(1, 1);
    control->PSet_(2, 2, 0xFF);
    return 0;
}
