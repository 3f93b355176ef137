#include "platform/engine/page_drawer.h"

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

#include "platform/core/platform_p.h"
#include "platform/engine/page_drawing.h"
#include "platform/process_work.h"
#include "platform/spawn.h"

extern char** environ;

namespace kelvo::platform::drawing {

namespace {

// A waiting program asks a drawer silent this long whether it is there: the drawer answers from
// its event loop, which runs also while its engine draws. Its engine's start holds that loop.
constexpr int PingAfterMs = 1000;
// A drawer silent this long is hung when it has done nothing for the time after PingAfterMs
// (stopped, deadlocked); one that works is slow, and is waited for.
constexpr int HungAfterMs = 3000;
// A silent drawer that has used this much processor time since it was last heard from is hung
// too: it loops.
constexpr long long SilentWorkMs = 60000;
// A drawer lost this often in a row, with no answer in between, is not started again until the
// user's next gesture (TryAgain).
constexpr int LossesBeforeGivingUp = 2;

// The one folder the program is looked for in, when one is given (FindProgramIn).
std::optional<std::string>& ProgramFolder() {
    static std::optional<std::string> folder;
    return folder;
}

// The program file beside this program, else where the build put it; "" when neither exists.
std::string DrawerProgram() {
    if (const auto& folder = ProgramFolder()) {
        const std::string path = *folder + "/kelvo_page_drawer";
        return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
    }
    for (const QString& path : ShippedFilePlaces("kelvo_page_drawer", KELVO_PAGE_DRAWER_PROGRAM))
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
    std::vector<quint64> drawn;  // each count the drawer told, not yet passed on
    bool done = false, failed = false;
};

// What becomes of the pages when the drawer cannot be had, in one place:
// - its program is missing or cannot be started: draw() gives nullopt, and the caller draws in
//   this process;
// - it ends, breaks the stream or hangs (also when a process of its engine stays stopped while
//   the drawer itself answers): it is ended with the engine's processes under it (its process
//   group), started again, and asked again;
// - its engine fails (it answers that it draws nothing more): it is ended with them, and the
//   pages it did not draw are blank;
// - a drawer is lost LossesBeforeGivingUp times in a row with no answer in between, or its engine
//   fails: every page is blank at once, with no wait (down()), until tryAgain(), after which the
//   next drawing starts a fresh drawer. Nothing gives the drawer up for the rest of the run.
// Nothing here holds the thread: requests are written as the socket takes them, and a wait
// dispatches events until the answer, the drawer's loss or its hang.
class Drawer {
public:
    ~Drawer() { end(); }

    bool warmUp(const web::Sample& sample) {
        const bool first = !sample_;
        if (first) sample_ = sample;
        if (down_) return true;
        if (!running()) return start();  // which sends the sample
        if (first) sendSample();
        return true;
    }

    std::optional<std::vector<QImage>> draw(const std::vector<web::Shot>& shots, int timeoutMs,
                                            const web::Landed& landed) {
        // Each round that is not answered has lost a drawer: the rounds end with down_.
        while (!down_) {
            if (!running() && !start()) return std::nullopt;
            Awaited a;
            a.images.resize(shots.size());
            const quint32 id = ++lastId_;
            awaited_[id] = &a;
            queue({Kind::Draw, id, timeoutMs, shots});
            heard();  // its silence counts from the request: an idle drawer has nothing to say
            const bool answered = await(a, landed);
            awaited_.erase(id);
            if (answered) {
                losses_ = 0;
                // Its engine draws nothing more: a fresh drawer brings a fresh one.
                if (a.failed) {
                    end();
                    down_ = true;
                }
                return std::move(a.images);
            }
        }
        return std::vector<QImage>(shots.size());
    }

    // The next drawing starts a fresh drawer, when none runs.
    void tryAgain() {
        down_ = false;
        losses_ = 0;
    }

    long process() const { return pid_; }
    bool down() const { return down_; }
    bool cannotStart() const { return cannotStart_; }

private:
    bool running() const { return pid_ != 0; }

    // False when the drawer cannot be started: its program is missing or will not run.
    bool start() {
        if (cannotStart_) return false;
        const std::string program = DrawerProgram();
        int ends[2];
        if (program.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            cannotStart_ = true;
            return false;
        }
        // In a process group of its own, which the engine's processes under it join.
        pid_ = StartInGroup(program, {}, {DrawerEnvironment(), ends[1]});
        ::close(ends[1]);
        if (!pid_) {
            ::close(ends[0]);
            cannotStart_ = true;
            return false;
        }
        socket_ = ends[0];
        reading_ = new QSocketNotifier(socket_, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(reading_, &QSocketNotifier::activated, reading_, [this] { receive(); });
        writing_ = new QSocketNotifier(socket_, QSocketNotifier::Write, QCoreApplication::instance());
        writing_->setEnabled(false);
        QObject::connect(writing_, &QSocketNotifier::activated, writing_, [this] { flush(); });
        heard();
        if (sample_) sendSample();
        return true;
    }

    void sendSample() {
        Message warmUp{Kind::WarmUp};
        warmUp.sample = *sample_;
        queue(warmUp);
    }

    // Sends the message behind those not yet written.
    void queue(const Message& m) {
        outgoing_ += Frame(m);
        flush();
    }

    // Writes what the socket takes now; the rest when it has room again. A socket that fails has
    // lost its drawer, which the reading side finds.
    void flush() {
        while (running() && sent_ < outgoing_.size()) {
            const ssize_t n = ::send(socket_, outgoing_.constData() + sent_,
                                     std::size_t(outgoing_.size() - sent_), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent_ += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            else
                sent_ = outgoing_.size();
        }
        if (sent_ == outgoing_.size()) {
            outgoing_.clear();
            sent_ = 0;
        }
        if (writing_) writing_->setEnabled(!outgoing_.isEmpty());
    }

    // Dispatches events until the draw is answered (true) or the drawer is lost; a drawer that
    // hangs meanwhile is lost here.
    bool await(Awaited& a, const web::Landed& landed) {
        QElapsedTimer pinged, asked;
        asked.start();
        std::optional<WorkWatch> group;
        while (!a.done && running()) {
            PassOnDrawn(a, landed);
            if (hung() || stalled(asked, group)) {
                lose();
                break;
            }
            if (heard_.hasExpired(PingAfterMs) && (!pinged.isValid() || pinged.hasExpired(PingAfterMs))) {
                queue({Kind::Ping});
                pinged.start();
            }
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(50);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        if (!a.done) return false;
        PassOnDrawn(a, landed);
        return true;
    }

    // Every count in its turn, also of counts that came in one read: a loaded machine lets the
    // drawer get ahead of the reading.
    static void PassOnDrawn(Awaited& a, const web::Landed& landed) {
        if (landed)
            for (const quint64 n : a.drawn) landed(std::size_t(n));
        a.drawn.clear();
    }

    void heard() {
        heard_.start();
        work_.reset();
    }

    // A drawer silent past HungAfterMs that has done nothing since it was asked whether it is
    // there (stopped, deadlocked), or that has worked through SilentWorkMs without a word.
    bool hung() {
        if (!heard_.hasExpired(PingAfterMs)) return false;
        if (!work_) work_.emplace(pid_);
        const bool idle = work_->idleFor(HungAfterMs - PingAfterMs);  // also the samples it needs
        return heard_.hasExpired(HungAfterMs) && (idle || work_->usedMs() >= SilentWorkMs);
    }

    // A drawer that answers, yet a process of it or of its engine has stayed stopped (by a
    // signal) through HungAfterMs of the draw: the pages it waits on do not come while it stays
    // so, however busy the rest keeps. A quick draw reads nothing of the processes.
    bool stalled(const QElapsedTimer& asked, std::optional<WorkWatch>& group) const {
        if (!asked.hasExpired(PingAfterMs)) return false;
        if (!group) group.emplace(pid_);
        return group->stoppedFor(HungAfterMs - PingAfterMs);
    }

    // Reads what came. Bytes are word from the drawer, also those of a frame not yet whole: a
    // large page's image takes a while to come through on a busy machine.
    void receive() {
        if (!running()) return;
        heard();
        const bool open = ReceiveAvailable(socket_, reader_);
        while (std::optional<Message> m = reader_.next()) take(*m);
        if (!open || reader_.broken()) lose();
    }

    void take(Message& m) {
        const auto it = awaited_.find(m.id);
        Awaited* a = it == awaited_.end() ? nullptr : it->second;
        switch (m.kind) {
            case Kind::Landed:
                if (a) a->drawn.push_back(m.drawn);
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

    // The drawer has ended, broke the stream or hangs: it is ended, and once that has happened
    // too often in a row, no drawer draws until tryAgain.
    void lose() {
        end();
        if (++losses_ >= LossesBeforeGivingUp) down_ = true;
    }

    // Ends the drawer and the engine's processes under it (its process group), and waits for it.
    void end() {
        if (!running()) return;
        for (QSocketNotifier* n : {reading_.data(), writing_.data()})
            if (n) {
                n->setEnabled(false);
                n->deleteLater();
            }
        ::close(socket_);
        socket_ = -1;
        ::kill(-pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
        pid_ = 0;
        reader_ = FrameReader();
        outgoing_.clear();
        sent_ = 0;
        work_.reset();
    }

    pid_t pid_ = 0;
    int socket_ = -1;
    QPointer<QSocketNotifier> reading_, writing_;
    FrameReader reader_;
    QByteArray outgoing_;  // what is still to be written, from sent_ on
    qsizetype sent_ = 0;
    std::optional<web::Sample> sample_;
    std::map<quint32, Awaited*> awaited_;
    quint32 lastId_ = 0;
    QElapsedTimer heard_;            // since the drawer was last heard from
    std::optional<WorkWatch> work_;  // its work while it is silent
    int losses_ = 0;
    bool cannotStart_ = false, down_ = false;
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

bool Failed() { return TheDrawer().down(); }

bool CannotStart() { return TheDrawer().cannotStart(); }

void FindProgramIn(const std::string& folder) { ProgramFolder() = folder; }

void TryAgain() { TheDrawer().tryAgain(); }

}  // namespace kelvo::platform::drawing
