#include "platform/page_drawer.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <map>
#include <string>

#include "platform/page_drawing.h"
#include "platform/spawn.h"

extern char** environ;

namespace kelvo::platform::drawing {

namespace {

// How long a drawer that has not started its engine yet may stay silent, beyond a draw's own
// bounds: the engine's start on a busy machine.
constexpr int StartAllowanceMs = 20000;
// A drawer that ends this often before its engine has started is not started again.
constexpr int DeathsBeforeGivingUp = 2;

// The program file beside this program, else where the build put it; "" when neither exists.
std::string DrawerProgram() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/kelvo_page_drawer");
    for (const QString& path : {beside, QStringLiteral(KELVO_PAGE_DRAWER_PROGRAM)})
        if (QFileInfo(path).isExecutable()) return path.toStdString();
    return {};
}

// This process's environment for the drawer: offscreen and without a display.
std::vector<std::string> DrawerEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
            entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// What a Draw waits for.
struct Awaited {
    std::vector<QImage> images;
    quint64 drawn = 0;
    bool done = false, failed = false;
};

enum class Outcome { Answered, Lost, Silent };

class Drawer {
public:
    ~Drawer() { end(); }

    bool warmUp(const web::Sample& sample) {
        if (sample_) return running() || start();
        sample_ = sample;
        if (!running()) return start();  // which sends it
        sendSample();
        return true;
    }

    std::optional<std::vector<QImage>> draw(const std::vector<web::Shot>& shots, int timeoutMs,
                                            const web::Landed& landed) {
        if (failed_) return std::vector<QImage>(shots.size());
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!running() && !start()) return std::nullopt;
            Awaited a;
            a.images.resize(shots.size());
            const quint32 id = ++lastId_;
            awaited_[id] = &a;
            Message request{Kind::Draw, id, timeoutMs, shots};
            const Outcome outcome = send(request) ? await(a, timeoutMs, landed) : Outcome::Lost;
            awaited_.erase(id);
            if (outcome == Outcome::Answered) {
                failed_ = a.failed;
                return std::move(a.images);
            }
            if (outcome == Outcome::Silent) break;
        }
        // Silent past its bounds, or lost twice: no drawer draws in this run any more.
        failed_ = true;
        return std::vector<QImage>(shots.size());
    }

    long process() const { return pid_; }
    bool failed() const { return failed_; }

private:
    bool running() const { return pid_ != 0; }

    bool start() {
        if (gaveUp_) return false;
        const std::string program = DrawerProgram();
        int ends[2];
        if (program.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            gaveUp_ = true;
            return false;
        }
        // In a process group of its own, which the engine's processes under it join.
        pid_ = StartInGroup(program, {}, {DrawerEnvironment(), ends[1]});
        ::close(ends[1]);
        if (!pid_) {
            ::close(ends[0]);
            gaveUp_ = true;
            return false;
        }
        socket_ = ends[0];
        ready_ = false;
        notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { receive(); });
        if (sample_) sendSample();
        return true;
    }

    void sendSample() {
        Message warmUp{Kind::WarmUp};
        warmUp.sample = *sample_;
        send(warmUp);
    }

    // Sends the message; false when the drawer has gone.
    bool send(const Message& m) {
        const QByteArray frame = Frame(m);
        qsizetype sent = 0;
        while (running() && sent < frame.size()) {
            const ssize_t n = ::send(socket_, frame.constData() + sent, std::size_t(frame.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                // The drawer may be waiting for us to read what it sends: read while waiting.
                pollfd p{socket_, POLLIN | POLLOUT, 0};
                ::poll(&p, 1, 100);
                if (p.revents & POLLIN) receive();
            } else {
                lost();
            }
        }
        return running();
    }

    // Dispatches events until the draw is answered or the drawer has gone; a drawer silent for
    // longer than the draw's passes allow is ended.
    Outcome await(Awaited& a, int timeoutMs, const web::Landed& landed) {
        quint64 reported = 0;
        heard_.start();
        while (!a.done && running()) {
            if (a.drawn != reported && landed) landed(std::size_t(reported = a.drawn));
            if (heard_.hasExpired(2 * qint64(timeoutMs) + (ready_ ? 0 : StartAllowanceMs))) {
                end();
                return Outcome::Silent;
            }
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(50);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        if (!a.done) return Outcome::Lost;
        if (a.drawn != reported && landed) landed(std::size_t(a.drawn));
        return Outcome::Answered;
    }

    void receive() {
        if (!running()) return;
        const bool open = ReceiveAvailable(socket_, reader_);
        while (std::optional<Message> m = reader_.next()) take(*m);
        if (!open || reader_.broken()) lost();
    }

    void take(Message& m) {
        heard_.start();
        const auto it = awaited_.find(m.id);
        Awaited* a = it == awaited_.end() ? nullptr : it->second;
        switch (m.kind) {
            case Kind::Ready:
                ready_ = true;
                deaths_ = 0;
                break;
            case Kind::Landed:
                if (a) a->drawn = m.drawn;
                break;
            case Kind::Image:
                if (a && m.index < a->images.size()) a->images[m.index] = std::move(m.image);
                break;
            case Kind::Done:
                if (a) {
                    a->done = true;
                    a->failed = m.failed;
                }
                break;
            default:
                break;
        }
    }

    // The drawer has gone or broke the stream: ended, and not started again when it keeps
    // ending before its engine has started.
    void lost() {
        if (!ready_ && ++deaths_ >= DeathsBeforeGivingUp) gaveUp_ = true;
        end();
    }

    // Ends the drawer and the engine's processes under it (its process group), and waits for it.
    void end() {
        if (!running()) return;
        if (notifier_) {
            notifier_->setEnabled(false);
            notifier_->deleteLater();
        }
        ::close(socket_);
        socket_ = -1;
        ::kill(-pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
        pid_ = 0;
        reader_ = FrameReader();
    }

    pid_t pid_ = 0;
    int socket_ = -1;
    QPointer<QSocketNotifier> notifier_;
    FrameReader reader_;
    std::optional<web::Sample> sample_;
    std::map<quint32, Awaited*> awaited_;
    quint32 lastId_ = 0;
    QElapsedTimer heard_;
    bool ready_ = false, gaveUp_ = false, failed_ = false;
    int deaths_ = 0;
};

Drawer& TheDrawer() {
    static Drawer drawer;
    return drawer;
}

}  // namespace

bool WarmUp(const web::Sample& sample) { return TheDrawer().warmUp(sample); }

std::optional<std::vector<QImage>> Draw(const std::vector<web::Shot>& shots, int timeoutMs,
                                        const web::Landed& landed) {
    return TheDrawer().draw(shots, timeoutMs, landed);
}

long DrawerProcess() { return TheDrawer().process(); }

bool Failed() { return TheDrawer().failed(); }

}  // namespace kelvo::platform::drawing
