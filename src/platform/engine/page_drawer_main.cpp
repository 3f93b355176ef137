// The page drawer: a program of the editor's own that draws pages into images with the browser
// engine (web_engine.h), so that the engine starts in this process and not on the editor's
// window thread. It talks with the editor over the socket it is given as descriptor 3
// (page_drawing.h), answering one request after the other, and when the editor closes that
// socket (or ends) it ends its process group at once: itself and the engine's processes under it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <deque>
#include <thread>

#include "platform/engine/page_drawing.h"
#include "platform/engine/web_engine.h"

namespace kelvo::platform::drawing {
namespace {

constexpr int EditorSocket = 3;

// Ends this process and the engine's processes under it, at once: nothing of the engine's is
// kept for later, and the editor must not wait on a teardown. Only a group of our own is ended.
[[noreturn]] void EndAll() {
    if (::getpgrp() == ::getpid()) ::kill(0, SIGKILL);
    ::_exit(0);
}

// Ends everything once the editor's end of the socket closes, whatever the main thread is doing:
// the engine's start holds it for seconds on a busy machine, and its event loop may not run.
void EndWhenTheEditorGoes() {
    std::thread([] {
        pollfd p{EditorSocket, POLLRDHUP, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {}
        EndAll();
    }).detach();
}

class Server {
public:
    explicit Server(web::Engine& engine) : engine_(engine), notifier_(EditorSocket, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { receive(); });
    }

    void sayReady() {
        if (!SendAll(EditorSocket, Frame({Kind::Ready}))) EndAll();
    }

private:
    // Reads what came; a Ping is answered at once, the requests wait until the one being answered
    // is done (answering one dispatches events, and with them this). A closed or broken stream
    // ends everything at once, also in the middle of an answer: the socket would stay readable,
    // and each dispatch would come straight back here.
    void receive() {
        const bool open = ReceiveAvailable(EditorSocket, reader_);
        if (!open || reader_.broken()) EndAll();
        while (std::optional<Message> m = reader_.next()) {
            if (m->kind == Kind::Ping)
                reply({Kind::Pong});
            else
                pending_.push_back(std::move(*m));
        }
        if (!busy_) work();
    }

    void work() {
        busy_ = true;
        while (!pending_.empty()) {
            const Message m = std::move(pending_.front());
            pending_.pop_front();
            answer(m);
        }
        busy_ = false;
    }

    void answer(const Message& m) {
        if (m.kind == Kind::WarmUp) engine_.warmUp(m.sample);
        if (m.kind != Kind::Draw) return;
        const std::vector<QImage> images =
            engine_.render(m.shots, m.timeoutMs, [this, &m](std::size_t drawn) {
                reply({Kind::Landed, m.id, 0, {}, {}, drawn});
            });
        for (std::size_t i = 0; i < images.size(); ++i) {
            if (images[i].isNull()) continue;
            Message image{Kind::Image, m.id};
            image.index = quint32(i);
            image.image = images[i];
            reply(image);
        }
        Message done{Kind::Done, m.id};
        done.failed = engine_.failed();
        reply(done);
    }

    void reply(const Message& m) {
        if (!SendAll(EditorSocket, Frame(m))) EndAll();
    }

    web::Engine& engine_;
    QSocketNotifier notifier_;
    FrameReader reader_;
    std::deque<Message> pending_;
    bool busy_ = false;
};

}  // namespace
}  // namespace kelvo::platform::drawing

int main(int argc, char** argv) {
    using namespace kelvo::platform;
    // Nothing this process starts may hold the editor's socket open.
    if (::fcntl(drawing::EditorSocket, F_SETFD, FD_CLOEXEC) != 0) return 2;
    drawing::EndWhenTheEditorGoes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    new QApplication(argc, argv);  // kept to the end: the process ends by EndAll
    web::Engine* engine = KelvoWebEngine();
    drawing::Server server(*engine);
    server.sayReady();
    QApplication::exec();
    drawing::EndAll();
}
