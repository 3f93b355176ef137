/*
 * Extends the editor fixture with a photos folder of generated pictures, the chooser opened by a
 * double-click on a picture, and the clicks that pick a file in it. picture writes a patterned
 * image in the format its extension names, and claimingPicture rewrites such a file's header to
 * state other dimensions. SavedPageFixture saves the page into a folder beside the working area
 * and clears the forms, the state and the working area before loading it back. Each SetUp calls
 * its base first and each TearDown calls it last.
 */
#include "chooser_fixture.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/saved_page.h"
#include "platform/pictures/picture_writers.h"
#include "shared/file_ops.h"
#include "shared/state.h"
#include "snapshots/snapshots.h"

namespace kelvo::test {

namespace fs = std::filesystem;

void ChooserFixture::SetUp() {
    EditorFixture::SetUp();
    // The recovery archive is not what these tests look at.
    snapshots::SetRecoveryWriter([](const std::string& target) { return WriteWholeFile(target, "no export"); });
    fs::create_directories(photos());
    S().PictureAutosizeMarker = "_a_";
    form().PictureAutosize.setChecked(true);
}

void ChooserFixture::TearDown() {
    snapshots::SetRecoveryWriter({});
    EditorFixture::TearDown();
}

void ChooserFixture::picture(const std::string& name, int w, int h, const QImage& given) const {
    QImage img = given;
    if (img.isNull()) {
        img = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Pixel (40, 60) gets red 280 % 256 = 24, green 300 % 256 = 44 and blue 120.
            for (int x = 0; x < w; ++x) row[x] = qRgb(x * 7 % 256, y * 5 % 256, 120);
        }
    }
    const std::string target = photo(name);
    const std::string ext = name.substr(name.size() - 3);
    const platform::Picture pic = platform::Picture::FromImage(img);
    bool ok = false;
    // BMP and JPG match in either case, while gif and png match only in lower case; any other
    // ending leaves ok false and fails the assertion.
    if (ext == "bmp" || ext == "BMP") ok = platform::SavePicture(pic, target);
    if (ext == "jpg" || ext == "JPG")
        ok = platform::WriteJpeg(pic, target, 90, false) == platform::WriteResult::Ok;
    if (ext == "gif") ok = platform::WriteGif(pic, target) == platform::WriteResult::Ok;
    if (ext == "png") ok = img.save(QString::fromStdString(target), "PNG");
    ASSERT_TRUE(ok) << name;
}

void ChooserFixture::claimingPicture(const std::string& name, int w, int h) const {
    // A real 16 by 16 file is written first; only its header's size fields are overwritten, so the
    // pixel data stays 16 by 16.
    picture(name, 16, 16);
    std::string bytes = photoBytes(name);
    auto put = [&bytes](std::size_t at, uint32_t v, int n, bool bigEndian) {
        // Writes the low n bytes of v from `at`, most significant first when bigEndian: 400 in 2
        // big-endian bytes becomes 0x01, 0x90.
        for (int k = 0; k < n; ++k) bytes[at + std::size_t(k)] = char(v >> (8 * (bigEndian ? n - 1 - k : k)));
    };
    const std::string ext = name.substr(name.size() - 3);
    if (ext == "jpg") {
        const std::size_t frame = bytes.find("\xFF\xC0");
        ASSERT_NE(frame, std::string::npos);
        // After the marker, the 2-byte length and the precision byte, a JPEG frame header holds
        // the height at offset 5 and the width at 7, big-endian.
        put(frame + 5, uint32_t(h), 2, true);
        put(frame + 7, uint32_t(w), 2, true);
    } else if (ext == "gif") {
        put(6, uint32_t(w), 2, false);
        put(8, uint32_t(h), 2, false);
    } else {
        // Any other ending is treated as BMP, whose info header holds the width at byte 18 and the
        // height at byte 22, as 4 little-endian bytes each.
        put(18, uint32_t(w), 4, false);
        put(22, uint32_t(h), 4, false);
    }
    std::ofstream(photo(name), std::ios::binary | std::ios::trunc) << bytes;
}

void ChooserFixture::addPicture(int index, float w, float h) {
    form().Pic.Load(index);
    form().Pic(index).Move(0, 0, w, h);
    form().Pic(index).setVisible(true);
    // PicCount only grows, so adding a lower index later leaves it at the highest.
    S().PicCount = std::max<int16_t>(S().PicCount, int16_t(index));
}

Form3& ChooserFixture::openForPicture(int index) {
    writeFile("DirInUse_pictures.txt", photos() + "\r\n");
    form().Pic_DblClick(index);
    return Forms().Form3();
}

Form3& ChooserFixture::openForWallpaper() {
    Form3& c = Forms().Form3();
    c.setCaption(" Choose Wallpaper Motif");
    c.Dir1.setPath(photos());
    c.File1.setPattern("*.jpg;*.gif;*.png;*.bmp");
    c.Show();
    return c;
}

void ChooserFixture::choose(const std::string& name) {
    Form3& c = Forms().Form3();
    c.File1.Refresh();
    c.File1.setFileName(name);
    ASSERT_EQ(c.File1.FileName(), name);
    c.File1_MouseDown(1, 0, 0, 0);
    // The press may leave the chooser unloaded, and then there is no button to release; Form3 is
    // reached again rather than through c.
    if (!Forms().Form3.Loaded()) return;
    Forms().Form3().Command1_MouseUp(1, 0, 0, 0);
}

std::vector<std::string> ChooserFixture::entries(const std::string& folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets ec and gives an empty list instead of throwing.
    for (const auto& e : fs::directory_iterator(path(folder), ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ChooserFixture::photoBytes(const std::string& name) const {
    std::ifstream in(photo(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int32_t ChooserFixture::steps() const { return S().UndoMax; }

void SavedPageFixture::SetUp() {
    ChooserFixture::SetUp();
    outDir = workDir() + "_out";
    fs::create_directories(outDir);
}

void SavedPageFixture::TearDown() {
    fs::remove_all(outDir);
    ChooserFixture::TearDown();
}

void SavedPageFixture::savePage() {
    S().PageFolder = outDir;
    S().SavePageName = "page.htm";
    S().SavePagePath = outDir + "/page.htm";
    S().PicturesFolderName = "pics";
    S().UseUploadFolder = 0;
    ASSERT_TRUE(output::Write_Upload_Page());
}

void SavedPageFixture::freshEditor(const std::vector<std::string>& keep) {
    ReleaseAllForms();
    pump();
    for (const auto& e : fs::directory_iterator(workDir())) {
        const std::string name = e.path().filename().string();
        if (name != "photos" && std::find(keep.begin(), keep.end(), name) == keep.end())
            fs::remove_all(e.path());
    }
    // The marker that SetUp set is set again after the reset, before form() builds the new editor.
    S().reset();
    S().PictureAutosizeMarker = "_a_";
    form();
}

void SavedPageFixture::loadSaved(const std::string& file) {
    freshEditor();
    activate();
    loadPage(outDir + "/" + file, outDir);
}

long PeakMemoryKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux, ru_maxrss is already counted in kilobytes.
    return usage.ru_maxrss;
}

}  // namespace kelvo::test
