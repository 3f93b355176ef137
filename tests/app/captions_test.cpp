// Every caption of the three windows reads whole: each is measured with its control's font
// against the room its control gives the text.

#include <gtest/gtest.h>

#include <string>

#include "platform/captions.h"
#include "platform/control.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class Captions : public test::EditorFixture {};

TEST_F(Captions, EveryCaptionOfTheThreeWindowsFitsItsControl) {
    struct Window {
        const char* name;
        platform::Form& form;
    };
    const Window windows[] = {{"Form1", form()}, {"Form2", Forms().Form2()}, {"Form3", Forms().Form3()}};
    for (const Window& w : windows) {
        const std::vector<platform::CaptionFit> fits = platform::MeasureCaptions(w.form);
        EXPECT_FALSE(fits.empty()) << w.name;
        for (const platform::CaptionFit& c : fits)
            EXPECT_TRUE(c.Fits()) << w.name << "." << c.control->Name() << " \"" << c.caption << "\" needs "
                                  << c.neededWidth << " x " << c.neededHeight << " px, has " << c.roomWidth
                                  << " x " << c.roomHeight;
    }
}

}  // namespace
}  // namespace kelvo
