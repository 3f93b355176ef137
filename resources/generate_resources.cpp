// Makes the files shipped with the editor: green.bmp (the text tint), transparent.gif
// (the hotspot image of pages), crosshatch16.gif (the hotspot face pattern), the menu
// pictures drawn in icons.txt, the About picture, and help/kelvo_help.html, the user guide
// (an HTML page, copied from kelvo_help.htm beside icons.txt).
// Run at build time: generate_resources <icons.txt> <out dir>.

#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The canvas is 15360 x 37500 twips, 1024 x 2500 pixels: the tint and the hatch cover it whole.
constexpr int kCanvasW = 1024;
constexpr int kCanvasH = 2500;

void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

bool writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

// 24-bit bottom-up BMP of one uniform colour.
bool writeUniformBmp(const fs::path& p, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const int rowBytes = (w * 3 + 3) & ~3;
    std::string s;
    s += "BM";
    put32(s, uint32_t(54 + rowBytes * h));
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, uint32_t(w));
    put32(s, uint32_t(h));
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);
    put32(s, uint32_t(rowBytes * h));
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    std::string row(size_t(rowBytes), '\0');
    for (int x = 0; x < w; ++x) {
        row[size_t(3 * x)] = char(b);
        row[size_t(3 * x + 1)] = char(g);
        row[size_t(3 * x + 2)] = char(r);
    }
    s.reserve(s.size() + size_t(rowBytes) * size_t(h));
    for (int y = 0; y < h; ++y) s += row;
    return writeFile(p, s);
}

// A paletted GIF from an index map; transparentIndex < 0 means none.
bool writeGif(const fs::path& p, int w, int h, const std::vector<GifColorType>& palette,
              const std::vector<GifByteType>& pixels, int transparentIndex) {
    int err = 0;
    GifFileType* gif = EGifOpenFileName(p.c_str(), false, &err);
    if (!gif) return false;
    EGifSetGifVersion(gif, true);
    int bits = 1;
    while ((1 << bits) < int(palette.size())) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    for (size_t i = 0; i < size_t(1 << bits); ++i)
        map->Colors[i] = i < palette.size() ? palette[i] : GifColorType{0, 0, 0};
    bool ok = EGifPutScreenDesc(gif, w, h, bits, 0, map) != GIF_ERROR;
    if (ok && transparentIndex >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparentIndex;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
    }
    if (ok) ok = EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) != GIF_ERROR;
    for (int y = 0; ok && y < h; ++y)
        ok = EGifPutLine(gif, const_cast<GifByteType*>(&pixels[size_t(y) * size_t(w)]), w) != GIF_ERROR;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &err) == GIF_ERROR) ok = false;
    // giflib creates the file private; shipped pictures are ordinary files.
    std::error_code ec;
    fs::permissions(
        p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
        ec);
    return ok;
}

struct Rgb {
    uint8_t r, g, b;
};

const std::map<char, Rgb> kPalette = {
    {'k', {0, 0, 0}},      {'g', {128, 128, 128}}, {'l', {192, 192, 192}}, {'w', {255, 255, 255}},
    {'r', {204, 0, 0}},    {'b', {32, 96, 208}},   {'y', {240, 200, 40}},  {'n', {0, 150, 0}},
    {'o', {160, 100, 40}}, {'c', {0, 180, 200}},   {'p', {130, 40, 160}},  {'d', {20, 40, 120}},
};

// icons.txt: a name line, then 14 rows of 14 palette characters; '#' lines are comments.
bool writeIcons(const fs::path& art, const fs::path& outDir) {
    std::ifstream in(art);
    if (!in) {
        std::cerr << "cannot read " << art << "\n";
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        lines.push_back(line);
    }
    if (lines.size() % 15 != 0) {
        std::cerr << "icons.txt: every picture needs a name and 14 rows\n";
        return false;
    }
    fs::create_directories(outDir);
    for (size_t i = 0; i < lines.size(); i += 15) {
        const std::string& name = lines[i];
        // Index 0 is the clear colour; the palette's colours follow in a fixed order.
        std::vector<GifColorType> palette{{255, 255, 255}};
        std::map<char, GifByteType> indexOf;
        for (const auto& [ch, rgb] : kPalette) {
            indexOf[ch] = GifByteType(palette.size());
            palette.push_back({rgb.r, rgb.g, rgb.b});
        }
        std::vector<GifByteType> pixels(14 * 14, 0);
        for (int y = 0; y < 14; ++y) {
            const std::string& row = lines[i + 1 + size_t(y)];
            if (row.size() != 14) {
                std::cerr << name << ": row " << y << " is not 14 wide\n";
                return false;
            }
            for (int x = 0; x < 14; ++x) {
                if (row[size_t(x)] == '.') continue;
                auto it = indexOf.find(row[size_t(x)]);
                if (it == indexOf.end()) {
                    std::cerr << name << ": unknown colour '" << row[size_t(x)] << "'\n";
                    return false;
                }
                pixels[size_t(y * 14 + x)] = it->second;
            }
        }
        if (!writeGif(outDir / (name + ".gif"), 14, 14, palette, pixels, 0)) return false;
    }
    return true;
}

// A 5 x 7 pixel font for the About picture: '#' is ink; lower-case letters hang two rows below.
const std::map<char, std::vector<std::string>> kFont = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'p', {".....", ".....", "####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'t', {".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."}},
    {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

// Width in pixels of text drawn at the scale: 6 font columns a character, less the last gap.
int textWidth(const std::string& text, int scale) { return (int(text.size()) * 6 - 1) * scale; }

// Draws text with its top-left at (x, y), each font pixel a scale x scale block of ink over a
// shadow one block lower right, so it reads on every part of the wash.
bool drawText(std::vector<GifByteType>& px, int w, int h, int x, int y, const std::string& text, int scale,
              GifByteType ink, GifByteType shadow) {
    const int offset = scale > 2 ? scale / 2 : 1;
    for (int pass = 0; pass < 2; ++pass) {
        const int dx = pass == 0 ? offset : 0;
        const GifByteType colour = pass == 0 ? shadow : ink;
        for (size_t c = 0; c < text.size(); ++c) {
            const auto glyph = kFont.find(text[c]);
            if (glyph == kFont.end()) {
                std::cerr << "about picture: no glyph for '" << text[c] << "'\n";
                return false;
            }
            for (size_t row = 0; row < glyph->second.size(); ++row)
                for (int col = 0; col < 5; ++col) {
                    if (glyph->second[row][size_t(col)] != '#') continue;
                    for (int by = 0; by < scale; ++by)
                        for (int bx = 0; bx < scale; ++bx) {
                            const int px_ = x + (int(c) * 6 + col) * scale + bx + dx;
                            const int py = y + int(row) * scale + by + dx;
                            if (px_ >= 0 && py >= 0 && px_ < w && py < h)
                                px[size_t(py) * size_t(w) + size_t(px_)] = colour;
                        }
                }
        }
    }
    return true;
}

// The user guide, an HTML page under the name Help opens.
bool copyHelp(const fs::path& source, const fs::path& outDir) {
    std::error_code ec;
    fs::create_directories(outDir / "help", ec);
    fs::copy_file(source, outDir / "help" / "kelvo_help.html", fs::copy_options::overwrite_existing, ec);
    if (ec) std::cerr << "cannot copy " << source << ": " << ec.message() << "\n";
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: generate_resources <icons.txt> <out dir>\n";
        return 2;
    }
    const fs::path out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);

    // Uniform RGB 198,255,198: a white background blended with it gives exactly the mask
    // colour &HC7FFC7 of the text faces.
    bool ok = writeUniformBmp(out / "green.bmp", kCanvasW, kCanvasH, 198, 255, 198);

    ok = ok && writeGif(out / "transparent.gif", 1, 1, {{255, 255, 255}, {0, 0, 0}}, {0}, 0);

    // Diagonal lines both ways every 16 pixels, grey-blue on white.
    std::vector<GifByteType> hatch(size_t(kCanvasW) * kCanvasH, 0);
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x)
            if ((x + y) % 16 == 0 || ((x - y) % 16 + 16) % 16 == 0)
                hatch[size_t(y) * kCanvasW + size_t(x)] = 1;
    ok = ok &&
         writeGif(out / "crosshatch16.gif", kCanvasW, kCanvasH, {{255, 255, 255}, {96, 112, 160}}, hatch, -1);

    // The About picture: a blue-to-green wash with a frame, the program's name, what it is and its
    // version. The window's version label lies over (136, 136) to (185, 153): the text stays above it.
    {
        const int w = 320, h = 200;
        const GifByteType frame = 64, white = 65;
        std::vector<GifColorType> palette;
        for (int i = 0; i < 64; ++i)
            palette.push_back({GifByteType(40 + i), GifByteType(90 + 2 * i), GifByteType(200 - 2 * i)});
        palette.push_back({20, 40, 120});
        palette.push_back({255, 255, 255});
        std::vector<GifByteType> px(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[size_t(y) * w + size_t(x)] = (x < 3 || y < 3 || x >= w - 3 || y >= h - 3)
                                                    ? frame
                                                    : GifByteType((x + y) * 63 / (w + h));
        const struct {
            const char* text;
            int scale, y;
        } lines[] = {{"Kelvo", 7, 24}, {"Web page editor", 2, 90}, {"Version 1.302", 2, 114}};
        for (const auto& l : lines)
            ok = ok &&
                 drawText(px, w, h, (w - textWidth(l.text, l.scale)) / 2, l.y, l.text, l.scale, white, frame);
        ok = ok && writeGif(out / "about.gif", w, h, palette, px, -1);
    }

    ok = ok && copyHelp(fs::path(argv[1]).parent_path() / "kelvo_help.htm", out);

    ok = ok && writeIcons(argv[1], out / "icons");
    if (!ok) {
        std::cerr << "generate_resources: writing into " << out << " failed\n";
        return 1;
    }
    return 0;
}
