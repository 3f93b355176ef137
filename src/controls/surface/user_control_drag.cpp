// Drag and drop on the surface: its data object as Qt's MIME data and back, OLEDrag, and the drop
// target's events.

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "glimmerax.h"
#include "input_codes.h"
#include "raster.h"
#include "user_control.h"

namespace kelvo::surface {

namespace {

// Qt actions other than copy and move drop out: Copy|Link gives 1.
std::int32_t EffectsOf(Qt::DropActions a) {
    std::int32_t r = 0;
    if (a & Qt::CopyAction) r |= vbDropEffectCopy;
    if (a & Qt::MoveAction) r |= vbDropEffectMove;
    return r;
}

Qt::DropAction ActionOf(std::int32_t effect, Qt::DropActions allowed) {
    // Move wins when the effect holds both and the source allows both; an effect of 3 against a
    // source allowing only copy gives CopyAction.
    if ((effect & vbDropEffectMove) && (allowed & Qt::MoveAction)) return Qt::MoveAction;
    if ((effect & vbDropEffectCopy) && (allowed & Qt::CopyAction)) return Qt::CopyAction;
    return Qt::IgnoreAction;
}

// Gives the drag source the effect the host chose, or refuses the drop when the source allows
// none of it.
void AnswerDrop(QDropEvent* e, std::int32_t effect) {
    const Qt::DropAction a = ActionOf(effect, e->possibleActions());
    if (a == Qt::IgnoreAction) {
        e->ignore();
    } else {
        e->setDropAction(a);
        e->accept();
    }
}

constexpr const char* kRtfMime = "text/rtf";

// A null mime gives an empty object. Files go into Files only; no vbCFFiles format is declared for
// them, and RTF is taken as raw bytes.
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
        // Bitmap and DIB both map to the Qt image type, so declaring both lists it twice; formats
        // without a MIME name are not offered.
        for (std::int16_t f : data_->formats()) {
            if (f == vbCFText) out << "text/plain";
            if (f == vbCFRTF) out << kRtfMime;
            if (f == vbCFBitmap || f == vbCFDIB) out << "application/x-qt-image";
            if (f == vbCFFiles) out << "text/uri-list";
        }
        return out;
    }

protected:
    // Qt calls this only when a target reads a type, so this is where GetData asks the source for
    // declared-but-missing data. Text is read as UTF-8, RTF stays bytes.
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
            // Bitmap is tried first, then DIB.
            if (!v) v = data_->GetData(vbCFDIB);
            if (v && std::holds_alternative<PicturePtr>(*v) && std::get<PicturePtr>(*v))
                return ToImage(*std::get<PicturePtr>(*v));
            return {};
        }
        if (mime == "text/uri-list") {
            QList<QVariant> urls;
            // The list is built from Files as they stand; no data is asked for.
            for (const auto& f : data_->Files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
            return urls;
        }
        return {};
    }

private:
    DataObject* data_;
};

}  // namespace

// The host fills the data and may narrow allowed in OLEStartDrag. A drag runs only with some
// effect allowed, at least one format and a button held; otherwise OLECompleteDrag gets None at
// once.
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
        // RequestData reaches OLESetData only while the window lives.
        data.RequestData = [this, alive](DataObject& d, std::int16_t& format) {
            if (alive) control_->UserControl_OLESetData(d, format);
        };
        auto* drag = new QDrag(window_);
        drag->setMimeData(new DataObjectMime(&data));
        // Each change of action raises OLEGiveFeedback; the values the host sets are not read
        // back.
        QObject::connect(drag, &QDrag::actionChanged, window_, [this, alive](Qt::DropAction a) {
            if (!alive) return;
            std::int32_t e = EffectsOf(a);
            bool defaults = true;
            control_->UserControl_OLEGiveFeedback(e, defaults);
        });
        Qt::DropActions actions;
        if (allowed & vbDropEffectCopy) actions |= Qt::CopyAction;
        if (allowed & vbDropEffectMove) actions |= Qt::MoveAction;
        // exec blocks until the drop or cancel, and its action becomes the effect given to
        // OLECompleteDrag.
        effect = EffectsOf(drag->exec(actions));
        if (!alive) return;
    }
    control_->UserControl_OLECompleteDrag(effect);
}

bool UserControl::raiseDragOver(QDropEvent* e, std::int16_t state) {
    QPointer<QWidget> alive(window_);
    // The data object is made once per drag and reused for every move.
    if (!dropData_) dropData_ = DataFromMime(e->mimeData());
    // The effect starts as what the source allows; the host may narrow it, and AnswerDrop turns
    // its answer into Qt's.
    std::int32_t effect = EffectsOf(e->possibleActions());
    std::int16_t button = ButtonBits(e->buttons());
    std::int16_t shift = ShiftBits(e->modifiers());
    const QPointF at = e->position() - clientRect().topLeft();
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    control_->UserControl_OLEDragOver(*dropData_, effect, button, shift, x, y, state);
    // False tells the caller the window is gone and e must not be touched further.
    if (!alive) return false;
    AnswerDrop(e, effect);
    return true;
}

void UserControl::dragEnter(QDragEnterEvent* e) {
    if (oleDropMode_ != 1) {
        e->ignore();
        return;
    }
    // Each enter builds a fresh data object, replacing any left from an earlier drag; state 0 is
    // enter, 2 a move and 1 the leave.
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
    // Nothing is raised unless an enter built the data. The leave reports no effect and a zero
    // position, and the data is dropped so the next enter rebuilds it.
    if (oleDropMode_ != 1 || !dropData_) return;
    QPointer<QWidget> alive(window_);
    std::int32_t effect = vbDropEffectNone;
    std::int16_t button = ButtonBits(QGuiApplication::mouseButtons());
    std::int16_t shift = ShiftBits(QGuiApplication::keyboardModifiers());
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
    // The object is taken from dropData_ so that it is freed after the drop; without an earlier
    // enter it is built from the event.
    auto data = dropData_ ? std::move(dropData_) : DataFromMime(e->mimeData());
    std::int32_t effect = EffectsOf(e->possibleActions());
    std::int16_t button = ButtonBits(e->buttons());
    std::int16_t shift = ShiftBits(e->modifiers());
    const QPointF at = e->position() - clientRect().topLeft();
    float x = toScaleX(at.x()), y = toScaleY(at.y());
    control_->UserControl_OLEDragDrop(*data, effect, button, shift, x, y);
    if (!alive) return;
    AnswerDrop(e, effect);
}

}  // namespace kelvo::surface
