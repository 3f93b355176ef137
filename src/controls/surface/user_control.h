#pragma once
// The surface that each control instance owns: its window's background and border, picture, mask
// picture and mask colour, font, drawing state, scale, mouse pointer and drop-target mode. It keeps
// the state, draws, decides what the mouse hits and turns window events into the surface's events.
// It sends no change notifications: that is the control's business.

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "std_objects.h"

class QMenu;
class QAction;
class QPainter;

namespace kelvo::surface {

class GlimmeraxOCXControl;

// A pixel of the surface is 15 twips, as on a 96-dpi screen.
inline constexpr double kTwipsPerPixel = 15.0;

class UserControl {
public:
    UserControl(QWidget* window, GlimmeraxOCXControl* control);

    // Value properties. Setters return false when they refuse the value (nothing changes then).
    OLE_COLOR BackColor = 0x8000000Fu;
    OLE_COLOR ForeColor = 0x80000012u;
    OLE_COLOR FillColor = 0;
    bool setBackColor(OLE_COLOR c);
    bool setForeColor(OLE_COLOR c);
    bool setFillColor(OLE_COLOR c);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);

    FontPtr Font;  // never null
    bool setFont(FontPtr font);
    bool setFontName(const std::string& name);
    bool setFontSize(float size);
    bool FontTransparent = true;

    std::int16_t BackStyle() const { return backStyle_; }
    bool setBackStyle(std::int16_t v);
    std::int16_t BorderStyle() const { return borderStyle_; }
    bool setBorderStyle(std::int16_t v);
    std::int16_t Appearance() const { return 1; }
    bool AutoRedraw = false;
    bool ClipControls() const { return true; }

    float CurrentX = 0;
    float CurrentY = 0;
    std::int16_t DrawMode() const { return drawMode_; }
    bool setDrawMode(std::int16_t v);
    std::int16_t DrawStyle() const { return drawStyle_; }
    bool setDrawStyle(std::int16_t v);
    std::int16_t DrawWidth() const { return drawWidth_; }
    bool setDrawWidth(std::int16_t v);
    std::int16_t FillStyle() const { return fillStyle_; }
    bool setFillStyle(std::int16_t v);

    std::int32_t MaskColor() const { return maskColor_; }
    void setMaskColor(std::int32_t v);
    PicturePtr MaskPicture() const { return maskPicture_; }
    void setMaskPicture(PicturePtr p);
    PicturePtr Picture() const { return picture_; }
    void setPicture(PicturePtr p);
    PicturePtr MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(PicturePtr p);
    std::int16_t MousePointer() const { return mousePointer_; }
    bool setMousePointer(std::int16_t v);
    std::int16_t OLEDropMode() const { return oleDropMode_; }
    bool setOLEDropMode(std::int16_t v);
    PicturePtr Palette;
    std::int16_t PaletteMode() const { return paletteMode_; }
    bool setPaletteMode(std::int16_t v);
    bool RightToLeft() const { return rightToLeft_; }
    void setRightToLeft(bool on);

    // Scale: in user mode (0) the four numbers are kept and stretch with the window; in the other modes
    // ScaleLeft and ScaleTop are 0 and the size follows the client area. Assigning one of the four
    // numbers a value that changes the coordinate system switches to user mode.
    float ScaleHeight() const;
    bool setScaleHeight(float v);
    float ScaleLeft() const { return scaleLeft_; }
    bool setScaleLeft(float v);
    std::int16_t ScaleMode() const { return scaleMode_; }
    bool setScaleMode(std::int16_t v);
    float ScaleTop() const { return scaleTop_; }
    bool setScaleTop(float v);
    float ScaleWidth() const;
    bool setScaleWidth(float v);

    void Refresh();
    void OLEDrag();
    bool PaintPicture(const PicturePtr& picture, float x1, float y1, std::optional<float> width1,
                      std::optional<float> height1, std::optional<float> x2, std::optional<float> y2,
                      std::optional<float> width2, std::optional<float> height2,
                      std::optional<std::int32_t> opcode);
    std::int32_t Point(float x, float y);
    bool PopupMenu(QMenu* menu, std::optional<std::int16_t> flags, std::optional<float> x,
                   std::optional<float> y, QAction* defaultMenu);
    // Option bits: 1 the colour argument is given (else ForeColor), 2 the point is given (else the
    // current point). Draws a DrawWidth dot with DrawMode and moves the current point there.
    void PSet(std::int16_t options, float x, float y, std::int32_t color);

    bool HitTest(int x, int y) const;

    // Window events.
    void paint(QPaintEvent* e);
    void resized();
    void mousePress(QMouseEvent* e);
    void mouseRelease(QMouseEvent* e);
    void mouseDoubleClick(QMouseEvent* e);
    void mouseMove(QMouseEvent* e);
    void keyPress(QKeyEvent* e);
    void keyRelease(QKeyEvent* e);
    void dragEnter(QDragEnterEvent* e);
    void dragMove(QDragMoveEvent* e);
    void dragLeave(QDragLeaveEvent* e);
    void drop(QDropEvent* e);

private:
    QRect clientRect() const;  // in window pixels
    float toScaleX(double px) const;
    float toScaleY(double px) const;
    double fromScaleX(float x) const;  // client pixels
    double fromScaleY(float y) const;
    double twipsPerUnitX() const;
    double twipsPerUnitY() const;
    void ensureLayer();
    void updateMask();
    void updateMaskIfResized() const;
    const QRegion& maskShape();
    void applyMask();
    void repaintLater();
    void updateCursor();
    // Draws the client's `part` (client pixels, the painter's origin at the client's corner) as it
    // shows: background, picture and layer.
    void drawClient(QPainter& p, const QRect& part) const;
    // The client as drawn, for the drawing methods and Point that read it. Kept until the
    // background, the picture or the layer changes; painting does without it.
    const QImage& face() const;
    void faceChanged() { faceStale_ = true; }
    bool raiseDragOver(QDropEvent* e, std::int16_t state);

    QWidget* window_;
    GlimmeraxOCXControl* control_;
    bool enabled_ = true;
    std::int16_t backStyle_ = 1;
    std::int16_t borderStyle_ = 0;
    std::int16_t drawMode_ = 13;
    std::int16_t drawStyle_ = 0;
    std::int16_t drawWidth_ = 1;
    std::int16_t fillStyle_ = 1;
    std::int32_t maskColor_ = static_cast<std::int32_t>(0x8000000Fu);
    PicturePtr maskPicture_;
    PicturePtr picture_;
    PicturePtr mouseIcon_;
    std::int16_t mousePointer_ = 0;
    std::int16_t oleDropMode_ = 0;
    std::int16_t paletteMode_ = 3;
    bool rightToLeft_ = false;
    std::int16_t scaleMode_ = 1;
    float scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 0, scaleHeight_ = 0;  // user mode only
    // Graphics drawn by the methods, over background and picture; transparent where nothing is drawn.
    // Null until something is drawn.
    QImage layer_;
    mutable QImage face_;
    mutable bool faceStale_ = true;
    // The pixels of the mask picture that are not holes, in picture pixels; shared with the other
    // surfaces that show the same view with the same key colour.
    std::shared_ptr<const QRegion> maskShape_;
    bool maskShapeStale_ = true;
    // Where the control is drawn and takes the mouse, in window pixels; empty with nothing opaque.
    QRegion opaque_;
    QSize maskSize_;  // client size the region was made for
    // What the window was last given: 0 nothing yet, 1 opaque, 2 nothing opaque, 3 opaque_.
    int appliedMask_ = 0;
    bool maskPending_ = false;  // a mask update is queued
    bool inPaint_ = false;
    bool afterDoubleClick_ = false;
    std::unique_ptr<DataObject> dropData_;
};

}  // namespace kelvo::surface
