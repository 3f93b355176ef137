// Every handler declared on the three forms is connected by an installation: one that nobody
// connects would leave its control dead, and is named here.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "forms/handler_table.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

template <class F>
void AddUnconnected(std::set<std::string>& out, const std::string& form, const F& f) {
    for (const forms::HandlerSlot& h : forms::HandlerSlots(f))
        if (!h.connected) out.insert(form + "." + h.name);
}

class Installations : public EditorFixture {};

TEST_F(Installations, EveryHandlerIsConnected) {
    std::set<std::string> unconnected;
    AddUnconnected(unconnected, "Form1", form());
    AddUnconnected(unconnected, "Form2", Forms().Form2());
    AddUnconnected(unconnected, "Form3", Forms().Form3());
    EXPECT_EQ(unconnected, std::set<std::string>{}) << "connected by nobody: install them";
}

TEST_F(Installations, AFormCreatedAgainGetsItsHandlersAgain) {
    ASSERT_TRUE(bool(form().JPG.Click));
    ReleaseAllForms();
    EXPECT_TRUE(bool(form().JPG.Click));
    EXPECT_TRUE(bool(form().Quit.Click));
}

}  // namespace
}  // namespace kelvo::test
