/*
 * Builds headless Chromium command lines and runs them through the shell. RunChromium collects one
 * run's standard output. ChromiumScreenshots writes one shell script that starts a screenshot run
 * for every file in the background, waits for all of them, then decodes each PNG with libpng into
 * a Shot. Each run has its own profile folder, so runs started together do not share one.
 */
#include "support/chromium.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/file_url.h"

namespace kelvo::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* Chromium = "/usr/bin/chromium";

// The virtual time budget lets the page's timers and loads advance up to 10000 ms of page time
// before the dump or screenshot is taken.
std::string Command(const fs::path& profile, const std::string& args) {
    return std::string(Chromium) +
           " --headless --no-sandbox --disable-gpu --disable-background-networking"
           " --disable-component-update --disable-sync --no-first-run --hide-scrollbars --user-data-dir='" +
           profile.string() + "' --virtual-time-budget=10000 " + args;
}

// Asks libpng's simplified API for 8-bit RGB whatever the file holds, then packs each three bytes
// into one value; bytes 0x12 0x34 0x56 give 0x123456. A missing or undecodable file leaves the
// Shot empty and 0 x 0.
Shot ReadPng(const fs::path& png) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return shot;
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE reads the format set just above, so the buffer is width * height * 3 bytes.
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return shot;
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        shot.pixels.push_back((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    return shot;
}

}  // namespace

bool HaveChromium() { return access(Chromium, X_OK) == 0; }

std::string RunChromium(const fs::path& profile, const std::string& args) {
    const std::string cmd = Command(profile, args) + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        // Reads to end of file in 4096-byte chunks; stderr goes to /dev/null, so out holds
        // standard output alone, and "" when popen fails.
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::vector<Shot> ChromiumScreenshots(const fs::path& scratch, const std::vector<fs::path>& files, int width,
                                      int height) {
    std::string script;
    std::vector<fs::path> pngs;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path dir = scratch / ("chromium-" + std::to_string(i));
        fs::create_directories(dir);
        pngs.push_back(dir / "shot.png");
        // Removing an earlier shot means a run that writes nothing gives an empty Shot, not an old
        // picture.
        fs::remove(pngs.back());
        // Each command ends in "&", so all runs go at once; the "wait" added below holds the
        // script until every one has ended.
        script +=
            Command(dir / "profile", "--window-size=" + std::to_string(width) + "," + std::to_string(height) +
                                         " --screenshot='" + pngs.back().string() + "' '" +
                                         test::FileUrl(files[i].string()) + "'") +
            " >/dev/null 2>&1 &\n";
    }
    script += "wait\n";
    std::vector<Shot> shots;
    // With no operands, wait returns 0, so a non-zero status means the shell could not run the
    // script at all; a single failed run shows as an empty Shot instead.
    if (std::system(script.c_str()) != 0) return shots;
    for (const fs::path& png : pngs) shots.push_back(ReadPng(png));
    return shots;
}

}  // namespace kelvo::test
