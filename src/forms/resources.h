#pragma once
// The pictures shipped with the program: where they are and how to load one.

#include <optional>
#include <string>
#include <string_view>

#include "platform/pictures/picture.h"

namespace kelvo {

// The web help address (the caption of the hidden LabelHelpURL on the About picture).
inline constexpr std::string_view HelpWebAddress = "http://www.example.com/kelvo/help.htm";

// The folder of the shipped pictures: "resources" beside the program file when present,
// else the build tree's generated folder.
std::string ShippedResourceDir();
// A shipped picture by its name inside that folder ("icons/ImNew.gif"); nullopt when missing.
std::optional<platform::Picture> LoadShippedPicture(const std::string& name);

}  // namespace kelvo
