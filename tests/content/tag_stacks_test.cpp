/*
 * Tests TagStacks, which keeps a queue of pending closing/opening tag pairs and a stack of entries
 * that each carry a TagState. The tests follow one order of calls: Push_Pending fills the queue,
 * Flush_Pending_Tags moves it onto the stack, Open_Pending_Tags or Open_Pending_Tags_Until emits
 * opening tags, and Close_Open_Tags marks entries. Close_Tags_Before_Text then emits the closing
 * tags and may queue inner tags again, and Compact_Tag_Stacks drops entries that are done. The
 * helpers print the queue and stack as text, so each expectation can be read as a whole.
 */
#include "tag_stacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo::content {
namespace {

// Keeps only the closing strings, in queue order, so a whole vector can be compared in one step.
std::vector<std::string> PendingClosing(const TagStacks& t) {
    std::vector<std::string> out;
    for (const auto& p : t.Pending()) out.push_back(p.Closing);
    return out;
}

std::string StackText(const TagStacks& t) {
    // The short labels are indexed by the integer value of TagState, so this table must follow the
    // enum's order. Index 0 prints as an empty label.
    static const char* kNames[] = {"", "P", "PG", "A", "G", "K"};
    std::string out;
    // Entries are printed from the innermost to the outermost, each as closing tag, colon, label,
    // with a trailing space.
    for (const auto& e : t.Entries()) out += e.Closing + ":" + kNames[static_cast<int>(e.State)] + " ";
    return out;
}

TagStacks Queued(const std::vector<std::string>& closing) {
    TagStacks t;
    // The opening tag is built by dropping the "</" of the closing tag; for example,
    // "</td></tr></table>" gives "<td></tr></table>".
    for (const auto& c : closing) t.Push_Pending(c, c == "</li>" ? "<li>" : "<" + c.substr(2));
    return t;
}

TEST(TagStacks, RemovePending) {
    auto t = Queued({"</b>", "</i>"});
    t.Remove_Pending("</u>");
    EXPECT_EQ(PendingClosing(t), (std::vector<std::string>{"</b>", "</i>"}));
    t.Remove_Pending("</i>");
    EXPECT_EQ(PendingClosing(t), (std::vector<std::string>{"</b>"}));
    EXPECT_EQ(t.Pending()[0].Opening, "<b>");
}

TEST(TagStacks, SetPendingOpenChangesEveryPair) {
    TagStacks t;
    t.Push_Pending("</font>", "<font face=\"A\">");
    t.Push_Pending("</b>", "<b>");
    t.Push_Pending("</font>", "<font face=\"B\">");
    // The return value counts the pairs whose opening tag changed, so a closing tag with no match
    // returns 0.
    EXPECT_EQ(t.Set_Pending_Open("</font>", "<font face=\"C\">"), 2);
    EXPECT_EQ(t.Pending()[0].Opening, "<font face=\"C\">");
    EXPECT_EQ(t.Pending()[1].Opening, "<b>");
    EXPECT_EQ(t.Pending()[2].Opening, "<font face=\"C\">");
    EXPECT_EQ(t.Set_Pending_Open("</u>", "<u>"), 0);
}

TEST(TagStacks, DropPendingBefore) {
    auto t = Queued({"</b>", "</li>", "</i>"});
    // When the named closing tag is not queued, every pending pair is dropped.
    t.Drop_Pending_Before("</li>");
    EXPECT_EQ(PendingClosing(t), (std::vector<std::string>{"</li>", "</i>"}));
    t = Queued({"</b>", "</i>"});
    t.Drop_Pending_Before("</li>");
    EXPECT_TRUE(t.Pending().empty());
}

TEST(TagStacks, FlushMakesTheQueueFrontOutermostAndTheListItemOutermostOfAll) {
    auto t = Queued({"</td></tr></table>", "</b>", "</li>", "</i>"});
    t.Flush_Pending_Tags();
    EXPECT_TRUE(t.Pending().empty());
    // The list item goes outermost of all, and the queue's front comes next; the rest follow in
    // queue order, the last one innermost.
    EXPECT_EQ(StackText(t), "</i>:P </b>:P </td></tr></table>:PG </li>:PG ");
    EXPECT_EQ(t.Open_Pending_Tags(), "<li><td></tr></table><b><i>");
    EXPECT_EQ(StackText(t), "</i>:A </b>:A </td></tr></table>:G </li>:G ");
    EXPECT_EQ(t.All_Close_Tags(), "</i></b></td></tr></table></li>");
    EXPECT_EQ(TagStacks().All_Close_Tags(), "");
}

TEST(TagStacks, OpenUntilLeavesTheAlignmentTableAndWhatLiesOutsideItPending) {
    TagStacks t;
    t.Push_Pending("</font>", "<font>");
    t.Push_Pending("</td></tr></table>", "<table>");
    t.Push_Pending("</b>", "<b>");
    t.Push_Pending("</i>", "<i>");
    t.Flush_Pending_Tags();
    // Only the tags inside the named entry open; that entry and everything outside it stay
    // pending.
    EXPECT_EQ(t.Open_Pending_Tags_Until("</td></tr></table>"), "<b><i>");
    EXPECT_EQ(StackText(t), "</i>:A </b>:A </td></tr></table>:PG </font>:P ");
    // A closing tag that is not on the stack opens everything that is still pending, outermost
    // first.
    EXPECT_EQ(t.Open_Pending_Tags_Until("</u>"), "<font><table>");
}

TEST(TagStacks, ClosingAnOuterElementReopensTheInnerOnesInTheirNesting) {
    TagStacks t;
    t.Push_Pending("</b>", "<b>");
    t.Push_Pending("</i>", "<i>");
    t.Push_Pending("</u>", "<u>");
    t.Flush_Pending_Tags();
    t.Open_Pending_Tags();  // <b><i><u>: stack u, i, b
    t.Requeue_Tags_Inside("</b>");
    t.Close_Open_Tags("</b>", TagState::None);
    EXPECT_EQ(PendingClosing(t), (std::vector<std::string>{"</i>", "</u>"}));
    // The closing tags come out from the innermost to the outermost, including the tags that were
    // queued again.
    EXPECT_EQ(t.Close_Tags_Before_Text("", "\r\n"), "</u></i></b>");
    t.Flush_Pending_Tags();
    EXPECT_EQ(t.Open_Pending_Tags_Until("</td></tr></table>"), "<i><u>");
    t.Compact_Tag_Stacks();
    EXPECT_EQ(StackText(t), "</u>:A </i>:A ");
}

TEST(TagStacks, CloseBeforeTextClosesWhatLiesInsideAClosedElement) {
    TagStacks t;
    t.Push_Pending("</li>", "<li>");
    t.Push_Pending("</b>", "<b>");
    t.Flush_Pending_Tags();
    t.Open_Pending_Tags();  // <li><b>
    t.Close_Open_Tags("</li>", TagState::None);
    // b lies inside the closed list item: closed before it and queued again; a line break follows "</li>".
    EXPECT_EQ(t.Close_Tags_Before_Text("", "\r\n"), "</b></li>\r\n");
    EXPECT_EQ(PendingClosing(t), (std::vector<std::string>{"</b>"}));
    t.Compact_Tag_Stacks();
    EXPECT_TRUE(t.Entries().empty());
}

TEST(TagStacks, FontCheckBeforeText) {
    const std::string arial = "<font face=\"Arial\">", times = "<font face=\"Times\">";
    TagStacks t;
    t.Push_Pending("</font>", arial);
    t.Flush_Pending_Tags();
    t.Open_Pending_Tags();
    t.Close_Open_Tags("*", TagState::None);
    // The same font: kept open although it was marked to close.
    EXPECT_EQ(t.Close_Tags_Before_Text(arial, ""), "");
    EXPECT_EQ(StackText(t), "</font>:A ");
    // Another font: the old one closes and the new one is queued.
    EXPECT_EQ(t.Close_Tags_Before_Text(times, ""), "</font>");
    ASSERT_EQ(t.Pending().size(), 1u);
    EXPECT_EQ(t.Pending()[0].Opening, times);
    // A pending list item: the same font is closed before it and opened again inside it.
    TagStacks l;
    l.Push_Pending("</font>", arial);
    l.Flush_Pending_Tags();
    l.Open_Pending_Tags();
    l.Close_Open_Tags("*", TagState::None);
    l.Push_Pending("</li>", "<li>");
    // The font closes here, while the pending list item and the font queued again inside it stay
    // in the queue.
    EXPECT_EQ(l.Close_Tags_Before_Text(arial, ""), "</font>");
}

}  // namespace
}  // namespace kelvo::content
