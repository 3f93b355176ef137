#include "forms/surface_face.h"

namespace kelvo {

namespace {
surface::GlimmeraxOCXControl* CreateSurface(platform::Control* container) {
    return surface::GlimmeraxOCXControl::Create(container ? container->clientWidget() : nullptr);
}
}  // namespace

SurfaceFace::SurfaceFace(platform::Control* container) : SurfaceFace(container, CreateSurface(container)) {}

SurfaceFace::SurfaceFace(platform::Control* container, surface::GlimmeraxOCXControl* ocx)
    : Control(container, ocx->widget()), ocx_(ocx) {
    Move(0, 0, surface::kDesignWidth, surface::kDesignHeight);
}

// The surface goes with its window, which the platform control releases.
SurfaceFace::~SurfaceFace() = default;

surface::PicturePtr SurfaceFace::ToSurface(const platform::Picture& p) {
    if (p.empty()) return nullptr;
    // Read in place where the picture's format allows: a face and its mask, or many faces, then
    // share the picture's one set of pixels.
    if (const auto in = p.pixelsInPlace())
        return surface::StdPicture::View(p.widthPx(), p.heightPx(), in->first, in->stride, in->holder,
                                         in->opaque);
    auto s = surface::StdPicture::Create(p.widthPx(), p.heightPx());
    s->Pixels = p.argb();
    return s;
}

platform::Picture SurfaceFace::FromSurface(const surface::PicturePtr& p) {
    if (!p || p->Width <= 0 || p->Height <= 0) return platform::Picture();
    return platform::Picture::FromArgb(p->Width, p->Height, p->Row(0), p->Stride());
}

platform::Picture SurfaceFace::Picture() const { return FromSurface(ocx_->Picture()); }
bool SurfaceFace::setPicture(const platform::Picture& p) { return ocx_->setPicture(ToSurface(p)); }
platform::Picture SurfaceFace::MaskPicture() const { return FromSurface(ocx_->MaskPicture()); }
bool SurfaceFace::setMaskPicture(const platform::Picture& p) { return ocx_->setMaskPicture(ToSurface(p)); }

void SurfaceFace::setBackColor(platform::Color c) {
    Control::setBackColor(c);
    ocx_->setBackColor(c);
}

int SurfaceFace::clientOffsetPx() const { return ocx_->BorderStyle() == 1 ? 2 : 0; }

bool SurfaceFace::LoadFromBag(const surface::PropertyBag& bag) {
    float w = 0, h = 0;
    surface::ReadExtent(bag, w, h);
    Move(Left(), Top(), w, h);
    const bool ok = ocx_->UserControl_ReadProperties(bag);
    Control::setBackColor(ocx_->BackColor());
    return ok;
}

void SurfaceFace::copyDesign(const platform::Control& from) {
    Control::copyDesign(from);
    const auto& t = static_cast<const SurfaceFace&>(from);
    surface::PropertyBag bag;
    t.ocx_->UserControl_WriteProperties(bag);
    ocx_->UserControl_ReadProperties(bag);
    Control::setBackColor(ocx_->BackColor());
}

}  // namespace kelvo
