/*
 * Clipboard's static calls work on Qt's application clipboard, and the application is made first
 * if needed. Each setter copies what the clipboard holds now, changes one format in the copy and
 * puts the copy back, so the other formats stay. The getters read the current data and turn it
 * into the program's forms: Windows-1252 text with CR LF line ends, raw RTF bytes, or a Picture.
 */
#include "platform/core/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include "platform/core/platform_p.h"

namespace kelvo::platform {

namespace {
const char* kRtfMime = "text/rtf";
// RTF can sit under this name as well as the plain type. The getters check both names, but SetText
// writes only kRtfMime.
const char* kRtfMimeWin = "application/x-qt-windows-mime;value=\"Rich Text Format\"";

QClipboard* Board() {
    EnsureApplicationForWidgets();
    return QGuiApplication::clipboard();
}

// A copy of what the clipboard holds now, so one format can be set beside the others.
QMimeData* CopyOfCurrent() {
    auto* m = new QMimeData;
    if (const QMimeData* cur = Board()->mimeData()) {
        for (const QString& f : cur->formats()) {
            // The image is copied once below with setImageData rather than through this internal
            // format.
            if (f == QLatin1String("application/x-qt-image")) continue;
            m->setData(f, cur->data(f));
        }
        if (cur->hasImage()) m->setImageData(cur->imageData());
    }
    return m;
}
}  // namespace

void Clipboard::Clear() { Board()->clear(); }

Picture Clipboard::GetData() {
    const QMimeData* m = Board()->mimeData();
    if (!m || !m->hasImage()) return Picture();
    QImage img = qvariant_cast<QImage>(m->imageData());
    return Picture::FromImage(img);
}

void Clipboard::SetData(const Picture& pic) {
    QMimeData* m = CopyOfCurrent();
    // Drops the previous picture's encoded formats so that they cannot sit beside the new image.
    for (const QString& f : m->formats())
        if (f.startsWith("image/")) m->removeFormat(f);
    m->setImageData(pic.image());
    Board()->setMimeData(m);
}

std::string Clipboard::GetText(int format) {
    const QMimeData* m = Board()->mimeData();
    if (!m) return "";
    if (format == vbCFRTF) {
        if (m->hasFormat(kRtfMime)) return m->data(kRtfMime).toStdString();
        if (m->hasFormat(kRtfMimeWin)) return m->data(kRtfMimeWin).toStdString();
        return "";
    }
    // Any other format code gives an empty string.
    if (format != vbCFText || !m->hasText()) return "";
    return FromQLines(m->text());
}

void Clipboard::SetText(const std::string& text, int format) {
    QMimeData* m = CopyOfCurrent();
    if (format == vbCFRTF) {
        m->setData(kRtfMime, QByteArray::fromStdString(text));
    } else {
        // ToQLines turns CR LF and lone CR into LF, so "a\r\nb" is stored as "a\nb".
        m->setText(ToQLines(text));
    }
    Board()->setMimeData(m);
}

bool Clipboard::GetFormat(int format) {
    const QMimeData* m = Board()->mimeData();
    if (!m) return false;
    switch (format) {
        case vbCFText:
            return m->hasText();
        case vbCFRTF:
            return m->hasFormat(kRtfMime) || m->hasFormat(kRtfMimeWin);
        case vbCFBitmap:
        case vbCFDIB:
            return m->hasImage();
        default:
            return false;
    }
}

}  // namespace kelvo::platform
