#pragma once
// Headless Chromium, the system's browser, for tests that hold the program's pages against what
// a browser makes of them. Tests skip when it is not installed (HaveChromium).

#include <filesystem>
#include <string>
#include <vector>

namespace kelvo::test {

bool HaveChromium();

// Runs it headless, with its own profile folder and a budget of virtual time for the page to
// settle, and returns what it wrote to its standard output (--dump-dom and the like).
std::string RunChromium(const std::filesystem::path& profile, const std::string& args);

// What a browser window shows of a file, as 0xRRGGBB pixels; empty when it could not be taken.
struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned> pixels;
    unsigned At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Screenshots of the files in a window of width x height pixels (scroll bars hidden), taken
// side by side, each with a profile of its own under `scratch`.
std::vector<Shot> ChromiumScreenshots(const std::filesystem::path& scratch,
                                      const std::vector<std::filesystem::path>& files, int width, int height);

}  // namespace kelvo::test
