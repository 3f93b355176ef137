#include "platform/http_client.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <string_view>
#include <utility>

#include "platform/content_coding.h"
#include "platform/http_response.h"

namespace kelvo::platform {

namespace {

// Bytes the socket may hold before they are read, and the most read at once: a server that sends
// faster than the answer is read waits in its socket instead of filling memory.
constexpr qint64 kReadBuffer = 256 * 1024;

bool RedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// The request line and fields of a GET of `url` on a connection of its own.
QByteArray Request(const QUrl& url) {
    QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
    if (target.isEmpty() || target.startsWith('?')) target.prepend('/');
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    if (url.port() != -1) host += ':' + QByteArray::number(url.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host +
           "\r\nUser-Agent: Mozilla/5.0\r\nAccept-Encoding: " + kAcceptedContentCoding +
           "\r\nConnection: close\r\n\r\n";
}

// The Location of a redirect answer resolved against `url`; empty for any other answer.
QUrl RedirectTarget(const HttpResponseHead& head, const QUrl& url) {
    const std::string* location = head.Field("Location");
    if (!RedirectStatus(head.status) || !location) return {};
    const QByteArray bytes = QByteArray::fromStdString(*location);
    QUrl target(QString::fromUtf8(bytes));
    if (!target.isValid()) target = QUrl(QString::fromLatin1(bytes));
    return target.isValid() ? url.resolved(target) : QUrl();
}

// Only the body of an answer that stands for the file is read.
bool BodyWanted(const HttpResponseHead& head, const QUrl& url) {
    return head.status < 400 && RedirectTarget(head, url).isEmpty();
}

HttpFetchResult Failure(HttpFetchError error, QString text, int status = 0) {
    HttpFetchResult r;
    r.error = error;
    r.errorText = std::move(text);
    r.status = status;
    return r;
}

}  // namespace

// The socket and the reading of one GET. It outlives the HttpFetch that made it until the event loop
// deletes it, so that it is never deleted inside one of its socket's signals.
struct HttpFetch::Connection : QObject {
    Connection(const QUrl& u, HttpFetchOptions o, std::function<void(HttpFetchResult)> d)
        : url(u), options(std::move(o)), done(std::move(d)), reader({.maxBodyBytes = options.maxBytes}) {
        QTimer::singleShot(0, this, [this] { Open(); });
    }

    void Open();
    void Receive();
    void SocketFailed(QAbstractSocket::SocketError error);
    void ConnectionClosed();
    void Check();
    void Progress();
    HttpFetchResult Answer();
    void Finish(HttpFetchResult result);
    void Stop();

    QUrl url;
    HttpFetchOptions options;
    std::function<void(HttpFetchResult)> done;
    HttpResponseReader reader;
    QTcpSocket* socket = nullptr;
    bool over = false;
    std::int64_t reported = -1;
};

void HttpFetch::Connection::Open() {
    if (over) return;
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (tls && !QSslSocket::supportsSsl()) {
        Finish(Failure(HttpFetchError::Network, "TLS is not available for https addresses."));
        return;
    }
    socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    socket->setReadBufferSize(kReadBuffer);
    const auto send = [this] { socket->write(Request(url)); };
    if (tls)
        connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, socket, send);
    else
        connect(socket, &QTcpSocket::connected, socket, send);
    connect(socket, &QTcpSocket::readyRead, socket, [this] { Receive(); });
    connect(socket, &QTcpSocket::errorOccurred, socket,
            [this](QAbstractSocket::SocketError e) { SocketFailed(e); });
    connect(socket, &QTcpSocket::disconnected, socket, [this] { ConnectionClosed(); });
    if (tls)
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(url.host(),
                                                                 static_cast<quint16>(url.port(443)));
    else
        socket->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
}

void HttpFetch::Connection::Receive() {
    while (!over && socket->bytesAvailable() > 0) {
        const QByteArray piece = socket->read(kReadBuffer);
        reader.Read(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())));
        Check();
    }
}

// A close by the server ends the answer as its framing says; any other failure of the connection
// fails the GET, in Qt Network's words.
void HttpFetch::Connection::SocketFailed(QAbstractSocket::SocketError error) {
    if (over) return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        ConnectionClosed();
        return;
    }
    QString text;
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            text = "Connection refused";
            break;
        case QAbstractSocket::HostNotFoundError:
            text = QString("Host %1 not found").arg(url.host());
            break;
        case QAbstractSocket::SslHandshakeFailedError:
            text = "SSL handshake failed: " + socket->errorString();
            break;
        default:
            text = socket->errorString();
            break;
    }
    Finish(Failure(HttpFetchError::Network, text, reader.HeadRead() ? reader.Head().status : 0));
}

void HttpFetch::Connection::ConnectionClosed() {
    Receive();
    if (over) return;
    reader.Closed();
    Check();
}

// Ends the GET once the answer has ended, or once its head shows that its body is not wanted.
void HttpFetch::Connection::Check() {
    if (reader.HeadRead() && !BodyWanted(reader.Head(), url)) {
        Finish(Answer());
        return;
    }
    const int status = reader.HeadRead() ? reader.Head().status : 0;
    switch (reader.State()) {
        case HttpResponseState::Reading:
            Progress();
            break;
        case HttpResponseState::Whole:
            Progress();
            if (!over) Finish(Answer());
            break;
        case HttpResponseState::Cut:
            Finish(Failure(HttpFetchError::Network, "Connection closed", status));
            break;
        case HttpResponseState::Malformed:
            Finish(Failure(HttpFetchError::Network, "The server's answer could not be read.", status));
            break;
        case HttpResponseState::HeadTooLarge:
            Finish(Failure(HttpFetchError::Network, "The server's answer has too long a head.", status));
            break;
        case HttpResponseState::TooLarge:
            Finish(Failure(HttpFetchError::TooLarge, "The body is larger than allowed.", status));
            break;
    }
}

void HttpFetch::Connection::Progress() {
    if (!reader.HeadRead() || !options.progress) return;
    const auto received = static_cast<std::int64_t>(reader.Body().size());
    if (received == reported) return;
    reported = received;
    options.progress(received, reader.DeclaredLength());
}

HttpFetchResult HttpFetch::Connection::Answer() {
    const HttpResponseHead& head = reader.Head();
    HttpFetchResult r;
    r.status = head.status;
    r.reasonPhrase = QString::fromLatin1(head.reason.data(), static_cast<qsizetype>(head.reason.size()));
    r.redirect = RedirectTarget(head, url);
    if (const std::string* coding = head.Field("Content-Encoding"))
        r.contentEncoding = QByteArray::fromStdString(*coding);
    if (BodyWanted(head, url)) r.body = std::move(reader.Body());
    return r;
}

// The one report; `done` may destroy the HttpFetch, after which nothing here is touched.
void HttpFetch::Connection::Finish(HttpFetchResult result) {
    over = true;
    if (socket) {
        socket->disconnect();
        socket->abort();
    }
    const auto report = std::move(done);
    done = nullptr;
    report(std::move(result));
}

void HttpFetch::Connection::Stop() {
    over = true;
    if (socket) {
        socket->disconnect();
        socket->abort();
    }
    deleteLater();
}

HttpFetch::HttpFetch(const QUrl& url, HttpFetchOptions options, std::function<void(HttpFetchResult)> done)
    : connection_(new Connection(url, std::move(options), std::move(done))) {}

HttpFetch::~HttpFetch() { connection_->Stop(); }

}  // namespace kelvo::platform
