// The converter's bookkeeping of HTML elements: a stack of elements that are open or about to be opened and a
// queue of elements waiting for the next text run. Control words change only this; the tags themselves are
// written just before a non-blank run of text, so that the HTML nests whatever order the RTF switches things
// in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo::content {

enum class TagState {
    None,  // no state: removed by compaction like K
    P,     // moved from the queue, opening tag not yet written (character level)
    PG,    // as P, paragraph level (alignment table, list item)
    A,     // opening tag written (character level)
    G,     // opening tag written (paragraph level)
    K,     // to be closed before the next non-blank text run, then removed
};

struct Tag_Stack_Entry {
    std::string Closing;
    std::string Opening;
    TagState State = TagState::None;
};

struct Pending_Tag_Pair {
    std::string Closing;
    std::string Opening;
};

inline constexpr std::string_view kListItemClose = "</li>";
inline constexpr std::string_view kListItemOpen = "<li>";
inline constexpr std::string_view kFontClose = "</font>";
inline constexpr std::string_view kAlignClose = "</td></tr></table>";

class TagStacks {
public:
    // Queue. The closing and opening tags of one element always travel as a pair.
    void Push_Pending(std::string_view closing,
                      std::string_view opening);  // at the back; empty closing ignored
    void Insert_Pending_First(std::string_view closing, std::string_view opening);  // at the front
    bool Is_Pending_Close(std::string_view tag) const;
    void Remove_Pending(std::string_view tag);  // the first pair with that closing tag
    int Set_Pending_Open(std::string_view tag, std::string_view opening);  // every pair with that closing tag
    void Drop_Pending_Before(std::string_view tag);

    // Stack: element 0 is the innermost, the last one the outermost.
    void Reset_Tag_Stacks();
    bool Is_Tag_Open(std::string_view tag, bool openedOnly) const;
    void Close_Open_Tags(std::string_view tag, TagState keepState);  // tag "*" means every entry
    void Mark_Tag_Active(std::string_view tag);
    void Requeue_Tags_Inside(std::string_view tag);
    void Flush_Pending_Tags();
    std::string Open_Pending_Tags();
    std::string Open_Pending_Tags_Until(std::string_view tag);
    std::string Close_Tags_Before_Text(std::string_view fontTag, std::string_view lineBreak);
    void Compact_Tag_Stacks();
    std::string All_Close_Tags() const;
    void Close_Paragraph_Level_Tags();  // every PG or G entry becomes K (a new paragraph definition)

    const std::vector<Tag_Stack_Entry>& Entries() const { return stack_; }
    const std::vector<Pending_Tag_Pair>& Pending() const { return queue_; }

    // Elements on the stack and in the queue together; further ones are not queued. Real documents nest a
    // handful; words that queue an element every time (\bullet, \qc within a paragraph) could otherwise pile
    // up without end and make every text run slower than the last.
    static constexpr std::size_t kMaxElements = 256;

private:
    std::string_view OuterFontOpenTagView() const;
    void DropDuplicateFont(std::string_view fontTag);
    bool Full() const { return stack_.size() + queue_.size() >= kMaxElements; }

    std::vector<Tag_Stack_Entry> stack_;
    std::vector<Pending_Tag_Pair> queue_;
};

}  // namespace kelvo::content
