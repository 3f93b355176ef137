#pragma once
// App.Path (the working area), App.EXEName, App.Title, and preparing the working area.

#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

inline constexpr std::string_view AppEXEName = "_zentrow_corvantis";
inline constexpr std::string_view AppTitle = "Kelvo";

// The pictures shipped with the program that live in the working area.
inline constexpr std::string_view ShippedPictures[] = {"green.bmp", "transparent.gif", "crosshatch16.gif"};

// The working area's folder, without a trailing '/'. Chosen on first use from the
// environment ($KELVO_HOME, else $XDG_DATA_HOME/kelvo, else $HOME/.local/share/kelvo)
// unless SetAppPath gave one. A relative setting is taken from the current folder.
const std::string& AppPath();
// Fixes App.Path (tests, or a caller that already decided). A trailing '/' is dropped.
void SetAppPath(std::string path);
// Forgets an explicit or cached App.Path; the next AppPath() looks at the environment again.
void ResetAppPath();
// The rule above applied to given environment values (nullptr = unset or empty).
std::string ResolveAppPath(const char* kelvoHome, const char* xdgDataHome, const char* home);

// Result of preparing the working area; never throws.
struct WorkingAreaReport {
    bool ok = true;                     // folder exists and every shipped picture is present
    std::vector<std::string> problems;  // what failed, in words
};
// Creates App.Path (with parents) when missing and gives it each shipped picture of
// resourcesDir as it ships: copied when missing there or when its bytes differ (a copy a full
// disk cut short, a file changed by hand), through a scratch name renamed into place once whole,
// so that a failed copy leaves no cut picture behind. A picture whose shipped file is missing is
// kept as the area holds it. Other files are left alone, but for the scratch files a killed run
// left (see RemoveDeadScratchFiles).
WorkingAreaReport PrepareWorkingArea(const std::string& resourcesDir);

// App.Path joined with one or more names by '/': AppPath("RTFs", "3.rtf").
// A '\\' in a name stays part of that name; a format's fixed path text ("download\\x.jpg")
// goes through ToFsPath first.
template <typename... Names>
std::string AppPath(std::string_view first, Names... rest);

}  // namespace kelvo

#include "shared/paths.h"

namespace kelvo {
template <typename... Names>
std::string AppPath(std::string_view first, Names... rest) {
    return JoinPath(AppPath(), first, rest...);
}
}  // namespace kelvo
