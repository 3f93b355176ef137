#include "tag_stacks.h"

#include <algorithm>

namespace kelvo::content {
namespace {

bool IsParagraphLevel(std::string_view closing) {
    return closing == kAlignClose || closing == kListItemClose;
}

}  // namespace

void TagStacks::Push_Pending(std::string_view closing, std::string_view opening) {
    if (closing.empty() || Full()) return;
    queue_.push_back({std::string(closing), std::string(opening)});
}

void TagStacks::Insert_Pending_First(std::string_view closing, std::string_view opening) {
    if (closing.empty() || Full()) return;
    queue_.insert(queue_.begin(), {std::string(closing), std::string(opening)});
}

bool TagStacks::Is_Pending_Close(std::string_view tag) const {
    return std::any_of(queue_.begin(), queue_.end(),
                       [&](const Pending_Tag_Pair& p) { return p.Closing == tag; });
}

void TagStacks::Remove_Pending(std::string_view tag) {
    auto it = std::find_if(queue_.begin(), queue_.end(),
                           [&](const Pending_Tag_Pair& p) { return p.Closing == tag; });
    if (it != queue_.end()) queue_.erase(it);
}

int TagStacks::Set_Pending_Open(std::string_view tag, std::string_view opening) {
    int changed = 0;
    for (auto& p : queue_)
        if (p.Closing == tag) {
            p.Opening = std::string(opening);
            ++changed;
        }
    return changed;
}

void TagStacks::Drop_Pending_Before(std::string_view tag) {
    if (tag.empty() || !Is_Pending_Close(tag)) {
        queue_.clear();
        return;
    }
    auto it = std::find_if(queue_.begin(), queue_.end(),
                           [&](const Pending_Tag_Pair& p) { return p.Closing == tag; });
    queue_.erase(queue_.begin(), it);
}

void TagStacks::Reset_Tag_Stacks() {
    stack_.clear();
    queue_.clear();
}

bool TagStacks::Is_Tag_Open(std::string_view tag, bool openedOnly) const {
    for (const auto& e : stack_)
        if (e.Closing == tag && (!openedOnly || e.State == TagState::G || e.State == TagState::A))
            return true;
    return false;
}

void TagStacks::Close_Open_Tags(std::string_view tag, TagState keepState) {
    for (auto& e : stack_)
        if ((tag == "*" || e.Closing == tag) && e.State != keepState) e.State = TagState::K;
}

void TagStacks::Mark_Tag_Active(std::string_view tag) {
    for (auto& e : stack_)
        if (e.Closing == tag) e.State = TagState::A;
}

std::string_view TagStacks::OuterFontOpenTagView() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->Closing == kFontClose) return it->Opening;
    return {};
}

void TagStacks::Requeue_Tags_Inside(std::string_view tag) {
    // The test is on tag, not on the entry: a caller that has just queued tag gets nothing requeued.
    const bool tagPending = Is_Pending_Close(tag);
    for (const auto& e : stack_) {
        if (e.Closing == tag) break;
        if (e.State == TagState::K || tagPending) continue;
        Insert_Pending_First(e.Closing, e.Opening);
    }
}

void TagStacks::Flush_Pending_Tags() {
    if (queue_.empty()) return;
    // A pending list item bubbles to the front, so that it becomes the outermost new element.
    for (std::size_t i = queue_.size() - 1; i >= 1; --i)
        if (queue_[i].Closing == kListItemClose) {
            queue_[i] = queue_[i - 1];
            queue_[i - 1] = {std::string(kListItemClose), std::string(kListItemOpen)};
        }
    // The front of the queue becomes the outermost of the new entries, the back the innermost.
    stack_.insert(stack_.begin(), queue_.size(), Tag_Stack_Entry{});
    std::size_t i = 0;
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it, ++i) {
        stack_[i].State = IsParagraphLevel(it->Closing) ? TagState::PG : TagState::P;
        stack_[i].Closing = std::move(it->Closing);
        stack_[i].Opening = std::move(it->Opening);
    }
    queue_.clear();
}

std::string TagStacks::Open_Pending_Tags() {
    std::string out;
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (it->State == TagState::P)
            it->State = TagState::A;
        else if (it->State == TagState::PG)
            it->State = TagState::G;
        else
            continue;
        out += it->Opening;
    }
    return out;
}

std::string TagStacks::Open_Pending_Tags_Until(std::string_view tag) {
    std::size_t limit = 0;
    while (limit < stack_.size() && stack_[limit].Closing != tag) ++limit;
    std::string out;
    for (std::size_t i = limit; i-- > 0;) {
        auto& e = stack_[i];
        if (e.State == TagState::P)
            e.State = TagState::A;
        else if (e.State == TagState::PG)
            e.State = TagState::G;
        else
            continue;
        out += e.Opening;
    }
    return out;
}

std::string TagStacks::Close_Tags_Before_Text(std::string_view fontTag, std::string_view lineBreak) {
    bool fontKept = false;
    if (OuterFontOpenTagView() != fontTag) {
        Close_Open_Tags(kFontClose, TagState::None);
        if (!fontTag.empty() && Set_Pending_Open(kFontClose, fontTag) == 0) Push_Pending(kFontClose, fontTag);
    } else if (!Is_Pending_Close(kListItemClose)) {
        // An identical font element stays open instead of being closed and opened again.
        Mark_Tag_Active(kFontClose);
        fontKept = true;
    }
    std::string out;
    std::size_t k = stack_.size();
    while (k > 0 && stack_[k - 1].State != TagState::K) --k;
    if (k > 0) {
        for (std::size_t i = 0; i < k; ++i) {
            out += stack_[i].Closing;
            if (stack_[i].Closing == kListItemClose) out += lineBreak;
        }
        // Elements inside the outermost closed one were closed only because of it: they are opened again.
        for (std::size_t i = k; i-- > 0;) {
            auto& e = stack_[i];
            if (e.State == TagState::K) continue;
            if (!Is_Pending_Close(e.Closing)) Push_Pending(e.Closing, e.Opening);
            e.State = TagState::K;
        }
    }
    if (fontKept) DropDuplicateFont(fontTag);
    return out;
}

// A colour word that repeats the colour in force queues the same font element again, and keeping the open
// one alive would nest a copy inside it at every repetition (one more level per paragraph that restates its
// colour). While the innermost font element still open has that very tag, a queued copy of it is dropped.
void TagStacks::DropDuplicateFont(std::string_view fontTag) {
    for (const auto& e : stack_) {
        if (e.Closing != kFontClose || e.State == TagState::K) continue;
        if (e.Opening == fontTag)
            std::erase_if(queue_, [&](const Pending_Tag_Pair& p) {
                return p.Closing == kFontClose && p.Opening == fontTag;
            });
        return;
    }
}

void TagStacks::Compact_Tag_Stacks() {
    std::erase_if(
        stack_, [](const Tag_Stack_Entry& e) { return e.State == TagState::K || e.State == TagState::None; });
}

std::string TagStacks::All_Close_Tags() const {
    std::string out;
    for (const auto& e : stack_) out += e.Closing;
    return out;
}

void TagStacks::Close_Paragraph_Level_Tags() {
    for (auto& e : stack_)
        if (e.State == TagState::PG || e.State == TagState::G) e.State = TagState::K;
}

}  // namespace kelvo::content
