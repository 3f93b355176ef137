// Every activation writes the header panel into the four header files the page writer reads.
#include <gtest/gtest.h>

#include "forms/form1.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class HeaderFiles : public test::EditorFixture {};

TEST_F(HeaderFiles, ActivationWritesThePanelAsPrintedLines) {
    // activate() writes each header file as printed lines ending in CR LF. At design the title is
    // empty, so its file is a lone CR LF.
    activate();
    EXPECT_EQ(readFile("header/title.txt"), "\r\n");
    EXPECT_EQ(readFile("header/scrollbar.txt"), "1\r\n") << "the box is ticked at design";

    Form1& f = form();
    f.TextPageTitle.setText("My page ");
    // A description with its own line break is written as it is, plus one closing CR LF. The
    // title's trailing blank is not trimmed.
    f.TextPageDescription.setText("first line\r\nsecond line");
    f.TextKeywords.setText("a, b");
    f.CheckPageScrollbar.setValue(0);
    activate();
    EXPECT_EQ(readFile("header/title.txt"), "My page \r\n") << "a trailing blank stays";
    EXPECT_EQ(readFile("header/description.txt"), "first line\r\nsecond line\r\n");
    EXPECT_EQ(readFile("header/keywords.txt"), "a, b\r\n");
    EXPECT_EQ(readFile("header/scrollbar.txt"), "0\r\n");
}

}  // namespace
}  // namespace kelvo
