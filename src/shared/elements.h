#pragma once
// Element kinds, element indices and the file names that belong to an element.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvo {

// PageElementKind: the kind strings as the program stores them in ElementKind.
namespace kind {
inline constexpr std::string_view RichTextBox = "richtextbox";
inline constexpr std::string_view Picture = "picture";
inline constexpr std::string_view Hotspot = "hotspot";
inline constexpr std::string_view Label = "label";
}  // namespace kind

enum class PageElementKind { None, RichTextBox, Picture, Hotspot, Label };

inline constexpr int TwipsPerPixel = 15;
inline constexpr int GridStepTwips = 120;
inline constexpr int16_t FirstElementIndex = 1;
inline constexpr int16_t MaxElementIndex = 9999;

// Example link values offered by the hotspot dialog and written for an empty hotspot link.
inline constexpr std::string_view ExampleWebAddress = "www.example.com";
inline constexpr std::string_view ExampleMailAddress = "name@example.com";

// The file types a picture or wallpaper may have, as every folder listing and the chooser's
// picture mode name them.
inline constexpr const char* PicturePattern = "*.jpg;*.gif;*.png;*.bmp";

// Picture autosize markers inside picture file names.
inline constexpr std::string_view AutosizeMarkerOn = "_a_";
inline constexpr std::string_view AutosizeMarkerOff = "_n_";

// One element on the canvas: its kind and its index within the kind.
struct PageElement {
    PageElementKind Kind = PageElementKind::None;
    int16_t Index = 0;
    bool valid() const { return Kind != PageElementKind::None && IsElementIndex(Index); }
    static bool IsElementIndex(int v) { return v >= FirstElementIndex && v <= MaxElementIndex; }
};

// Working-area names relative to App.Path, '/'-separated.
// Picture_File_Name: "pictures/" + index + marker + name (e.g. pictures/12_a_photo.jpg).
std::string PictureFileName(int index, std::string_view marker, std::string_view name);
std::string TextRtfFileName(int index);          // RTFs/<n>.rtf
std::string TextHtmFileName(int index);          // RTFs/<n>.htm
std::string TextBmpFileName(int index);          // RTFs/<n>.bmp
std::string HotspotLinkFileName(int index);      // hotspots/<n>.txt
std::string SnapshotFolderName(long long step);  // snapshots/<n>

// Parts of a picture file's leaf name "<index><marker><name>": the leading decimal index
// (0 when none), and the text from the first "_" on ("_a_photo.jpg"), "" when no "_".
int PictureIndexOfName(std::string_view leaf);
std::string PictureNameTail(std::string_view leaf);
// The picture's own name: the text after the second "_" ("2_a_sun set.jpg" -> "sun set.jpg");
// the whole leaf when it has fewer than two.
std::string PictureOwnName(std::string_view leaf);
// True when leaf is a picture of element `index` by its "<index>_" prefix (so 1 does not match
// "12_a_x.jpg").
bool PictureNameHasIndex(std::string_view leaf, int index);

// Twips to the pixels shown to the user and written into pages: integer division by 15.
int TwipsToPixels(long long twips);

}  // namespace kelvo
