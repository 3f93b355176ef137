#pragma once
// Element faces: the tint states of text faces, the hover state of hotspots, picture
// backgrounds. The procedures are declared in procedures.h.
//
// The rich-text editors of text elements (RTBReal) belong to content editing, which fills in
// TextEditors() when it is installed; the canvas reaches them only through it (tests put their
// own in). Left empty, no editor exists, so no text face is tinted, cleared or committed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/pictures/picture.h"

namespace kelvo::canvas {

inline constexpr std::int32_t TintedTextFace = 0xC7FFC7;             // the element holds text
inline constexpr std::int32_t UntintedTextFace = 0xFFFFFF;           // empty, or under the mouse
inline constexpr std::uint32_t PlainPictureBackground = 0x8000000F;  // button face

struct TextEditorAccess {
    // The editor's text (CR LF between paragraphs); nullopt when text element Index has none.
    std::function<std::optional<std::string>(int Index)> Text;
    // Replaces the editor's text (its change saves the element's RTF).
    std::function<void(int Index, const std::string& text)> SetText;
    // Whether text element Index has an editor and it is shown (the element is being edited).
    std::function<bool(int Index)> Visible;
    // Moves the editor with its face.
    std::function<void(int Index, float Left, float Top)> Move;
    // Commits the open edit of text element Index, as a double-click on its editor does.
    std::function<void(int Index)> Commit;
};
TextEditorAccess& TextEditors();

// The hotspot hatch cut to Width x Height twips, but no larger than the canvas (a face is never
// drawn larger than the canvas can show), in PictureCrosshatchCutout: its top-left part,
// unscaled. Returns the cut-out's image.
platform::Picture Hotspot_Hatch(float Width, float Height);

}  // namespace kelvo::canvas
