#pragma once
// The surface control (glimmerax) hosted on Form1 as a member of the RTB() and Hotspot()
// arrays: the host supplies position, size, visibility, layer order, tooltip and the array
// index (the platform control around it), the surface supplies pictures, mask and drawing.
// Pictures cross over as copies of their pixels.

#include <cstdint>

#include "glimmerax.h"
#include "platform/core/control.h"
#include "platform/pictures/picture.h"
#include "property_bag.h"

namespace kelvo {

class SurfaceFace : public platform::Control {
public:
    explicit SurfaceFace(platform::Control* container);
    ~SurfaceFace() override;

    surface::GlimmeraxOCXControl& ocx() const { return *ocx_; }

    platform::Picture Picture() const;
    bool setPicture(const platform::Picture& p);
    platform::Picture MaskPicture() const;
    bool setMaskPicture(const platform::Picture& p);
    std::int32_t MaskColor() const { return ocx_->MaskColor(); }
    bool setMaskColor(std::int32_t c) { return ocx_->setMaskColor(c); }
    std::int16_t BackStyle() const { return ocx_->BackStyle(); }
    bool setBackStyle(std::int16_t s) { return ocx_->setBackStyle(s); }
    std::int16_t BorderStyle() const { return ocx_->BorderStyle(); }
    bool setBorderStyle(std::int16_t s) { return ocx_->setBorderStyle(s); }
    void setBackColor(platform::Color c) override;
    void RefreshSurface() { ocx_->Refresh(); }

    // Loads the instance from a stored bag: its extent, then the control's own properties.
    bool LoadFromBag(const surface::PropertyBag& bag);
    // A new member starts from every stored property of its template.
    void copyDesign(const platform::Control& from) override;

    // Between the two picture types.
    static surface::PicturePtr ToSurface(const platform::Picture& p);
    static platform::Picture FromSurface(const surface::PicturePtr& p);

private:
    SurfaceFace(platform::Control* container, surface::GlimmeraxOCXControl* ocx);
    // The surface raises its mouse events from inside its border, so a bordered text face
    // reports the same X, Y as the surface itself would.
    int clientOffsetPx() const override;
    surface::GlimmeraxOCXControl* ocx_;
};

}  // namespace kelvo
