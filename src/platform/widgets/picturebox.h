#pragma once
// PictureBox: a container with a persistent image (AutoRedraw) built from the BackColor, the
// Picture and what was drawn since the last Cls. Drawing coordinates are in twips
// (ScaleMode 1) or pixels (ScaleMode 3), relative to the inside of the border.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/control.h"
#include "shared/pixel_memory.h"

namespace kelvo::platform {

class PictureBox : public Control {
public:
    explicit PictureBox(Control* container);
    ~PictureBox() override;

    // The background picture. Setting it (AutoRedraw) redraws the persistent image: BackColor,
    // then the picture at (0,0); with AutoSize the box takes the picture's size.
    const Picture& picture() const { return picture_; }
    void setPicture(const Picture& p);
    // The persistent image as it is now.
    Picture Image() const;

    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on) { autoRedraw_ = on; }
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // On: the picture is repeated over the whole box from its top-left corner, as a page draws a
    // block's background picture, and the box is drawn again from it whenever its size changes
    // (what was drawn on it goes). Off (default): the picture once at (0,0), the rest BackColor.
    bool TilePicture() const { return tilePicture_; }
    void setTilePicture(bool on);
    // 0 none, 1 fixed single (a 2-pixel frame inside the outer size).
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int s);
    // 1 twips (default), 3 pixels.
    int ScaleMode() const { return scaleMode_; }
    void setScaleMode(int m) { scaleMode_ = m; }
    // Inside size in ScaleMode units.
    float ScaleWidth() const;
    float ScaleHeight() const;
    int ClientWidthPx() const;
    int ClientHeightPx() const;

    void setBackColor(Color c) override;  // also clears the drawing (Cls)

    // Clears the drawing: BackColor, then the picture.
    void Cls();
    // The colour at (x, y) as &H00BBGGRR, -1 outside the image.
    std::int64_t Point(float x, float y) const;
    void PSet(float x, float y, Color c);
    // PaintPicture pic, x, y[, w, h[, sx, sy[, sw, sh]]]; a missing w/h takes the source size,
    // a missing source rectangle the whole picture. Scales when the sizes differ.
    void PaintPicture(const Picture& pic, float x, float y, float w = -1, float h = -1, float sx = 0,
                      float sy = 0, float sw = -1, float sh = -1);
    // Line (x1,y1)-(x2,y2), colour [, B or BF]: 1-pixel solid line, box or filled box.
    enum LineKind { PlainLine, Box, BoxFilled };
    void Line(float x1, float y1, float x2, float y2, Color c, LineKind kind = PlainLine);

    // Pixel access to the persistent image in pixels of the drawing area, whatever the ScaleMode:
    // whole blocks where Point and PSet go pixel by pixel. Pixels are 0xAARRGGBB, rows from the
    // top; pixels outside the image read as black.
    PixelVector CopyPixels(int x, int y, int w, int h) const;
    // The colour of every pixel (0xFFRRGGBB) while the image is one colour, cleared and not drawn on since;
    // nullopt otherwise.
    std::optional<std::uint32_t> PlainColour() const;
    // Draws a w x h pixel block at (x, y), scaled to destW x destH pixels (1:1 when equal).
    void DrawPixels(int x, int y, int w, int h, const std::uint32_t* argb, int destW, int destH);
    // The same for a w x h block of 0x??RRGGBB pixels drawn opaque and unscaled: no copy of the block.
    void DrawOpaquePixels(int x, int y, int w, int h, const std::uint32_t* rgb);
    // The same when the block covers the whole image at (0, 0): the box takes the pixels as its image
    // (rgb is left empty) and returns true; otherwise false and nothing happens.
    bool AdoptPixels(int x, int y, int w, int h, PixelVector& rgb);

    QWidget* clientWidget() const override;
    void copyDesign(const Control& from) override;

private:
    void geometryChanged() override;
    int clientOffsetPx() const override;
    void applyColors() override;
    void resizeImage();
    int toPx(float v) const;
    Picture picture_;
    bool autoRedraw_ = true;
    bool autoSize_ = false;
    bool tilePicture_ = false;
    int borderStyle_ = 1;
    int scaleMode_ = 1;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace kelvo::platform
