#include "platform/widgets/picturebox.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/first_paint.h"
#include "platform/core/platform_p.h"

namespace kelvo::platform {

namespace {

// What an image not made yet is: a plain colour at a size with filled boxes drawn on it.
struct ImageRecipe {
    QSize size;
    QRgb back = 0;
    std::vector<std::pair<QRect, QRgb>> boxes;
    bool operator==(const ImageRecipe&) const = default;
};

class PictureWidget : public QWidget {
public:
    PictureBox* box = nullptr;
    std::function<const QImage*()> image;  // the box's image, made when it was left plain
    // Makes the box's image not made yet on a thread of its own, and takes it once made when the
    // box's image is still the recipe's and not made.
    std::function<void()> makeElsewhere;
    std::function<void(const ImageRecipe&, QImage)> adopt;
    // Draws the part of an image not made yet (a plain colour and the filled boxes drawn on it)
    // that lies in the exposed rectangle, in image pixels; false when the image is made. So
    // showing a large box that is plain or holds a few boxes (the canvas grid) draws only what
    // is seen, without making its image.
    std::function<bool(QPainter&, const QRect&)> unmade;
    int border = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.translate(border, border);
        if (!(unmade && unmade(p, e->rect().translated(-border, -border))) && image)
            if (const QImage* shown = image()) p.drawImage(0, 0, *shown);
        p.resetTransform();
        if (border > 0) {
            // The fixed single border: a sunken frame, two pixels wide.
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

// An opaque filled box on an opaque image is the colour's pixels: written straight into the
// rows, without a painter made and ended for each box (the canvas grid draws hundreds of them at
// start-up). False, and nothing drawn, for an image of another format.
bool FillOpaque(QImage& img, const QRect& box, QRgb colour) {
    if (img.format() != QImage::Format_RGB32) return false;
    const QRect inside = box.intersected(img.rect());
    const QRgb px = colour | 0xFF000000u;
    for (int row = inside.top(); row <= inside.bottom(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        std::fill(line + inside.left(), line + inside.right() + 1, px);
    }
    return true;
}

// The part `r` of an image, its pixels read in place (no copy) and kept alive by the part; written
// to, the part takes pixels of its own.
QImage PartInPlace(const QImage& img, const QRect& r) {
    if (r == img.rect()) return img;
    auto* held = new QImage(img);
    const uchar* first = held->constBits() + qsizetype(r.y()) * held->bytesPerLine() + qsizetype(r.x()) * 4;
    return QImage(
        first, r.width(), r.height(), held->bytesPerLine(), held->format(),
        [](void* info) { delete static_cast<QImage*>(info); }, held);
}

// The picture repeated from the image's top-left corner to its right and bottom edges.
void DrawTiled(QImage& img, const QImage& tile) {
    if (tile.width() <= 0 || tile.height() <= 0) return;
    QPainter p(&img);
    for (int y = 0; y < img.height(); y += tile.height())
        for (int x = 0; x < img.width(); x += tile.width()) p.drawImage(x, y, tile);
}

}  // namespace

// Filled boxes kept for an image not made yet: past this many the image is made and drawn on.
constexpr size_t kMostPendingBoxes = 4096;

struct PictureBox::Impl {
    QImage image;
    // The whole image is this one colour (what Cls left without a picture, nothing drawn since).
    std::optional<QRgb> plain;
    // Not empty: the image is lazyBack at this size with the pending boxes filled on it, and is
    // made only when it is read or drawn on otherwise, so filling a box that gets a picture right
    // after costs nothing, and a large box drawn with a few filled boxes (the canvas grid) shows
    // at once, its pages touched once the window is up.
    QSize lazy;
    QImage source;  // with lazy: the image is the top-left part of this picture instead
    QRgb lazyBack = 0;
    std::vector<std::pair<QRect, QRgb>> pending;
    PictureWidget* w = nullptr;
    std::thread maker;  // MakeElsewhere's

    ~Impl() {
        if (maker.joinable()) maker.join();
    }

    QSize Size() const { return lazy.isEmpty() ? image.size() : lazy; }
    bool Empty() const { return lazy.isEmpty() && image.isNull(); }
    QImage& Made() {
        if (!lazy.isEmpty()) {
            if (!source.isNull()) {
                image = source.copy(0, 0, lazy.width(), lazy.height());
                source = QImage();
            } else {
                image = NewImage(lazy.width(), lazy.height());  // a large one in huge pages
                if (!image.isNull()) image.fill(lazyBack);
                for (const auto& [box, colour] : pending) FillOpaque(image, box, colour);
            }
            pending.clear();
            lazy = QSize();
        }
        return image;
    }
    // A filled box on an image still plain or holding only filled boxes is kept to be drawn when
    // the image is made; false when the image is made or cut from a picture.
    bool Defer(const QRect& box, QRgb colour) {
        if (lazy.isEmpty() || !source.isNull() || pending.size() >= kMostPendingBoxes) return false;
        const QRect inside = box.intersected(QRect(QPoint(0, 0), lazy));
        if (inside.isEmpty()) return true;
        if (pending.empty()) MakeOnceShown();
        pending.emplace_back(inside, colour | 0xFF000000u);
        plain.reset();
        return true;
    }
    void MakeOnceShown() {
        AfterFirstPaint([w = QPointer<PictureWidget>(this->w)] {
            if (w && w->makeElsewhere) w->makeElsewhere();
        });
    }
    // Makes the image as it stands on a thread of its own: filling a canvas-sized image held the
    // window's thread for a tenth of a second. It is taken once made when the box still holds
    // the same (drawn on or given a picture meanwhile, the box made its own).
    void MakeElsewhere() {
        if (lazy.isEmpty() || !source.isNull()) return;
        if (maker.joinable()) maker.join();
        auto recipe = std::make_shared<const ImageRecipe>(ImageRecipe{lazy, lazyBack, pending});
        try {
            maker = std::thread([recipe, w = QPointer<PictureWidget>(w)] {
                QImage made = NewImage(recipe->size.width(), recipe->size.height());
                if (made.isNull()) return;
                made.fill(recipe->back);
                for (const auto& [box, colour] : recipe->boxes) FillOpaque(made, box, colour);
                PostToApplicationThread([recipe, w, made = std::move(made)] {
                    if (w && w->adopt) w->adopt(*recipe, made);
                });
            });
        } catch (const std::system_error&) {
            Made();  // no thread to be had: here
        }
    }
    // A box not made yet stays so at a new size (its boxes cut to it) when what lies beyond its
    // old size is its own colour: false when it is made, cut from a picture, or `back` is another
    // colour. Making a canvas-sized image to size it held the window's thread for a tenth of a
    // second when the window system first sized the window.
    bool ResizeUnmade(QSize size, QRgb back) {
        if (lazy.isEmpty() || size.isEmpty() || !source.isNull() || back != lazyBack) return false;
        const QRect kept(QPoint(0, 0), size);
        std::vector<std::pair<QRect, QRgb>> boxes;
        for (const auto& [box, colour] : pending)
            if (const QRect inside = box.intersected(kept); !inside.isEmpty())
                boxes.emplace_back(inside, colour);
        pending = std::move(boxes);
        lazy = size;
        return true;
    }
    void Adopt(const ImageRecipe& recipe, QImage made) {
        if (lazy.isEmpty() || !source.isNull()) return;
        if (!(recipe == ImageRecipe{lazy, lazyBack, pending})) return MakeElsewhere();  // changed meanwhile
        image = std::move(made);
        pending.clear();
        lazy = QSize();
    }
    bool PaintUnmade(QPainter& p, const QRect& exposed) const {
        if (lazy.isEmpty()) return false;
        const QRect seen = exposed.intersected(QRect(QPoint(0, 0), lazy));
        if (!source.isNull()) {
            // Cut from a picture: what is seen of it, read from the picture.
            p.drawImage(seen.topLeft(), source, seen);
            return true;
        }
        p.fillRect(seen, QColor(lazyBack));
        for (const auto& [box, colour] : pending)
            if (box.intersects(seen)) p.fillRect(box.intersected(seen), QColor(colour));
        return true;
    }
    void MakePlain(QSize size, QRgb colour) {
        plain = colour;
        lazyBack = colour;
        pending.clear();
        source = QImage();
        if (size.isEmpty()) {
            image = QImage();
            lazy = QSize();
        } else {
            image = QImage();
            lazy = size;
        }
    }
    // About to be drawn on: made, and no longer plain.
    QImage& Drawn() {
        Made();
        plain.reset();
        return image;
    }
};

PictureBox::PictureBox(Control* container)
    : Control(container, MakeWidget<PictureWidget>()), d_(std::make_unique<Impl>()) {
    d_->w = static_cast<PictureWidget*>(widget());
    d_->w->box = this;
    d_->w->image = [d = d_.get()]() -> const QImage* { return &d->Made(); };
    d_->w->unmade = [d = d_.get()](QPainter& p, const QRect& exposed) { return d->PaintUnmade(p, exposed); };
    d_->w->makeElsewhere = [d = d_.get()] { d->MakeElsewhere(); };
    d_->w->adopt = [d = d_.get()](const ImageRecipe& recipe, QImage made) {
        d->Adopt(recipe, std::move(made));
    };
    d_->w->border = 2;
    // A picture box takes the focus when clicked, so its KeyDown can run.
    d_->w->setFocusPolicy(Qt::ClickFocus);
    resizeImage();
}

PictureBox::~PictureBox() {
    if (QWidget* w = widget()) {
        static_cast<PictureWidget*>(w)->image = nullptr;
        static_cast<PictureWidget*>(w)->unmade = nullptr;
        static_cast<PictureWidget*>(w)->makeElsewhere = nullptr;
        static_cast<PictureWidget*>(w)->adopt = nullptr;
    }
}

QWidget* PictureBox::clientWidget() const { return widget(); }

int PictureBox::ClientWidthPx() const { return std::max(0, PxFromTwips(Width()) - 2 * clientOffsetPx()); }
int PictureBox::ClientHeightPx() const { return std::max(0, PxFromTwips(Height()) - 2 * clientOffsetPx()); }
float PictureBox::ScaleWidth() const {
    return scaleMode_ == 3 ? float(ClientWidthPx()) : float(ClientWidthPx() * TwipsPerPixel);
}
float PictureBox::ScaleHeight() const {
    return scaleMode_ == 3 ? float(ClientHeightPx()) : float(ClientHeightPx() * TwipsPerPixel);
}

int PictureBox::toPx(float v) const {
    if (scaleMode_ == 3) return int(std::lround(v));
    return PxFromTwips(v);
}

int PictureBox::clientOffsetPx() const { return borderStyle_ == 1 ? 2 : 0; }

void PictureBox::geometryChanged() {
    if (d_) resizeImage();
}

void PictureBox::resizeImage() {
    if (isStandIn()) {
        d_->image = QImage();
        d_->lazy = QSize();
        d_->source = QImage();
        d_->plain.reset();
        return;
    }
    const QSize size(std::max(ClientWidthPx(), 0), std::max(ClientHeightPx(), 0));
    if (d_->Size() == size) return;
    const QRgb back = ToQColor(BackColor()).rgb();
    if (tilePicture_ && !picture_.empty()) {
        // Drawn again from the picture: a grown box shows more of its tiles, not the BackColor.
        d_->MakePlain(size, back);
        Cls();
        return;
    }
    if (d_->Empty() || d_->plain == back) {
        d_->MakePlain(size, back);
    } else if (d_->ResizeUnmade(size, back)) {
        d_->plain.reset();
    } else {
        // A grown image is extended with the BackColor; a shrunk one keeps its top-left part.
        QImage n(size, QImage::Format_RGB32);
        if (!n.isNull()) {
            n.fill(back);
            QPainter p(&n);
            p.drawImage(0, 0, d_->Made());
        }
        d_->image = n;
        d_->lazy = QSize();
        d_->plain.reset();
    }
    if (d_->w) d_->w->update();
}

void PictureBox::setBorderStyle(int s) {
    borderStyle_ = s;
    if (d_->w) d_->w->border = clientOffsetPx();
    resizeImage();
    if (widget()) widget()->update();
}

void PictureBox::setAutoSize(bool on) {
    autoSize_ = on;
    if (on && !picture_.empty()) {
        Control::setWidth(float((picture_.widthPx() + 2 * clientOffsetPx()) * TwipsPerPixel));
        Control::setHeight(float((picture_.heightPx() + 2 * clientOffsetPx()) * TwipsPerPixel));
    }
}

void PictureBox::setTilePicture(bool on) {
    if (tilePicture_ == on) return;
    tilePicture_ = on;
    Cls();
}

void PictureBox::setPicture(const Picture& p) {
    picture_ = p;
    if (autoSize_ && !p.empty()) {
        Control::setWidth(float((p.widthPx() + 2 * clientOffsetPx()) * TwipsPerPixel));
        Control::setHeight(float((p.heightPx() + 2 * clientOffsetPx()) * TwipsPerPixel));
    }
    Cls();
}

Picture PictureBox::Image() const {
    // An image cut from a picture and not drawn upon is that picture's part, read in place.
    if (!d_->lazy.isEmpty() && !d_->source.isNull())
        return Picture::FromImage(PartInPlace(d_->source, QRect(QPoint(0, 0), d_->lazy)));
    return Picture::FromImage(d_->Made());
}

void PictureBox::setBackColor(Color c) {
    Control::setBackColor(c);
    Cls();
}

void PictureBox::applyColors() {
    if (d_ && d_->w) d_->w->update();
}

void PictureBox::Cls() {
    if (d_->Empty()) return;
    const QSize size = d_->Size();
    const QImage& pic = picture_.image();
    const bool covers = !picture_.empty() && pic.width() >= size.width() && pic.height() >= size.height();
    if (covers && pic.format() == QImage::Format_RGB32) {
        // An opaque picture that covers the whole image is the image: shared until drawn upon.
        d_->plain.reset();
        d_->pending.clear();
        if (pic.size() == size) {
            d_->image = pic;
            d_->lazy = QSize();
            d_->source = QImage();
        } else {  // cut from the picture when it is first needed
            d_->image = QImage();
            d_->lazy = size;
            d_->source = pic;
        }
    } else {
        d_->MakePlain(size, ToQColor(BackColor()).rgb());
        if (!picture_.empty() && tilePicture_ && !covers) {
            DrawTiled(d_->Drawn(), pic);
        } else if (!picture_.empty()) {
            QPainter p(&d_->Drawn());
            p.drawImage(0, 0, pic);
        }
    }
    if (d_->w) d_->w->update();
}

std::int64_t PictureBox::Point(float x, float y) const {
    const int px = toPx(x), py = toPx(y);
    const QSize size = d_->Size();
    if (px < 0 || py < 0 || px >= size.width() || py >= size.height()) return -1;
    QRgb c = d_->Made().pixel(px, py);
    return std::int64_t(RGB(qRed(c), qGreen(c), qBlue(c)));
}

void PictureBox::PSet(float x, float y, Color c) {
    const int px = toPx(x), py = toPx(y);
    const QSize size = d_->Size();
    if (px < 0 || py < 0 || px >= size.width() || py >= size.height()) return;
    d_->Drawn().setPixel(px, py, ToQColor(c).rgb());
    if (d_->w) d_->w->update();
}

void PictureBox::PaintPicture(const Picture& pic, float x, float y, float w, float h, float sx, float sy,
                              float sw, float sh) {
    if (pic.empty() || d_->Empty()) return;
    const QImage& src = pic.image();
    QRect s(toPx(sx), toPx(sy), sw < 0 ? src.width() - toPx(sx) : toPx(sw),
            sh < 0 ? src.height() - toPx(sy) : toPx(sh));
    QRect dst(toPx(x), toPx(y), w < 0 ? s.width() : toPx(w), h < 0 ? s.height() : toPx(h));
    if (s.width() <= 0 || s.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    if (dst.size() == s.size()) {
        // Unscaled: the part of the source rectangle that lies inside the picture, 1:1.
        const QRect inside = s.intersected(src.rect());
        if (inside.isEmpty()) return;
        if (inside == s && dst == QRect(QPoint(0, 0), d_->Size()) && src.format() == QImage::Format_RGB32) {
            // An opaque part over the whole image is the image: read in place until drawn upon,
            // so that a hotspot's hatch costs no pixels of its own.
            d_->MakePlain(d_->Size(), ToQColor(BackColor()).rgb());
            d_->plain.reset();
            d_->source = PartInPlace(src, inside);
        } else {
            QPainter p(&d_->Drawn());
            p.drawImage(dst.topLeft() + (inside.topLeft() - s.topLeft()), src, inside);
        }
    } else {
        QPainter p(&d_->Drawn());
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRectF(dst), src, QRectF(s));
    }
    if (d_->w) d_->w->update();
}

void PictureBox::Line(float x1, float y1, float x2, float y2, Color c, LineKind kind) {
    if (d_->Empty()) return;
    const int ax = toPx(x1), ay = toPx(y1), bx = toPx(x2), by = toPx(y2);
    const QRect box(QPoint(std::min(ax, bx), std::min(ay, by)), QPoint(std::max(ax, bx), std::max(ay, by)));
    if (kind == BoxFilled &&
        (d_->Defer(box, ToQColor(c).rgb()) || FillOpaque(d_->Drawn(), box, ToQColor(c).rgb()))) {
        if (d_->w) d_->w->update();
        return;
    }
    QPainter p(&d_->Drawn());
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor col = ToQColor(c);
    if (kind == PlainLine) {
        // The last point is not drawn, so that lines joined end to end draw each joint once.
        if (ax == bx && ay == by) return;
        int ex = bx, ey = by;
        if (ay == by)
            ex += (bx > ax) ? -1 : 1;
        else if (ax == bx)
            ey += (by > ay) ? -1 : 1;
        p.setPen(QPen(col, 0));
        p.drawLine(ax, ay, ex, ey);
    } else {
        if (kind == BoxFilled) {
            p.fillRect(box, col);
        } else {
            p.setPen(QPen(col, 0));
            p.setBrush(Qt::NoBrush);
            // A cosmetic pen draws a QRect one pixel wider: give the inclusive corners.
            p.drawRect(QRect(box.topLeft(), QSize(box.width() - 1, box.height() - 1)));
        }
    }
    p.end();
    if (d_->w) d_->w->update();
}

std::optional<std::uint32_t> PictureBox::PlainColour() const {
    if (d_->Empty() || !d_->plain || !d_->source.isNull()) return std::nullopt;
    return *d_->plain | 0xFF000000u;
}

PixelVector PictureBox::CopyPixels(int x, int y, int w, int h) const {
    PixelVector out;
    if (w <= 0 || h <= 0) return out;
    out.assign(size_t(w) * size_t(h), 0xFF000000u);
    const QImage& img = d_->Made();
    // The columns of the block that lie inside the image.
    const int from = std::max(x, 0), to = std::min(x + w, img.width());
    for (int row = 0; row < h && from < to; ++row) {
        const int sy = y + row;
        if (sy < 0 || sy >= img.height()) continue;
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(sy));
        std::uint32_t* o = out.data() + size_t(row) * size_t(w) + size_t(from - x);
        for (int sx = from; sx < to; ++sx) *o++ = line[sx] | 0xFF000000u;
    }
    return out;
}

bool PictureBox::AdoptPixels(int x, int y, int w, int h, PixelVector& rgb) {
    if (x != 0 || y != 0 || QSize(w, h) != d_->Size() || rgb.size() != size_t(w) * size_t(h)) return false;
    auto* held = new PixelVector(std::move(rgb));
    for (auto& px : *held) px |= 0xFF000000u;
    d_->image = QImage(
        reinterpret_cast<uchar*>(held->data()), w, h, w * 4, QImage::Format_RGB32,
        [](void* p) { delete static_cast<PixelVector*>(p); }, held);
    d_->lazy = QSize();
    d_->source = QImage();
    d_->plain.reset();
    if (d_->w) d_->w->update();
    return true;
}

void PictureBox::DrawOpaquePixels(int x, int y, int w, int h, const std::uint32_t* rgb) {
    if (!rgb || w <= 0 || h <= 0 || d_->Empty()) return;
    QImage& img = d_->Drawn();
    const int from = std::max(x, 0), to = std::min(x + w, img.width());
    const int top = std::max(y, 0), bottom = std::min(y + h, img.height());
    for (int row = top; row < bottom && from < to; ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        const std::uint32_t* s = rgb + size_t(row - y) * size_t(w) + size_t(from - x);
        for (int col = from; col < to; ++col) line[col] = *s++ | 0xFF000000u;
    }
    if (d_->w) d_->w->update();
}

void PictureBox::DrawPixels(int x, int y, int w, int h, const std::uint32_t* argb, int destW, int destH) {
    if (!argb || w <= 0 || h <= 0 || destW <= 0 || destH <= 0 || d_->Empty()) return;
    QImage src(reinterpret_cast<const uchar*>(argb), w, h, w * 4, QImage::Format_ARGB32);
    QPainter p(&d_->Drawn());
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
        tilePicture_ = o->tilePicture_;
        scaleMode_ = o->scaleMode_;
        setBorderStyle(o->borderStyle_);
        picture_ = o->picture_;
        resizeImage();
        Cls();
    }
}

}  // namespace kelvo::platform
