#include "user_control.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "glimmerax.h"
#include "shared/vb_codes.h"

namespace kelvo::surface {

namespace {

constexpr double kTwipsPerPixel = 15.0;

bool ValidColour(OLE_COLOR c) { return IsSystemColor(c) ? IsKnownSystemColor(c) : (c >> 24) <= 0x02; }

std::uint32_t RgbToBgr(QRgb rgb) { return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16); }
QRgb BgrToRgb(std::uint32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Binary raster operation (codes 1-16): bit (pen<<1 | dest) of code-1 gives the result bit.
std::uint32_t Rop2(int code, std::uint32_t pen, std::uint32_t dst) {
    unsigned t = static_cast<unsigned>(code - 1);
    std::uint32_t r = 0;
    if (t & 1) r |= ~pen & ~dst;
    if (t & 2) r |= ~pen & dst;
    if (t & 4) r |= pen & ~dst;
    if (t & 8) r |= pen & dst;
    return r & 0xFFFFFFu;
}

// Ternary raster operation: bit (pattern<<2 | source<<1 | dest) of the code's third byte.
std::uint32_t Rop3(std::uint32_t code, std::uint32_t pat, std::uint32_t src, std::uint32_t dst) {
    unsigned t = (code >> 16) & 0xFF;
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(t & (1u << i))) continue;
        std::uint32_t p = (i & 4) ? pat : ~pat;
        std::uint32_t s = (i & 2) ? src : ~src;
        std::uint32_t d = (i & 1) ? dst : ~dst;
        r |= p & s & d;
    }
    return r & 0xFFFFFFu;
}

constexpr std::uint32_t kSrcCopy = 0x00CC0020u;

std::int16_t ButtonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

std::int16_t ButtonBits(Qt::MouseButtons b) {
    std::int16_t r = 0;
    if (b & Qt::LeftButton) r |= 1;
    if (b & Qt::RightButton) r |= 2;
    if (b & Qt::MiddleButton) r |= 4;
    return r;
}

std::int16_t VbKeyCode(const QKeyEvent* e) {
    return static_cast<std::int16_t>(kelvo::VbKeyCode(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0));
}

// The character a key press types, 0 when it types none (or none in the one-byte range).
std::int16_t VbKeyAscii(const QKeyEvent* e) {
    // The Delete key arrives with DEL as its text, yet it types no character.
    if (e->key() == Qt::Key_Delete) return 0;
    const QString t = e->text();
    if (!t.isEmpty()) {
        char16_t c = t.at(0).unicode();
        return c <= 0xFF ? static_cast<std::int16_t>(c) : 0;
    }
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return static_cast<std::int16_t>(e->key() - Qt::Key_A + 1);
    return 0;
}

std::int32_t EffectsOf(Qt::DropActions a) {
    std::int32_t r = 0;
    if (a & Qt::CopyAction) r |= vbDropEffectCopy;
    if (a & Qt::MoveAction) r |= vbDropEffectMove;
    return r;
}

Qt::DropAction ActionOf(std::int32_t effect, Qt::DropActions allowed) {
    if ((effect & vbDropEffectMove) && (allowed & Qt::MoveAction)) return Qt::MoveAction;
    if ((effect & vbDropEffectCopy) && (allowed & Qt::CopyAction)) return Qt::CopyAction;
    return Qt::IgnoreAction;
}

constexpr const char* kRtfMime = "text/rtf";

std::unique_ptr<DataObject> DataFromMime(const QMimeData* mime) {
    auto d = std::make_unique<DataObject>();
    if (!mime) return d;
    if (mime->hasText()) d->SetData(DataObject::Value{mime->text().toStdString()}, vbCFText);
    if (mime->hasFormat(kRtfMime)) d->SetData(DataObject::Value{mime->data(kRtfMime).toStdString()}, vbCFRTF);
    if (mime->hasImage()) {
        QImage img = qvariant_cast<QImage>(mime->imageData());
        if (!img.isNull()) d->SetData(DataObject::Value{FromImage(img)}, vbCFBitmap);
    }
    for (const QUrl& u : mime->urls())
        if (u.isLocalFile()) d->Files.push_back(u.toLocalFile().toStdString());
    return d;
}

// Hands a drag target the source's data object, asking for declared data only when it is read.
class DataObjectMime : public QMimeData {
public:
    explicit DataObjectMime(DataObject* data) : data_(data) {}

    QStringList formats() const override {
        QStringList out;
        for (std::int16_t f : data_->formats()) {
            if (f == vbCFText) out << "text/plain";
            if (f == vbCFRTF) out << kRtfMime;
            if (f == vbCFBitmap || f == vbCFDIB) out << "application/x-qt-image";
            if (f == vbCFFiles) out << "text/uri-list";
        }
        return out;
    }

protected:
    QVariant retrieveData(const QString& mime, QMetaType) const override {
        auto text = [&](std::int16_t f) -> QVariant {
            auto v = data_->GetData(f);
            if (v && std::holds_alternative<std::string>(*v))
                return QByteArray::fromStdString(std::get<std::string>(*v));
            return {};
        };
        if (mime == "text/plain") {
            QVariant v = text(vbCFText);
            return v.isValid() ? QVariant(QString::fromUtf8(v.toByteArray())) : v;
        }
        if (mime == kRtfMime) return text(vbCFRTF);
        if (mime == "application/x-qt-image") {
            auto v = data_->GetData(vbCFBitmap);
            if (!v) v = data_->GetData(vbCFDIB);
            if (v && std::holds_alternative<PicturePtr>(*v) && std::get<PicturePtr>(*v))
                return ToImage(*std::get<PicturePtr>(*v));
            return {};
        }
        if (mime == "text/uri-list") {
            QList<QVariant> urls;
            for (const auto& f : data_->Files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
            return urls;
        }
        return {};
    }

private:
    DataObject* data_;
};

}  // namespace

QImage ToImage(const StdPicture& p) {
    QImage img(p.Width, p.Height, QImage::Format_ARGB32);
    if (img.isNull()) return img;
    for (int y = 0; y < p.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < p.Width; ++x) line[x] = p.pixel(x, y);
    }
    return img;
}

PicturePtr FromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    auto p = StdPicture::Create(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) p->setPixel(x, y, line[x]);
    }
    return p;
}

QColor ToQColor(std::uint32_t bgr) { return QColor(BgrToRgb(bgr)); }

UserControl::UserControl(QWidget* window, GlimmeraxOCXControl* control)
    : Font(std::make_shared<StdFont>()), window_(window), control_(control) {
    window_->setMouseTracking(true);
    window_->setFocusPolicy(Qt::StrongFocus);
}

bool UserControl::setBackColor(OLE_COLOR c) {
    if (!ValidColour(c)) return false;
    BackColor = c;
    faceChanged();
    repaintLater();
    return true;
}

bool UserControl::setForeColor(OLE_COLOR c) {
    if (!ValidColour(c)) return false;
    ForeColor = c;
    return true;
}

bool UserControl::setFillColor(OLE_COLOR c) {
    if (!ValidColour(c)) return false;
    FillColor = c;
    return true;
}

void UserControl::setEnabled(bool on) {
    enabled_ = on;
    window_->setEnabled(on);
}

bool UserControl::setFont(FontPtr font) {
    if (!font) return false;
    Font = std::move(font);
    return true;
}

bool UserControl::setFontName(const std::string& name) {
    // An empty name (what a bag without the key hands on) keeps the current face.
    if (!name.empty()) Font->Name = name;
    return true;
}

bool UserControl::setFontSize(float size) {
    if (!std::isfinite(size) || size > 2160.0f) return false;
    // Zero or less (a bag without the key) keeps the current size.
    if (size > 0) Font->Size = size;
    return true;
}

bool UserControl::setBackStyle(std::int16_t v) {
    if (v != 0 && v != 1) return false;
    backStyle_ = v;
    updateMask();
    repaintLater();
    return true;
}

bool UserControl::setBorderStyle(std::int16_t v) {
    if (v != 0 && v != 1) return false;
    if (v == borderStyle_) return true;
    borderStyle_ = v;
    resized();
    repaintLater();
    return true;
}

bool UserControl::setDrawMode(std::int16_t v) {
    if (v < 1 || v > 16) return false;
    drawMode_ = v;
    return true;
}

bool UserControl::setDrawStyle(std::int16_t v) {
    if (v < 0 || v > 6) return false;
    drawStyle_ = v;
    return true;
}

bool UserControl::setDrawWidth(std::int16_t v) {
    if (v < 1) return false;
    drawWidth_ = v;
    return true;
}

bool UserControl::setFillStyle(std::int16_t v) {
    if (v < 0 || v > 7) return false;
    fillStyle_ = v;
    return true;
}

void UserControl::setMaskColor(std::int32_t v) {
    if (v != maskColor_) maskShapeStale_ = true;
    maskColor_ = v;
    updateMask();
}

void UserControl::setMaskPicture(PicturePtr p) {
    maskPicture_ = std::move(p);
    maskShapeStale_ = true;
    updateMask();
    repaintLater();
}

void UserControl::setPicture(PicturePtr p) {
    picture_ = std::move(p);
    faceChanged();
    repaintLater();
}

void UserControl::setMouseIcon(PicturePtr p) {
    mouseIcon_ = std::move(p);
    updateCursor();
}

bool UserControl::setMousePointer(std::int16_t v) {
    if (!((v >= 0 && v <= 15) || v == 99)) return false;
    mousePointer_ = v;
    updateCursor();
    return true;
}

bool UserControl::setOLEDropMode(std::int16_t v) {
    if (v != 0 && v != 1) return false;
    oleDropMode_ = v;
    window_->setAcceptDrops(v == 1);
    return true;
}

bool UserControl::setPaletteMode(std::int16_t v) {
    if (v < 0 || v > 5) return false;
    paletteMode_ = v;
    return true;
}

void UserControl::setRightToLeft(bool on) {
    rightToLeft_ = on;
    window_->setLayoutDirection(on ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---- scale ----

QRect UserControl::clientRect() const {
    const int b = borderStyle_ == 1 ? 2 : 0;
    QRect r(b, b, window_->width() - 2 * b, window_->height() - 2 * b);
    if (r.width() < 0) r.setWidth(0);
    if (r.height() < 0) r.setHeight(0);
    return r;
}

namespace {
double ModeTwipsPerUnit(std::int16_t mode, bool vertical) {
    switch (mode) {
        case 2:
            return 20.0;
        case 3:
            return kTwipsPerPixel;
        case 4:
            return vertical ? 240.0 : 120.0;
        case 5:
            return 1440.0;
        case 6:
            return 1440.0 / 25.4;
        case 7:
            return 1440.0 / 2.54;
        default:
            return 1.0;
    }
}
}  // namespace

double UserControl::twipsPerUnitX() const {
    if (scaleMode_ != 0) return ModeTwipsPerUnit(scaleMode_, false);
    return clientRect().width() * kTwipsPerPixel / scaleWidth_;
}

double UserControl::twipsPerUnitY() const {
    if (scaleMode_ != 0) return ModeTwipsPerUnit(scaleMode_, true);
    return clientRect().height() * kTwipsPerPixel / scaleHeight_;
}

float UserControl::ScaleWidth() const {
    if (scaleMode_ == 0) return scaleWidth_;
    return static_cast<float>(clientRect().width() * kTwipsPerPixel / ModeTwipsPerUnit(scaleMode_, false));
}

float UserControl::ScaleHeight() const {
    if (scaleMode_ == 0) return scaleHeight_;
    return static_cast<float>(clientRect().height() * kTwipsPerPixel / ModeTwipsPerUnit(scaleMode_, true));
}

namespace {
bool UsableScale(float v) { return std::isfinite(v); }
}  // namespace

bool UserControl::setScaleWidth(float v) {
    if (!UsableScale(v) || v == 0) return false;
    if (v == ScaleWidth()) return true;
    scaleHeight_ = ScaleHeight();
    scaleWidth_ = v;
    scaleMode_ = 0;
    return true;
}

bool UserControl::setScaleHeight(float v) {
    if (!UsableScale(v) || v == 0) return false;
    if (v == ScaleHeight()) return true;
    scaleWidth_ = ScaleWidth();
    scaleHeight_ = v;
    scaleMode_ = 0;
    return true;
}

bool UserControl::setScaleLeft(float v) {
    if (!UsableScale(v)) return false;
    if (v == scaleLeft_) return true;
    scaleWidth_ = ScaleWidth();
    scaleHeight_ = ScaleHeight();
    scaleLeft_ = v;
    scaleMode_ = 0;
    return true;
}

bool UserControl::setScaleTop(float v) {
    if (!UsableScale(v)) return false;
    if (v == scaleTop_) return true;
    scaleWidth_ = ScaleWidth();
    scaleHeight_ = ScaleHeight();
    scaleTop_ = v;
    scaleMode_ = 0;
    return true;
}

bool UserControl::setScaleMode(std::int16_t v) {
    if (v < 0 || v > 7) return false;
    if (v == 0) {
        scaleWidth_ = ScaleWidth();
        scaleHeight_ = ScaleHeight();
    } else {
        scaleLeft_ = 0;
        scaleTop_ = 0;
    }
    scaleMode_ = v;
    return true;
}

float UserControl::toScaleX(double px) const {
    double t = twipsPerUnitX();
    return static_cast<float>(scaleLeft_ + (t != 0 && std::isfinite(t) ? px * kTwipsPerPixel / t : 0.0));
}

float UserControl::toScaleY(double px) const {
    double t = twipsPerUnitY();
    return static_cast<float>(scaleTop_ + (t != 0 && std::isfinite(t) ? px * kTwipsPerPixel / t : 0.0));
}

double UserControl::fromScaleX(float x) const { return (x - scaleLeft_) * twipsPerUnitX() / kTwipsPerPixel; }
double UserControl::fromScaleY(float y) const { return (y - scaleTop_) * twipsPerUnitY() / kTwipsPerPixel; }

// ---- drawing ----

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

const QImage& UserControl::face() const {
    const QSize size = clientRect().size();
    if (!faceStale_ && face_.size() == size) return face_;
    // Opaque: the background is filled first.
    face_ = QImage(size, QImage::Format_RGB32);
    faceStale_ = false;
    if (face_.isNull()) return face_;
    face_.fill(BgrToRgb(ResolveOleColor(BackColor)));
    QPainter p(&face_);
    if (picture_) p.drawImage(0, 0, ToImage(*picture_));
    if (!layer_.isNull()) p.drawImage(0, 0, layer_);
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
    // Only the part asked for; the window's mask keeps a transparent control to its opaque pixels.
    const QRect part = e->rect() & c;
    const QImage& client = face();
    if (!part.isEmpty() && !client.isNull())
        p.drawImage(part.topLeft(), client, part.translated(-c.topLeft()));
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

const QRegion& UserControl::maskShape() {
    if (!maskShapeStale_) return maskShape_;
    maskShapeStale_ = false;
    // One rectangle per run of opaque pixels in a row, handed over at once in the order a region
    // keeps them (a row repeating the one above only makes that row's rectangles taller): adding
    // them one by one costs a region operation each, thousands for a hatch.
    std::vector<QRect> rects;
    std::size_t band = 0;  // where the previous row's rectangles begin
    const StdPicture& m = *maskPicture_;
    const std::uint32_t key = ResolveOleColor(static_cast<OLE_COLOR>(maskColor_));
    auto hole = [&](int x, int y) {
        const std::uint32_t argb = m.pixel(x, y);
        return (argb >> 24) == 0 || RgbToBgr(argb) == key;
    };
    for (int y = 0; y < m.Height; ++y) {
        const std::size_t row = rects.size();
        for (int x = 0; x < m.Width;) {
            while (x < m.Width && hole(x, y)) ++x;
            const int start = x;
            while (x < m.Width && !hole(x, y)) ++x;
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
    maskShape_ = QRegion();
    if (!rects.empty()) maskShape_.setRects(rects.data(), static_cast<int>(rects.size()));
    return maskShape_;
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

void UserControl::updateCursor() {
    static const Qt::CursorShape shapes[16] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor};
    if (mousePointer_ == 0) {
        window_->unsetCursor();
    } else if (mousePointer_ == 99) {
        if (mouseIcon_ && mouseIcon_->Width > 0) {
            QPixmap pm = QPixmap::fromImage(ToImage(*mouseIcon_));
            window_->setCursor(QCursor(pm, mouseIcon_->HotSpotX, mouseIcon_->HotSpotY));
        } else {
            window_->unsetCursor();
        }
    } else {
        window_->setCursor(QCursor(shapes[mousePointer_]));
    }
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

// Source-over of one ARGB pixel onto another.
QRgb Over(QRgb src, QRgb dst) {
    const int sa = qAlpha(src);
    if (sa == 255) return src;
    if (sa == 0) return dst;
    const int da = qAlpha(dst);
    const int oa = sa + da * (255 - sa) / 255;
    if (oa == 0) return 0;
    auto mix = [&](int s, int d) { return (s * sa + d * da * (255 - sa) / 255) / oa; };
    return qRgba(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)), mix(qBlue(src), qBlue(dst)), oa);
}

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

bool UserControl::PopupMenu(QMenu* menu, std::optional<std::int16_t> flags, std::optional<float> x,
                            std::optional<float> y, QAction* defaultMenu) {
    if (!menu) return false;
    QPoint pos = QCursor::pos();
    if (x || y) {
        // A coordinate left out stays the pointer's.
        const QRect c = clientRect();
        auto px = [](double v) {
            return static_cast<int>(std::isfinite(v) ? std::clamp(std::round(v), -1e6, 1e6) : 0.0);
        };
        QPoint local = window_->mapFromGlobal(pos);
        if (x) local.setX(c.left() + px(fromScaleX(*x)));
        if (y) local.setY(c.top() + px(fromScaleY(*y)));
        pos = window_->mapToGlobal(local);
    }
    const int f = flags ? *flags : 0;
    if (f & 4)
        pos.rx() -= menu->sizeHint().width() / 2;
    else if (f & 8)
        pos.rx() -= menu->sizeHint().width();
    if (defaultMenu) menu->setDefaultAction(defaultMenu);
    menu->exec(pos);
    return true;
}

void UserControl::OLEDrag() {
    QPointer<QWidget> alive(window_);
    DataObject data;
    std::int32_t allowed = vbDropEffectCopy | vbDropEffectMove;
    control_->UserControl_OLEStartDrag(data, allowed);
    if (!alive) return;
    std::int32_t effect = vbDropEffectNone;
    // A drag runs while a button is held; without one there is nothing to carry out.
    if (allowed != vbDropEffectNone && !data.formats().empty() &&
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        data.RequestData = [this, alive](DataObject& d, std::int16_t& format) {
            if (alive) control_->UserControl_OLESetData(d, format);
        };
        auto* drag = new QDrag(window_);
        drag->setMimeData(new DataObjectMime(&data));
        QObject::connect(drag, &QDrag::actionChanged, window_, [this, alive](Qt::DropAction a) {
            if (!alive) return;
            std::int32_t e = EffectsOf(a);
            bool defaults = true;
            control_->UserControl_OLEGiveFeedback(e, defaults);
        });
        Qt::DropActions actions;
        if (allowed & vbDropEffectCopy) actions |= Qt::CopyAction;
        if (allowed & vbDropEffectMove) actions |= Qt::MoveAction;
        effect = EffectsOf(drag->exec(actions));
        if (!alive) return;
    }
    control_->UserControl_OLECompleteDrag(effect);
}

// ---- events ----

std::int16_t UserControl::shiftBits(Qt::KeyboardModifiers m) const {
    std::int16_t r = 0;
    if (m & Qt::ShiftModifier) r |= 1;
    if (m & Qt::ControlModifier) r |= 2;
    if (m & Qt::AltModifier) r |= 4;
    return r;
}

void UserControl::mousePress(QMouseEvent* e) {
    // Only the left, right and middle buttons have a Button code; the others raise nothing.
    if (ButtonCode(e->button()) == 0) return;
    const QPointF at = e->position() - clientRect().topLeft();
    std::int16_t button = ButtonCode(e->button());
    std::int16_t shift = shiftBits(e->modifiers());
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    afterDoubleClick_ = false;
    control_->UserControl_MouseDown(button, shift, x, y);
}

void UserControl::mouseRelease(QMouseEvent* e) {
    if (ButtonCode(e->button()) == 0) return;
    QPointer<QWidget> alive(window_);
    const QPointF at = e->position() - clientRect().topLeft();
    std::int16_t button = ButtonCode(e->button());
    std::int16_t shift = shiftBits(e->modifiers());
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    const bool inside = window_->rect().contains(e->position().toPoint());
    const bool wasDouble = afterDoubleClick_;
    afterDoubleClick_ = false;
    control_->UserControl_MouseUp(button, shift, x, y);
    if (!alive) return;
    if (inside && !wasDouble) control_->UserControl_Click();
}

void UserControl::mouseDoubleClick(QMouseEvent* e) {
    if (ButtonCode(e->button()) == 0) return;
    // The second press of a double click raises DblClick in place of MouseDown.
    afterDoubleClick_ = true;
    control_->UserControl_DblClick();
}

void UserControl::mouseMove(QMouseEvent* e) {
    const QPointF at = e->position() - clientRect().topLeft();
    std::int16_t button = ButtonBits(e->buttons());
    std::int16_t shift = shiftBits(e->modifiers());
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    control_->UserControl_MouseMove(button, shift, x, y);
}

void UserControl::keyPress(QKeyEvent* e) {
    QPointer<QWidget> alive(window_);
    std::int16_t code = VbKeyCode(e);
    std::int16_t shift = shiftBits(e->modifiers());
    control_->UserControl_KeyDown(code, shift);
    if (!alive) return;
    std::int16_t ascii = VbKeyAscii(e);
    if (ascii != 0) control_->UserControl_KeyPress(ascii);
    e->accept();
}

void UserControl::keyRelease(QKeyEvent* e) {
    e->accept();
    // The window system repeats a held key as release-press pairs; the key is not up until the real release.
    if (e->isAutoRepeat()) return;
    std::int16_t code = VbKeyCode(e);
    std::int16_t shift = shiftBits(e->modifiers());
    control_->UserControl_KeyUp(code, shift);
}

bool UserControl::raiseDragOver(QDropEvent* e, std::int16_t state) {
    QPointer<QWidget> alive(window_);
    if (!dropData_) dropData_ = DataFromMime(e->mimeData());
    std::int32_t effect = EffectsOf(e->possibleActions());
    std::int16_t button = ButtonBits(e->buttons());
    std::int16_t shift = shiftBits(e->modifiers());
    const QPointF at = e->position() - clientRect().topLeft();
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    control_->UserControl_OLEDragOver(*dropData_, effect, button, shift, x, y, state);
    if (!alive) return false;
    const Qt::DropAction a = ActionOf(effect, e->possibleActions());
    if (a == Qt::IgnoreAction) {
        e->ignore();
    } else {
        e->setDropAction(a);
        e->accept();
    }
    return true;
}

void UserControl::dragEnter(QDragEnterEvent* e) {
    if (oleDropMode_ != 1) {
        e->ignore();
        return;
    }
    dropData_ = DataFromMime(e->mimeData());
    if (!raiseDragOver(e, 0)) return;
    // Keep receiving moves even after a first "no drop": the host may answer otherwise over another point.
    e->accept();
}

void UserControl::dragMove(QDragMoveEvent* e) {
    if (oleDropMode_ != 1) {
        e->ignore();
        return;
    }
    raiseDragOver(e, 2);
}

void UserControl::dragLeave(QDragLeaveEvent*) {
    if (oleDropMode_ != 1 || !dropData_) return;
    QPointer<QWidget> alive(window_);
    std::int32_t effect = vbDropEffectNone;
    std::int16_t button = ButtonBits(QGuiApplication::mouseButtons());
    std::int16_t shift = shiftBits(QGuiApplication::keyboardModifiers());
    float x = 0, y = 0;
    std::int16_t state = 1;
    control_->UserControl_OLEDragOver(*dropData_, effect, button, shift, x, y, state);
    if (alive) dropData_.reset();
}

void UserControl::drop(QDropEvent* e) {
    if (oleDropMode_ != 1) {
        e->ignore();
        return;
    }
    QPointer<QWidget> alive(window_);
    auto data = dropData_ ? std::move(dropData_) : DataFromMime(e->mimeData());
    std::int32_t effect = EffectsOf(e->possibleActions());
    std::int16_t button = ButtonBits(e->buttons());
    std::int16_t shift = shiftBits(e->modifiers());
    const QPointF at = e->position() - clientRect().topLeft();
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    control_->UserControl_OLEDragDrop(*data, effect, button, shift, x, y);
    if (!alive) return;
    const Qt::DropAction a = ActionOf(effect, e->possibleActions());
    if (a == Qt::IgnoreAction) {
        e->ignore();
    } else {
        e->setDropAction(a);
        e->accept();
    }
}

}  // namespace kelvo::surface
