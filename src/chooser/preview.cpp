// The preview of a clicked file: the file becomes the chosen file; pictures show through the
// platform, PNGs through the program's decoder blended over the key colour.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "chooser/chooser.h"
#include "chooser/chooser_internal.h"
#include "codecs/decode_error.h"
#include "codecs/load_png.h"
#include "codecs/picture_box_surface.h"
#include "forms/forms.h"
#include "platform/core/interaction.h"
#include "shared/picture_header.h"
#include "shared/state.h"

namespace kelvo::chooser {

namespace {

constexpr const char* PngRefusal = "Sorry, but this PNG file cannot be loaded. It might be too big.";
constexpr const char* PictureTooBig = "Sorry, but this picture file cannot be loaded. It might be too big.";

// Why a file gave no picture, as far as it can be told: the file itself first (gone, not to be
// read by the user), then what it holds.
std::string Picture_Refusal(const std::string& path) {
    const std::string refusal = "Sorry, but this picture file cannot be loaded: ";
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return refusal + "it is not there (any more).";
        if (error == EACCES || error == EPERM) return refusal + "you are not allowed to read it.";
        return refusal + "it cannot be read (" + std::strerror(error) + ").";
    }
    ::close(file);
    if (std::error_code ec; std::filesystem::is_directory(path, ec)) return refusal + "it is a folder.";
    if (PictureFileTooBig(path)) return PictureTooBig;
    if (BmpFileCutShort(path)) return refusal + "the file ends before the picture its header declares.";
    return refusal + "what it holds is no picture the editor can read.";
}

struct PixelSize {
    int32_t width = 0, height = 0;
};

// The picture's size from the PNG header (signature, then IHDR); nullopt when the file does not
// start as a PNG does.
std::optional<PixelSize> Png_Header_Size(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), std::streamsize(h.size()))) return std::nullopt;
    static constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (size_t i = 0; i < signature.size(); ++i)
        if (h[i] != signature[i]) return std::nullopt;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return std::nullopt;
    auto be32 = [&](size_t at) {
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | h[at + 3];
    };
    const uint32_t w = be32(16), ht = be32(20);
    if (w == 0 || ht == 0 || w > 0x7FFFFFFF || ht > 0x7FFFFFFF) return std::nullopt;
    return PixelSize{int32_t(w), int32_t(ht)};
}

int Frame_Px(const platform::PictureBox& box) { return box.BorderStyle() == 1 ? 2 : 0; }

// The PNG's refusal for a PNG that cannot be shown; a file that does not start as a PNG (a GIF named
// .png) is told only that it cannot be loaded.
void Refuse_Png(Form3& f, const std::string& path) {
    State& s = S();
    platform::Screen::setMousePointer(platform::vbDefault);
    platform::MsgBox(Png_Header_Size(path) ? PngRefusal : Picture_Refusal(path), platform::vbOKOnly);
    s.ChosenFilePath.clear();
    s.PngSourcePath.clear();
    f.PicturePreview.setPicture(platform::Picture());
    f.PicturePreviewCutout.setPicture(platform::Picture());
    f.Image1.setPicture(platform::Picture());
}

// The decoder draws the file over PicturePreview's own image at its top-left corner. A decoder of
// its own for each preview: the error number of a failed open stays until the next failure, so
// the program's shared one cannot tell whether this file failed; the refusal covers every cause.
bool Draw_Png(platform::PictureBox& box, const std::string& path, PixelSize size) {
    codecs::PictureBoxSurface surface(box);
    codecs::LoadPNG png;
    png.PicBox(&surface);
    png.SetToBkgrnd(1, 0, 0);
    png.BackgroundPicture(&surface);
    png.SetAlpha(true);
    png.SetTrans(true);
    try {
        png.OpenPNG(path);
    } catch (const codecs::DecodeError&) {
        return false;
    }
    return png.ErrorNumber() == 0 && png.Width() == size.width && png.Height() == size.height;
}

// The picture the preview loaded, kept for Select Pic of the same file unchanged.
struct ChosenPicture {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type stamp{};
    platform::Picture picture;
};
std::optional<ChosenPicture>& Chosen() {
    static std::optional<ChosenPicture> chosen;
    return chosen;
}

bool Stamp_Of(const std::string& path, std::uintmax_t& size, std::filesystem::file_time_type& stamp) {
    std::error_code ec, ec2;
    size = std::filesystem::file_size(path, ec);
    stamp = std::filesystem::last_write_time(path, ec2);
    return !ec && !ec2;
}

// Save BMPs As turns a BMP into a PNG: "BMP" is not checked and "PNG" is the converter's first choice.
bool Converts_To_Png() {
    const Form1& main = Forms().Form1();
    return !main.BMP.Checked() && !main.JPG.Checked() && !main.GIF.Checked() && main.PNG.Checked();
}

}  // namespace

bool Larger_Than_Canvas(int64_t widthPx, int64_t heightPx) {
    const Form1& main = Forms().Form1();
    return float(widthPx) * platform::TwipsPerPixel > main.PictureGrid.Width() ||
           float(heightPx) * platform::TwipsPerPixel > main.PictureGrid.Height();
}

bool Picture_Size_Refused(int widthPx, int heightPx) {
    return ExceedsPictureMemory(widthPx, heightPx) ||
           (Converts_To_Png() && Larger_Than_Canvas(widthPx, heightPx));
}

void Tell_Picture_Not_Loaded(const std::string& path) {
    platform::MsgBox(Picture_Refusal(path), platform::vbOKOnly);
}

void Tell_Picture_Too_Big() { platform::MsgBox(PictureTooBig, platform::vbOKOnly); }

std::optional<platform::Picture> Load_Chosen_Picture(const std::string& path, bool keep) {
    auto& chosen = Chosen();
    std::uintmax_t size = 0;
    std::filesystem::file_time_type stamp{};
    const bool stamped = Stamp_Of(path, size, stamp);
    std::optional<platform::Picture> pic;
    if (chosen && stamped && chosen->path == path && chosen->size == size && chosen->stamp == stamp)
        pic = chosen->picture;
    else
        // The chooser's next load is made while the picture decodes.
        pic = platform::LoadPicture(path, [] { Forms().Form3.PrepareSpare(); });
    chosen.reset();
    if (keep && pic && stamped) chosen = ChosenPicture{path, size, stamp, *pic};
    return pic;
}

void Forget_Chosen_Picture() { Chosen().reset(); }

namespace {

// The size a road takes a PNG up to, told from its header.
using PngSizeRefused = bool (*)(int64_t widthPx, int64_t heightPx);

// The picture's size comes from its header and the decoder, so nothing is clipped or cut short;
// a picture of a size `refused` names is refused before it is decoded.
bool Draw_Png_At_Own_Size(Form3& f, const std::string& path, PngSizeRefused refused) {
    platform::PictureBox& box = f.PicturePreview;
    box.setPicture(platform::Picture());
    f.PicturePreviewCutout.setPicture(platform::Picture());
    box.setBackColor(platform::Color(PreviewKeyColour));
    box.setPicture(platform::Picture());

    const auto size = Png_Header_Size(path);
    if (!size || refused(size->width, size->height)) return false;
    const float widthTwips = float(size->width * platform::TwipsPerPixel);
    const float heightTwips = float(size->height * platform::TwipsPerPixel);
    const float frame = float(2 * Frame_Px(box) * platform::TwipsPerPixel);
    box.setWidth(widthTwips + frame);
    box.setHeight(heightTwips + frame);
    if (!Draw_Png(box, path, *size)) return false;
    box.setPicture(box.Image());
    box.setBackColor(platform::vbWindowBackground);
    f.PicturePreviewCutout.setWidth(widthTwips);
    f.PicturePreviewCutout.setHeight(heightTwips);
    f.PicturePreviewCutout.setPicture(box.picture());
    return true;
}

}  // namespace

bool Draw_Preview(Form3& f, const std::string& path) {
    return Draw_Png_At_Own_Size(f, path, Larger_Than_Canvas);
}

bool Draw_Page_Png(Form3& f, const std::string& path) {
    return Draw_Png_At_Own_Size(f, path, ExceedsPictureMemory);
}

bool Preview_Png(Form3& f) {
    const std::string path = S().ChosenFilePath;
    if (!Draw_Preview(f, path)) {
        Refuse_Png(f, path);
        return false;
    }
    f.Image1.setPicture(f.PicturePreviewCutout.picture());
    platform::Screen::setMousePointer(platform::vbDefault);
    return true;
}

}  // namespace kelvo::chooser

namespace kelvo {

namespace ch = kelvo::chooser;

void Form3::File1_MouseDown(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {
    State& s = S();
    if (Caption() == ch::SaveCaption) {
        TextSaveWebpageName.setText(File1.FileName());
        return;
    }
    platform::Screen::setMousePointer(platform::vbHourglass);
    if (s.PageLoadPending == 0) s.ChosenFilePath = ch::SelectedFilePath(*this);
    s.PngSourcePath = s.ChosenFilePath;
    if (ch::LastFourLower(s.ChosenFilePath) != ".png") {
        // A file that is no picture shows nothing (not the picture clicked before); Select Pic
        // decides, and says why.
        const auto pic = ch::Load_Chosen_Picture(s.ChosenFilePath, true);
        Image1.setPicture(pic ? *pic : platform::Picture());
        platform::Screen::setMousePointer(platform::vbDefault);
        return;
    }
    ch::Preview_Png(*this);
}

void Form3::Command3_MouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {
    const std::string& caption = Command3.Caption();
    const bool stretch = caption == "Preview Stretch or Shrink";
    if (!stretch && caption != "No Preview Stretch or Shrink") return;
    if (!stretch) Image1.setStretch(false);
    Image1.setWidth(4785);
    Image1.setHeight(2895);
    if (stretch) Image1.setStretch(true);
    Image1.setPicture(platform::Picture());
    if (ch::LastFourLower(File1.FileName()) == ".png") {
        Image1.setPicture(PicturePreviewCutout.picture());
    } else if (auto pic = platform::LoadPicture(ch::SelectedFilePath(*this))) {
        Image1.setPicture(*pic);
    }
    Image1.Refresh();
    Command3.setCaption(stretch ? "No Preview Stretch or Shrink" : "Preview Stretch or Shrink");
}

}  // namespace kelvo
