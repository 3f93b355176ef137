/*
 * A picture box control keeps a persistent image that drawing calls paint into and its widget
 * shows inside a drawn two-pixel frame. Until something draws into the image, reads it or shows
 * it, the Impl holds only a recipe: the client size, whether the image is made, and the part of
 * the picture a Cls would show. image() turns that recipe into pixels on first use. resizeImage
 * keeps the image the size of the client area, and Cls resets it to the BackColor with the picture
 * on top. The drawing methods convert their coordinates with toPx, where scaleMode 3 means pixels
 * and any other mode means twips, paint into the image, and then ask the widget to repaint.
 */
#include "platform/picturebox.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "platform/platform_p.h"

namespace kelvo::platform {

namespace {
// Paints whatever its image callback returns, offset by the border, then draws the frame over the
// border strip.
class PictureWidget : public QWidget {
public:
    PictureBox* box = nullptr;
    // Set by the box to its own image(), so the first paint is what makes the image; the box's
    // destructor clears it, and a later paint then draws no image.
    std::function<const QImage&()> image;
    int border = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (image) p.drawImage(border, border, image());
        // Each side is two pixels deep: the outer top and left lines are light grey, the inner
        // ones dark grey, the outer bottom and right lines white, and the inner ones a paler grey.
        if (border > 0) {
            // A sunken 2-pixel frame as the original's fixed single border.
            p.setPen(QColor(160, 160, 160));
            p.drawLine(0, 0, width() - 1, 0);
            p.drawLine(0, 0, 0, height() - 1);
            p.setPen(QColor(105, 105, 105));
            p.drawLine(1, 1, width() - 2, 1);
            p.drawLine(1, 1, 1, height() - 2);
            p.setPen(QColor(255, 255, 255));
            p.drawLine(0, height() - 1, width() - 1, height() - 1);
            p.drawLine(width() - 1, 0, width() - 1, height() - 1);
            p.setPen(QColor(227, 227, 227));
            p.drawLine(1, height() - 2, width() - 2, height() - 2);
            p.drawLine(width() - 2, 1, width() - 2, height() - 2);
        }
    }
};
}  // namespace

// The persistent image is made when it is first drawn into, read or shown: until then it is
// what a Cls leaves (the BackColor, then the picture), kept as that recipe. Canvas-sized boxes
// that are never drawn into, or only later, cost nothing at start-up.
struct PictureBox::Impl {
    QImage image;
    // False while the image is only a recipe; image() sets it true even when allocation fails and
    // leaves a null image.
    bool made = false;
    QSize size;
    // Where the picture shows in the recipe: all of it after a Cls, then only the part that
    // every resize since has kept.
    QRect pictureClip;
    PictureWidget* w = nullptr;
};

PictureBox::PictureBox(Control* container)
    : Control(container, MakeWidget<PictureWidget>()), d_(std::make_unique<Impl>()) {
    d_->w = static_cast<PictureWidget*>(widget());
    d_->w->box = this;
    d_->w->image = [this]() -> const QImage& { return image(); };
    d_->w->border = 2;
    // A picture box takes the focus when clicked, so its KeyDown can run.
    d_->w->setFocusPolicy(Qt::ClickFocus);
    // Takes the client size from the starting geometry; the pixels are not made here.
    resizeImage();
}

PictureBox::~PictureBox() {
    if (QWidget* w = widget()) static_cast<PictureWidget*>(w)->image = nullptr;
}

// Although const, this builds the image on first use: it fills it with the BackColor and draws the
// picture clipped to pictureClip. While the size is empty nothing is made and a null image comes
// back.
QImage& PictureBox::image() const {
    Impl& d = *d_;
    if (!d.made && !d.size.isEmpty()) {
        d.image = QImage(d.size, QImage::Format_RGB32);
        if (!d.image.isNull()) {
            d.image.fill(ToQColor(BackColor()));
            if (!picture_.empty() && !d.pictureClip.isEmpty()) {
                QPainter p(&d.image);
                p.setClipRect(d.pictureClip);
                p.drawImage(0, 0, picture_.image());
            }
        }
        d.made = true;
    }
    return d.image;
}

QWidget* PictureBox::clientWidget() const { return widget(); }

// The outer size in pixels less the border on both sides, clamped at 0; a box 100 px wide with
// border style 1 has a client width of 96.
int PictureBox::ClientWidthPx() const { return std::max(0, PxFromTwips(Width()) - 2 * clientOffsetPx()); }
int PictureBox::ClientHeightPx() const { return std::max(0, PxFromTwips(Height()) - 2 * clientOffsetPx()); }
float PictureBox::ScaleWidth() const {
    // ScaleMode 3 counts in pixels; any other mode counts in twips, TwipsPerPixel to each client
    // pixel.
    return scaleMode_ == 3 ? float(ClientWidthPx()) : float(ClientWidthPx() * TwipsPerPixel);
}
float PictureBox::ScaleHeight() const {
    return scaleMode_ == 3 ? float(ClientHeightPx()) : float(ClientHeightPx() * TwipsPerPixel);
}

int PictureBox::toPx(float v) const {
    if (scaleMode_ == 3) return int(std::lround(v));
    return PxFromTwips(v);
}

// Only border style 1 has a frame, two pixels wide.
int PictureBox::clientOffsetPx() const { return borderStyle_ == 1 ? 2 : 0; }

void PictureBox::geometryChanged() {
    // d_ is still null while the Control base is being built, and geometry can change then.
    if (d_) resizeImage();
}

void PictureBox::resizeImage() {
    if (isStandIn()) {
        d_->image = QImage();
        d_->size = QSize();
        d_->made = true;
        return;
    }
    const int w = ClientWidthPx(), h = ClientHeightPx();
    if (d_->size == QSize(w, h)) return;
    const QSize old = d_->size;
    d_->size = QSize(w, h);
    if (!d_->made) {
        // The picture's visible part shrinks with the box and never grows back. For example, a
        // 100x100 box shrunk to 50x50 and then grown again shows the picture only in its top-left
        // 50x50, which matches what a made image keeps.
        d_->pictureClip &= QRect(QPoint(0, 0), old);
        if (d_->w) d_->w->update();
        return;
    }
    // A zero width or height gives a null image, which the drawing calls then skip.
    QImage n(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    if (!n.isNull()) {
        // A grown image is extended with the BackColor; a shrunk one keeps its top-left part.
        n.fill(ToQColor(BackColor()));
        if (!d_->image.isNull()) {
            QPainter p(&n);
            p.drawImage(0, 0, d_->image);
        }
    }
    d_->image = n;
    if (d_->w) d_->w->update();
}

void PictureBox::setBorderStyle(int s) {
    borderStyle_ = s;
    // The frame width is set before the resize, because the client size depends on it.
    if (d_->w) d_->w->border = clientOffsetPx();
    resizeImage();
    if (widget()) widget()->update();
}

void PictureBox::setAutoSize(bool on) {
    autoSize_ = on;
    if (on && !picture_.empty()) {
        // The outer size is the picture plus the frame on each side; a 32x32 picture with border
        // style 1 makes the box 36 px square, in twips.
        Control::setWidth(float((picture_.widthPx() + 2 * clientOffsetPx()) * TwipsPerPixel));
        Control::setHeight(float((picture_.heightPx() + 2 * clientOffsetPx()) * TwipsPerPixel));
    }
}

void PictureBox::setPicture(const Picture& p) {
    picture_ = p;
    if (autoSize_ && !p.empty()) {
        Control::setWidth(float((p.widthPx() + 2 * clientOffsetPx()) * TwipsPerPixel));
        Control::setHeight(float((p.heightPx() + 2 * clientOffsetPx()) * TwipsPerPixel));
    }
    // Redraws with the new picture, or, before the image is made, resets the recipe so that all of
    // the picture shows.
    Cls();
}

Picture PictureBox::Image() const { return Picture::FromImage(image()); }

void PictureBox::setBackColor(Color c) {
    Control::setBackColor(c);
    // A new BackColor clears whatever was drawn.
    Cls();
}

void PictureBox::applyColors() {
    if (d_ && d_->w) d_->w->update();
}

void PictureBox::Cls() {
    if (!d_->made) {
        // The recipe is reset with an unbounded clip, so the whole picture shows once the image is
        // made.
        d_->pictureClip = QRect(0, 0, INT_MAX, INT_MAX);
        if (d_->w) d_->w->update();
        return;
    }
    if (d_->image.isNull()) return;
    d_->image.fill(ToQColor(BackColor()));
    if (!picture_.empty()) {
        QPainter p(&d_->image);
        p.drawImage(0, 0, picture_.image());
    }
    if (d_->w) d_->w->update();
}

std::int64_t PictureBox::Point(float x, float y) const {
    const int px = toPx(x), py = toPx(y);
    // Checked against the recipe's size before image() is called, so a point outside the box makes
    // no image.
    if (px < 0 || py < 0 || px >= d_->size.width() || py >= d_->size.height()) return -1;
    QRgb c = image().pixel(px, py);
    return std::int64_t(RGB(qRed(c), qGreen(c), qBlue(c)));
}

void PictureBox::PSet(float x, float y, Color c) {
    const int px = toPx(x), py = toPx(y);
    if (px < 0 || py < 0 || px >= d_->size.width() || py >= d_->size.height()) return;
    image().setPixel(px, py, ToQColor(c).rgb());
    if (d_->w) d_->w->update();
}

void PictureBox::PaintPicture(const Picture& pic, float x, float y, float w, float h, float sx, float sy,
                              float sw, float sh) {
    if (pic.empty() || image().isNull()) return;
    const QImage& src = pic.image();
    // A negative sw or sh reaches the source's right or bottom edge; with sx=10 on a 100 px wide
    // source, sw=-1 gives a width of 90. A negative w or h takes the source size.
    QRect s(toPx(sx), toPx(sy), sw < 0 ? src.width() - toPx(sx) : toPx(sw),
            sh < 0 ? src.height() - toPx(sy) : toPx(sh));
    QRect dst(toPx(x), toPx(y), w < 0 ? s.width() : toPx(w), h < 0 ? s.height() : toPx(h));
    if (s.width() <= 0 || s.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    QPainter p(&d_->image);
    if (dst.size() == s.size()) {
        // Unscaled: the part of the source rectangle that lies inside the picture, 1:1.
        QRect inside = s.intersected(src.rect());
        if (inside.isEmpty()) return;
        p.drawImage(dst.topLeft() + (inside.topLeft() - s.topLeft()), src, inside);
    } else {
        // Scaled copies use nearest-neighbour pixels, without smoothing.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(dst), src, QRectF(s));
    }
    p.end();
    if (d_->w) d_->w->update();
}

void PictureBox::Line(float x1, float y1, float x2, float y2, Color c, LineKind kind) {
    if (image().isNull()) return;
    const int ax = toPx(x1), ay = toPx(y1), bx = toPx(x2), by = toPx(y2);
    QPainter p(&d_->image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor col = ToQColor(c);
    if (kind == PlainLine) {
        // As the original's LineTo: the last point is not drawn.
        if (ax == bx && ay == by) return;
        // Only horizontal and vertical lines lose their end pixel; (0,0)-(10,0) fills x=0..9,
        // while a diagonal line is drawn through to its end point.
        int ex = bx, ey = by;
        if (ay == by)
            ex += (bx > ax) ? -1 : 1;
        else if (ax == bx)
            ey += (by > ay) ? -1 : 1;
        p.setPen(QPen(col, 0));
        p.drawLine(ax, ay, ex, ey);
    } else {
        // The corners are put in order and the rectangle includes both of them, so (5,5)-(2,2)
        // covers 4x4 pixels.
        QRect r(QPoint(std::min(ax, bx), std::min(ay, by)), QPoint(std::max(ax, bx), std::max(ay, by)));
        if (kind == BoxFilled) {
            p.fillRect(r, col);
        } else {
            p.setPen(QPen(col, 0));
            p.setBrush(Qt::NoBrush);
            // A cosmetic pen draws a QRect one pixel wider: give the inclusive corners.
            p.drawRect(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)));
        }
    }
    p.end();
    if (d_->w) d_->w->update();
}

std::vector<std::uint32_t> PictureBox::CopyPixels(int x, int y, int w, int h) const {
    std::vector<std::uint32_t> out;
    if (w <= 0 || h <= 0) return out;
    // Pixels outside the image stay opaque black, and every copied pixel is made fully opaque.
    out.assign(size_t(w) * size_t(h), 0xFF000000u);
    const QImage& img = image();
    for (int row = 0; row < h; ++row) {
        const int sy = y + row;
        if (sy < 0 || sy >= img.height()) continue;
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(sy));
        for (int col = 0; col < w; ++col) {
            const int sx = x + col;
            if (sx >= 0 && sx < img.width())
                out[size_t(row) * size_t(w) + size_t(col)] = line[sx] | 0xFF000000u;
        }
    }
    return out;
}

void PictureBox::DrawPixels(int x, int y, int w, int h, const std::uint32_t* argb, int destW, int destH) {
    if (!argb || w <= 0 || h <= 0 || destW <= 0 || destH <= 0 || image().isNull()) return;
    // Wraps the caller's buffer without copying it; it must hold w*h values, row after row.
    QImage src(reinterpret_cast<const uchar*>(argb), w, h, w * 4, QImage::Format_ARGB32);
    QPainter p(&d_->image);
    // At the same size the source is drawn 1:1 with its alpha blended; otherwise it is scaled to
    // destW x destH.
    if (destW == w && destH == h)
        p.drawImage(x, y, src);
    else
        p.drawImage(QRect(x, y, destW, destH), src);
    p.end();
    if (d_->w) d_->w->update();
}

void PictureBox::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const PictureBox*>(&from)) {
        autoRedraw_ = o->autoRedraw_;
        autoSize_ = o->autoSize_;
        scaleMode_ = o->scaleMode_;
        // Goes through setBorderStyle so that the frame width and the client size follow the
        // copied style; the resize and the Cls then rebuild the image with the copied picture.
        setBorderStyle(o->borderStyle_);
        picture_ = o->picture_;
        resizeImage();
        Cls();
    }
}

}  // namespace kelvo::platform
