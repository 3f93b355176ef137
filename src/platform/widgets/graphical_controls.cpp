/*
 * The image control and the shape, each drawn by a small paint widget that reads its control's
 * state at every paint. The image widget is made late and keeps a pointer to the control's picture
 * and a copy of the stretch flag; the shape widget is made at once and reads every style and
 * colour from the Shape itself. Setters therefore only store the value and call Refresh to
 * repaint.
 */
#include "platform/widgets/graphical_controls.h"

#include <QPainter>

#include "platform/core/platform_p.h"

namespace kelvo::platform {

// ---------------------------------------------------------------------------------------------
// Image

namespace {
class ImageWidget : public QWidget {
public:
    // Points at the owning ImageControl's picture_ field, so replacing the picture needs only a
    // repaint.
    const Picture* pic = nullptr;
    bool stretch = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!pic || pic->empty()) return;
        QPainter p(this);
        // Stretched, the picture is scaled to the whole widget; otherwise it is drawn at its own
        // size from the top-left and clipped.
        if (stretch)
            p.drawImage(rect(), pic->image());
        else
            p.drawImage(0, 0, pic->image());
    }
};
}  // namespace

ImageControl::ImageControl(Control* container) : Control(container, Deferred{}) { makeWidgetIfShown(); }
QWidget* ImageControl::makeWidget() {
    auto* w = MakeWidget<ImageWidget>();
    w->pic = &picture_;
    w->stretch = stretch_;
    return w;
}
void ImageControl::setPicture(const Picture& p) {
    picture_ = p;
    // Without Stretch the control resizes to the picture; an empty picture keeps the present size.
    if (!stretch_ && !p.empty()) {
        setWidth(p.WidthTwips());
        setHeight(p.HeightTwips());
    }
    Refresh();
}
void ImageControl::setStretch(bool s) {
    stretch_ = s;
    if (auto* w = static_cast<ImageWidget*>(madeWidget())) w->stretch = s;
    Refresh();
}
void ImageControl::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const ImageControl*>(&from)) {
        setStretch(o->stretch_);
        // Assigned directly rather than through setPicture, so the size copied by
        // Control::copyDesign is not replaced by the picture's size.
        picture_ = o->picture_;
        Refresh();
    }
}

// ---------------------------------------------------------------------------------------------
// Shape

namespace {
class ShapeWidget : public QWidget {
public:
    Shape* s = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!s) return;
        QPainter p(this);
        const QRect r = rect();
        // Layers paint in order: opaque BackColor, then the fill pattern over it, then the border.
        if (s->BackStyle() == 1) p.fillRect(r, ToQColor(s->BackColor()));
        static const Qt::BrushStyle fills[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                               Qt::VerPattern,   Qt::BDiagPattern,    Qt::FDiagPattern,
                                               Qt::CrossPattern, Qt::DiagCrossPattern};
        const int fs = s->FillStyle();
        // FillStyle 1 (transparent) and any value outside 0..7 draw no fill.
        if (fs >= 0 && fs <= 7 && fs != 1) p.fillRect(r, QBrush(ToQColor(s->FillColor()), fills[fs]));
        const int bs = s->BorderStyle();
        if (bs == 0) return;
        static const Qt::PenStyle pens[] = {Qt::NoPen,       Qt::SolidLine,      Qt::DashLine, Qt::DotLine,
                                            Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
        QPen pen(ToQColor(s->BorderColor()));
        // A zero-width pen is one pixel wide at any scale.
        pen.setWidth(0);  // one pixel
        // Style 6 draws as a plain solid line, and so does any value outside 0..6.
        pen.setStyle(bs >= 0 && bs <= 6 ? pens[bs] : Qt::SolidLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Shrunk by one so the right and bottom lines fall inside the widget: a 20x10 widget gets
        // a border from (0,0) to (19,9).
        p.drawRect(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
    }
};
}  // namespace

Shape::Shape(Control* container) : Control(container, MakeWidget<ShapeWidget>()) {
    auto* w = static_cast<ShapeWidget*>(widget());
    w->s = this;
    // Mouse events go to whatever lies under the shape.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
}
void Shape::setBackStyle(int s) {
    backStyle_ = s;
    Refresh();
}
void Shape::setBorderColor(Color c) {
    borderColor_ = c;
    Refresh();
}
void Shape::setBorderStyle(int s) {
    borderStyle_ = s;
    Refresh();
}
void Shape::setFillColor(Color c) {
    fillColor_ = c;
    Refresh();
}
void Shape::setFillStyle(int s) {
    fillStyle_ = s;
    Refresh();
}
// Colours are read at paint time, so a repaint is all a colour change needs.
void Shape::applyColors() { Refresh(); }
void Shape::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const Shape*>(&from)) {
        backStyle_ = o->backStyle_;
        borderColor_ = o->borderColor_;
        borderStyle_ = o->borderStyle_;
        fillColor_ = o->fillColor_;
        fillStyle_ = o->fillStyle_;
        Refresh();
    }
}

}  // namespace kelvo::platform
