// The surface's drawing: the client as drawn (background, picture and the layer the drawing methods
// draw on), the window's mask and hit test that follow the mask picture, and the drawing methods.

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "glimmerax.h"
#include "raster.h"
#include "shared/vb_codes.h"
#include "user_control.h"

namespace kelvo::surface {

void UserControl::ensureLayer() {
    const QSize size = clientRect().size();
    if (layer_.size() == size) return;
    QImage next(size, QImage::Format_ARGB32);
    next.fill(Qt::transparent);
    if (!layer_.isNull()) {
        QPainter p(&next);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, layer_);
    }
    layer_ = next;
    faceChanged();
}

void UserControl::drawClient(QPainter& p, const QRect& part) const {
    // Opaque: the background is filled first, unless an opaque picture covers the part. The
    // picture is read in place.
    const QImage picture = picture_ ? ImageOver(*picture_) : QImage();
    if (!(picture_ && picture_->IsOpaque() && picture.rect().contains(part)))
        p.fillRect(part, QColor(BgrToRgb(ResolveOleColor(BackColor))));
    if (const QRect r = part & picture.rect(); !picture.isNull() && !r.isEmpty())
        p.drawImage(r.topLeft(), picture, r);
    if (const QRect r = part & layer_.rect(); !layer_.isNull() && !r.isEmpty())
        p.drawImage(r.topLeft(), layer_, r);
}

const QImage& UserControl::face() const {
    const QSize size = clientRect().size();
    if (!faceStale_ && face_.size() == size) return face_;
    face_ = QImage(size, QImage::Format_RGB32);
    faceStale_ = false;
    if (face_.isNull()) return face_;
    QPainter p(&face_);
    drawClient(p, face_.rect());
    return face_;
}

void UserControl::paint(QPaintEvent* e) {
    // The host draws in Paint before the surface is put on screen, so that what it draws shows now and
    // does not ask for yet another paint.
    if (!AutoRedraw) {
        QPointer<QWidget> alive(window_);
        inPaint_ = true;
        control_->UserControl_Paint();
        if (!alive) return;
        inPaint_ = false;
    }
    updateMaskIfResized();
    QPainter p(window_);
    const QRect c = clientRect();
    if (borderStyle_ == 1) {
        // Sunken 3-D frame, two pixels wide.
        const int w = window_->width(), h = window_->height();
        p.setPen(QColor(BgrToRgb(ResolveOleColor(0x80000010u))));
        p.drawLine(0, 0, w - 1, 0);
        p.drawLine(0, 0, 0, h - 1);
        p.setPen(QColor(BgrToRgb(ResolveOleColor(0x80000014u))));
        p.drawLine(0, h - 1, w - 1, h - 1);
        p.drawLine(w - 1, 0, w - 1, h - 1);
        p.setPen(QColor(BgrToRgb(ResolveOleColor(0x80000015u))));
        p.drawLine(1, 1, w - 2, 1);
        p.drawLine(1, 1, 1, h - 2);
        p.setPen(QColor(BgrToRgb(ResolveOleColor(0x80000016u))));
        p.drawLine(1, h - 2, w - 2, h - 2);
        p.drawLine(w - 2, 1, w - 2, h - 2);
    }
    // Only the part asked for, drawn from the background, the picture and the layer themselves: no
    // image of the whole client is kept for it. The window's mask keeps a transparent control to
    // its opaque pixels.
    const QRect part = e->rect() & c;
    if (part.isEmpty()) return;
    p.translate(c.topLeft());
    drawClient(p, part.translated(-c.topLeft()));
}

void UserControl::repaintLater() {
    if (!inPaint_) window_->update();
}

void UserControl::updateMaskIfResized() const {
    // A hidden window gets its resize event only when shown; the region must follow its size before.
    if (maskSize_ != clientRect().size()) const_cast<UserControl*>(this)->updateMask();
}

void UserControl::resized() {
    if (!layer_.isNull()) ensureLayer();
    faceChanged();
    // A run of size changes (a drag, a page load) makes the mask once, before the next event is
    // handled; the surface's own paint and hit test make it at once when they find it behind.
    if (maskPending_) return;
    maskPending_ = true;
    QMetaObject::invokeMethod(
        window_,
        [this] {
            maskPending_ = false;
            updateMaskIfResized();
        },
        Qt::QueuedConnection);
}

namespace {

// The pixels of a picture that are not holes (transparent, or of the key colour), in picture pixels.
QRegion OpaqueShape(const StdPicture& m, std::uint32_t key) {
    // One rectangle per run of opaque pixels in a row, handed over at once in the order a region
    // keeps them (a row repeating the one above only makes that row's rectangles taller): adding
    // them one by one costs a region operation each, thousands for a hatch.
    std::vector<QRect> rects;
    std::size_t band = 0;  // where the previous row's rectangles begin
    auto hole = [&](const std::uint32_t* row, int x) {
        const std::uint32_t argb = row[x];
        return (argb >> 24) == 0 || RgbToBgr(argb) == key;
    };
    for (int y = 0; y < m.Height; ++y) {
        const std::uint32_t* line = m.Row(y);
        const std::size_t row = rects.size();
        for (int x = 0; x < m.Width;) {
            while (x < m.Width && hole(line, x)) ++x;
            const int start = x;
            while (x < m.Width && !hole(line, x)) ++x;
            if (x > start) rects.emplace_back(start, y, x - start, 1);
        }
        const std::size_t n = rects.size() - row;
        const bool same = row > band && n == row - band && n > 0 && rects[band].bottom() == y - 1 &&
                          std::equal(rects.begin() + long(row), rects.end(), rects.begin() + long(band),
                                     [](const QRect& a, const QRect& b) {
                                         return a.left() == b.left() && a.width() == b.width();
                                     });
        if (same) {
            for (std::size_t i = band; i < row; ++i) rects[i].setBottom(y);
            rects.resize(row);
        } else {
            band = row;
        }
    }
    QRegion shape;
    if (!rects.empty()) shape.setRects(rects.data(), static_cast<int>(rects.size()));
    return shape;
}

// The shapes of views, each shared by the surfaces whose mask pictures show the same pixels with
// the same key colour (hotspots of one size cut from the one hatch): a shape costs some bytes a
// pixel. An entry lasts while a surface holds its shape and the pixels it was made from live.
// Found by its pixels' place, not by a pass over all: a page holds a shape per text face.
struct ShapePlace {
    std::uintptr_t first;
    std::size_t stride;
    int width, height;
    std::uint32_t key;
    auto operator<=>(const ShapePlace&) const = default;
};
struct SharedShape {
    std::weak_ptr<const void> owner;
    std::weak_ptr<const QRegion> shape;
    bool expired() const { return shape.expired() || owner.expired(); }
};

std::shared_ptr<const QRegion> ShapeOf(const StdPicture& m, std::uint32_t key) {
    if (!m.IsView()) return std::make_shared<const QRegion>(OpaqueShape(m, key));
    static std::map<ShapePlace, SharedShape> shapes;
    static std::size_t sweptAt = 0;  // the entries the last sweep left
    const ShapePlace place{reinterpret_cast<std::uintptr_t>(m.Row(0)), m.Stride(), m.Width, m.Height, key};
    // Pixels at the same place, while the holder of those there first lives, are the same.
    const auto found = shapes.find(place);
    if (found != shapes.end() && !found->second.expired())
        if (auto shape = found->second.shape.lock()) return shape;
    // Entries whose shape or pixels have gone are swept once they could be half of all.
    if (shapes.size() >= 2 * sweptAt + 16) {
        std::erase_if(shapes, [](const auto& entry) { return entry.second.expired(); });
        sweptAt = shapes.size();
    }
    auto shape = std::make_shared<const QRegion>(OpaqueShape(m, key));
    shapes[place] = {m.ViewOwner(), shape};
    return shape;
}

}  // namespace

const QRegion& UserControl::maskShape() {
    if (!maskShapeStale_ && maskShape_) return *maskShape_;
    maskShapeStale_ = false;
    maskShape_ = nullptr;  // the old one goes before the new one is made
    maskShape_ = ShapeOf(*maskPicture_, ResolveOleColor(static_cast<OLE_COLOR>(maskColor_)));
    return *maskShape_;
}

void UserControl::updateMask() {
    const QRect c = clientRect();
    maskSize_ = c.size();
    opaque_ = QRegion();
    if (backStyle_ == 0 && maskPicture_)
        opaque_ = maskShape().intersected(QRect(QPoint(0, 0), c.size())).translated(c.topLeft());
    applyMask();
}

void UserControl::applyMask() {
    // The window's mask changes only when the region does: every change costs the window system
    // region operations as large as the region.
    if (backStyle_ == 1) {
        if (appliedMask_ == 1) return;
        appliedMask_ = 1;
        window_->clearMask();
        window_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    } else if (opaque_.isEmpty()) {
        if (appliedMask_ == 2) return;
        appliedMask_ = 2;
        // An empty region would mean "no mask" to the window system: nothing of the control is drawn
        // and the mouse passes through.
        window_->setMask(QRegion(-1, -1, 1, 1));
        window_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    } else {
        if (appliedMask_ == 3 && window_->mask() == opaque_) return;
        appliedMask_ = 3;
        window_->setMask(opaque_);
        window_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
}

bool UserControl::HitTest(int x, int y) const {
    if (x < 0 || y < 0 || x >= window_->width() || y >= window_->height()) return false;
    if (backStyle_ == 1) return true;
    updateMaskIfResized();
    return opaque_.contains(QPoint(x, y));
}

void UserControl::Refresh() {
    // The picture objects may have been changed in place: their pixels are read again.
    if (!layer_.isNull()) ensureLayer();
    faceChanged();
    maskShapeStale_ = true;
    updateMask();
    repaintLater();
}

namespace {

// The pixel span [first, last) that a span of doubles covers inside [0, limit).
bool Span(double a, double b, int limit, int& first, int& last) {
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    const double lo = std::clamp(std::round(std::min(a, b)), 0.0, double(limit));
    const double hi = std::clamp(std::round(std::max(a, b)), 0.0, double(limit));
    first = static_cast<int>(lo);
    last = static_cast<int>(hi);
    return first < last;
}

}  // namespace

bool UserControl::PaintPicture(const PicturePtr& picture, float x1, float y1, std::optional<float> width1,
                               std::optional<float> height1, std::optional<float> x2, std::optional<float> y2,
                               std::optional<float> width2, std::optional<float> height2,
                               std::optional<std::int32_t> opcode) {
    if (!picture || picture->Width <= 0 || picture->Height <= 0) return false;
    ensureLayer();
    const double tx = twipsPerUnitX() / kTwipsPerPixel;  // pixels per unit
    const double ty = twipsPerUnitY() / kTwipsPerPixel;
    const double sx = x2 ? *x2 * tx : 0.0;
    const double sy = y2 ? *y2 * ty : 0.0;
    const double sw = width2 ? *width2 * tx : picture->Width - sx;
    const double sh = height2 ? *height2 * ty : picture->Height - sy;
    const double dw = width1 ? *width1 * tx : picture->Width;
    const double dh = height1 ? *height1 * ty : picture->Height;
    const double dx = fromScaleX(x1);
    const double dy = fromScaleY(y1);
    for (double v : {sx, sy, sw, sh, dw, dh, dx, dy})
        if (!std::isfinite(v)) return false;
    if (sw == 0 || sh == 0) return true;
    // Only the pixels of the drawing area are visited, however large the destination: each takes the
    // source pixel under its centre. A negative width or height on either side mirrors.
    int xa, xb, ya, yb;
    if (!Span(dx, dx + dw, layer_.width(), xa, xb) || !Span(dy, dy + dh, layer_.height(), ya, yb))
        return true;
    const std::uint32_t rop = opcode ? static_cast<std::uint32_t>(*opcode) : kSrcCopy;
    QImage dest;
    if (rop != kSrcCopy) dest = face();
    const std::uint32_t pat = ResolveOleColor(FillColor);
    for (int y = ya; y < yb; ++y) {
        const double py = std::floor(sy + (y + 0.5 - dy) / dh * sh);
        if (!(py >= 0 && py < picture->Height)) continue;
        for (int x = xa; x < xb; ++x) {
            const double px = std::floor(sx + (x + 0.5 - dx) / dw * sw);
            if (!(px >= 0 && px < picture->Width)) continue;
            const std::uint32_t s = picture->pixel(static_cast<int>(px), static_cast<int>(py));
            if (rop == kSrcCopy) {
                layer_.setPixel(x, y, Over(s, layer_.pixel(x, y)));
            } else {
                const std::uint32_t d = RgbToBgr(dest.pixel(x, y));
                layer_.setPixel(x, y, BgrToRgb(Rop3(rop, pat, RgbToBgr(s), d)));
            }
        }
    }
    faceChanged();
    repaintLater();
    return true;
}

std::int32_t UserControl::Point(float x, float y) {
    const double px = std::floor(fromScaleX(x));
    const double py = std::floor(fromScaleY(y));
    const QRect c = clientRect();
    if (!(px >= 0 && py >= 0 && px < c.width() && py < c.height())) return -1;
    return static_cast<std::int32_t>(RgbToBgr(face().pixel(static_cast<int>(px), static_cast<int>(py))));
}

void UserControl::PSet(std::int16_t options, float x, float y, std::int32_t color) {
    if (!(options & 2)) {
        x = CurrentX;
        y = CurrentY;
    }
    const std::uint32_t pen = ResolveOleColor(options & 1 ? static_cast<OLE_COLOR>(color) : ForeColor);
    ensureLayer();
    const double cx = fromScaleX(x), cy = fromScaleY(y);
    const int n = drawWidth_;
    const double left = std::floor(cx - (n - 1) / 2.0), top = std::floor(cy - (n - 1) / 2.0);
    int xa, xb, ya, yb;
    if (Span(left, left + n, layer_.width(), xa, xb) && Span(top, top + n, layer_.height(), ya, yb)) {
        const QImage dest = face();
        const double r2 = (n / 2.0) * (n / 2.0);
        for (int ly = ya; ly < yb; ++ly) {
            for (int lx = xa; lx < xb; ++lx) {
                if (n > 2) {
                    const double ddx = lx - left + 0.5 - n / 2.0, ddy = ly - top + 0.5 - n / 2.0;
                    if (ddx * ddx + ddy * ddy > r2) continue;  // a round dot
                }
                const std::uint32_t d = RgbToBgr(dest.pixel(lx, ly));
                layer_.setPixel(lx, ly, BgrToRgb(Rop2(drawMode_, pen, d)));
            }
        }
        faceChanged();
    }
    CurrentX = x;
    CurrentY = y;
    repaintLater();
}

}  // namespace kelvo::surface
