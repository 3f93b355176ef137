// Every caption of the three windows reads whole: each is measured with its control's font
// against the room its control gives the text.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/control.h"
#include "platform/widgets/captions.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class Captions : public test::EditorFixture {};

TEST_F(Captions, EveryCaptionOfTheThreeWindowsFitsItsControl) {
    // Each window as it shows its controls; a panel's part that shows only once the panel grows
    // is measured in the state that grows it.
    struct State {
        const char* name;
        std::function<platform::Form&()> show;
    };
    const State states[] = {
        {"Form1", [&]() -> platform::Form& { return form(); }},
        {"Form1 with the popup options",
         [&]() -> platform::Form& {
             form().OptionPopup_Click();
             return form();
         }},
        {"Form2", [&]() -> platform::Form& { return Forms().Form2(); }},
        {"Form3", [&]() -> platform::Form& { return Forms().Form3(); }},
    };
    for (const State& state : states) {
        const std::vector<platform::CaptionFit> fits = platform::MeasureCaptions(state.show());
        EXPECT_FALSE(fits.empty()) << state.name;
        for (const platform::CaptionFit& c : fits)
            EXPECT_TRUE(c.Fits()) << state.name << ": \"" << c.caption << "\" needs " << c.neededWidth
                                  << " x " << c.neededHeight << " px, has " << c.roomWidth << " x "
                                  << c.roomHeight;
    }
}

}  // namespace
}  // namespace kelvo
