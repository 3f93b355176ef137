/*
 * Frames and reads the messages the editor and the drawer exchange over their socket. Frame writes
 * a message's body with QDataStream behind a 4-byte length. FrameReader gathers received bytes and
 * hands out whole messages in order. It turns broken for good on a length past LargestFrame or a
 * body that does not read exactly. SendAll writes every byte, waiting for room, while
 * ReceiveAvailable drains what has come without waiting and tells whether the stream is still
 * open.
 */
#include "platform/engine/page_drawing.h"

#include <sys/socket.h>

#include <QDataStream>
#include <QIODevice>

#include <cerrno>
#include <cstring>

#include "platform/engine/webbrowser.h"

namespace kelvo::platform::drawing {

namespace {

// The longest frame either side sends: one page's image at the largest size a page is drawn at
// (its header, then 4 bytes a pixel). A longer one breaks the stream before it is read in.
constexpr quint32 ImageHeader = 1 + 4 + 4 + 4 + 4;  // kind, id, index, width, height
// The header bytes follow WriteBody's layout for an image: a quint8 kind, quint32 id and index,
// then qint32 width and height.
constexpr quint32 LargestFrame = ImageHeader + quint32(MaxPagePicturePx) * MaxPagePicturePx * 4;

void WriteImage(QDataStream& out, const QImage& image) {
    // RGB32 has 4 bytes a pixel, and rows are written with no padding: a 3x2 image is 8 bytes of
    // size, then 24 of pixels.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    out << qint32(rgb.width()) << qint32(rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 4);
}

bool ReadImage(QDataStream& in, QImage& image) {
    qint32 width = 0, height = 0;
    in >> width >> height;
    if (in.status() != QDataStream::Ok || width <= 0 || height <= 0) return false;
    const qint64 rowBytes = qint64(width) * 4;
    // The pixels must already be in the body before anything is allocated, so a frame that claims
    // 100x50 needs 20000 bytes left.
    if (rowBytes * height > in.device()->bytesAvailable()) return false;
    image = QImage(width, height, QImage::Format_RGB32);
    // A null image here means the allocation did not succeed.
    if (image.isNull()) return false;
    for (int y = 0; y < height; ++y)
        if (in.readRawData(reinterpret_cast<char*>(image.scanLine(y)), int(rowBytes)) != rowBytes)
            return false;
    return true;
}

void WriteBody(QDataStream& out, const Message& m) {
    out << quint8(m.kind);
    switch (m.kind) {
        case Kind::WarmUp:
            // Each kind's fields go in the order ReadBody reads them: the two must change
            // together.
            out << m.sample.page << m.sample.viewport;
            break;
        case Kind::Draw:
            out << m.id << m.timeoutMs << quint32(m.shots.size());
            for (const web::Shot& s : m.shots) out << s.file << s.viewport << s.text;
            break;
        case Kind::Ready:
        case Kind::Ping:
        case Kind::Pong:
            break;
        case Kind::Landed:
            out << m.id << m.drawn;
            break;
        case Kind::Image:
            out << m.id << m.index;
            WriteImage(out, m.image);
            break;
        case Kind::Done:
            out << m.id << quint8(m.failed);
            break;
    }
}

bool ReadBody(QDataStream& in, Message& m) {
    quint8 kind = 0;
    in >> kind;
    m.kind = Kind(kind);
    switch (m.kind) {
        case Kind::WarmUp:
            in >> m.sample.page >> m.sample.viewport;
            break;
        case Kind::Draw: {
            quint32 count = 0;
            in >> m.id >> m.timeoutMs >> count;
            // Reading stops at the first stream error, so a count larger than the shots sent adds
            // no more than one bad shot.
            for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
                web::Shot s;
                in >> s.file >> s.viewport >> s.text;
                m.shots.push_back(s);
            }
            break;
        }
        case Kind::Ready:
        case Kind::Ping:
        case Kind::Pong:
            break;
        case Kind::Landed:
            in >> m.id >> m.drawn;
            break;
        case Kind::Image:
            in >> m.id >> m.index;
            if (in.status() != QDataStream::Ok || !ReadImage(in, m.image)) return false;
            break;
        case Kind::Done: {
            quint8 failed = 0;
            in >> m.id >> failed;
            m.failed = failed != 0;
            break;
        }
        // An unknown kind byte breaks the stream.
        default:
            return false;
    }
    // The body must be read to its last byte: one with bytes left over breaks the stream too.
    return in.status() == QDataStream::Ok && in.atEnd();
}

}  // namespace

QByteArray Frame(const Message& m) {
    // Four bytes are kept for the length, filled in once the body's size is known.
    QByteArray frame(4, '\0');
    {
        QDataStream out(&frame, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_0);
        WriteBody(out, m);
    }
    const quint32 length = quint32(frame.size() - 4);
    // The length is in this machine's byte order, which both ends of the local socket share.
    std::memcpy(frame.data(), &length, 4);
    return frame;
}

void FrameReader::append(const char* data, std::size_t size) { buffer_.append(data, qsizetype(size)); }

std::optional<Message> FrameReader::next() {
    // Fewer than 4 bytes is a frame not yet begun: nothing is taken until more come.
    if (broken_ || buffer_.size() < 4) return std::nullopt;
    quint32 length = 0;
    std::memcpy(&length, buffer_.constData(), 4);
    // Once broken, the reader gives nothing more; callers see it through broken().
    if (length > LargestFrame) {
        broken_ = true;
        return std::nullopt;
    }
    // A frame not yet whole stays in the buffer until the rest is appended.
    if (buffer_.size() - 4 < qsizetype(length)) return std::nullopt;
    const QByteArray body = buffer_.mid(4, length);
    buffer_.remove(0, 4 + qsizetype(length));
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_0);
    Message m;
    if (!ReadBody(in, m)) {
        broken_ = true;
        return std::nullopt;
    }
    return m;
}

bool SendAll(int socket, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(socket, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A send that writes nothing or fails with anything but EINTR has lost the other side.
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

bool ReceiveAvailable(int socket, FrameReader& reader) {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            reader.append(chunk, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // True only when the socket has nothing more for now. A recv of 0 is the other end
        // closing, which gives false, like any other error. Bytes read before are kept either way.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

}  // namespace kelvo::platform::drawing
