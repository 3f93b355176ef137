// The handlers no built subsystem connects are exactly those of the checked-in list: a forgotten
// installation adds a name, a subsystem that lands must take its names off.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "forms/handler_table.h"
#include "support/editor_fixture.h"

namespace kelvo::test {
namespace {

std::set<std::string> CheckedInList() {
    std::ifstream in(KELVO_UNCONNECTED_LIST);
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') names.insert(line);
    return names;
}

template <class F>
void AddUnconnected(std::set<std::string>& out, const std::string& form, const F& f) {
    for (const forms::HandlerSlot& h : forms::HandlerSlots(f))
        if (!h.connected) out.insert(form + "." + h.name);
}

class Installations : public EditorFixture {};

TEST_F(Installations, TheUnconnectedHandlersAreTheCheckedInList) {
    std::set<std::string> unconnected;
    AddUnconnected(unconnected, "Form1", form());
    AddUnconnected(unconnected, "Form2", Forms().Form2());
    AddUnconnected(unconnected, "Form3", Forms().Form3());
    const std::set<std::string> listed = CheckedInList();
    ASSERT_TRUE(std::ifstream(KELVO_UNCONNECTED_LIST).good()) << "the list is missing";
    for (const std::string& name : unconnected)
        EXPECT_TRUE(listed.count(name)) << name << " is connected by nobody: install it, or list it";
    for (const std::string& name : listed)
        EXPECT_TRUE(unconnected.count(name)) << name << " is connected now: take it off the list";
}

TEST_F(Installations, AFormCreatedAgainGetsItsHandlersAgain) {
    ASSERT_TRUE(bool(form().JPG.Click));
    ReleaseAllForms();
    EXPECT_TRUE(bool(form().JPG.Click));
    EXPECT_TRUE(bool(form().Quit.Click));
}

}  // namespace
}  // namespace kelvo::test
