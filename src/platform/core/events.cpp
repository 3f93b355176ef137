#include "platform/core/events.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/error_boundary.h"
#include "platform/core/form.h"
#include "platform/core/platform_p.h"
#include "shared/vbstring.h"

namespace kelvo::platform {

namespace {
int g_idleWaitMs = 5;
int g_eventWaitLimit = -1;
int g_drawingHolds = 0;
double g_pauseScale = 1.0;

// Counts the events the application delivers, to tell a dispatch that found nothing.
class EventCounter : public QObject {
public:
    unsigned long long count = 0;
    bool eventFilter(QObject*, QEvent*) override {
        ++count;
        return false;
    }
};
EventCounter* g_counter = nullptr;

// Counts how deep the program is inside event delivery. Our main loop is a loop of DoEvents
// rather than exec(), so a deferred delete posted outside every event is never run by Qt on
// its own; DoEvents runs those itself, but only when no event is being delivered (a control
// unloaded inside its own event must outlive that event).
int g_notifyDepth = 0;
class KelvoApplication : public QApplication {
public:
    KelvoApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* o, QEvent* e) override {
        ++g_notifyDepth;
        struct Leave {
            ~Leave() { --g_notifyDepth; }
        } leave;
        // The outer net of the error boundary: handlers are guarded where they are connected,
        // and anything else that throws during delivery is reported here, never passed to Qt.
        bool handled = false;
        std::optional<KeyDeliveryScope> keyDelivery;
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) keyDelivery.emplace();
        RunHandler([&] { handled = RefusedAsUserInput(o, e) || QApplication::notify(o, e); });
        return handled;
    }
};

void RunTopLevelDeferredDeletes() {
    // Only our own application object knows the depth.
    if (g_notifyDepth == 0 && dynamic_cast<KelvoApplication*>(QCoreApplication::instance()))
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The browser engine's sandbox cannot start for the root user (containers, CI machines): there the
// engine runs without it, through the engine's own documented switch, read when the engine starts.
// A choice already in the environment is kept.
void DisableEngineSandboxForRoot() {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void InstallCounter() {
    if (g_counter || !QCoreApplication::instance()) return;
    g_counter = new EventCounter;
    QCoreApplication::instance()->installEventFilter(g_counter);
}
}  // namespace

void EnsureApplication() { EnsureApplicationForWidgets(); }

namespace {
std::atomic<bool> g_keepStatics{false};
}  // namespace

void KeepStaticsAtEnd() { g_keepStatics = true; }

std::array<QString, 2> ShippedFilePlaces(const char* name, const char* built) {
    return {QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name),
            QString::fromUtf8(built)};
}

void EndProcess(int code) {
    std::fflush(nullptr);
    if (g_keepStatics) std::quick_exit(code);
    std::exit(code);
}

void EnsureApplicationForWidgets() {
    if (QCoreApplication::instance()) {
        InstallCounter();
        return;
    }
    static int argc = 1;
    static char name[] = "_zentrow_corvantis";
    static char* argv[] = {name, nullptr};
    DisableEngineSandboxForRoot();
    new KelvoApplication(argc, argv);
    SetApplicationStyle();
    InstallCounter();
}

namespace {

// The font library reads its configuration (some forty files) on first use, and the first
// window's text needs it: a tenth of the start-up. It is read on a thread while the application
// and the working area are made; the first form waits for it. The library's set-up is safe to
// run from any thread, and the toolkit's own call then finds it done.
class FontSetup {
public:
    void Start() {
        if (!thread_.joinable() && !done_) thread_ = std::thread([] { FcInit(); });
    }
    void Await() {
        if (thread_.joinable()) thread_.join();
        done_ = true;
    }
    ~FontSetup() { Await(); }

private:
    std::thread thread_;
    bool done_ = false;
};

FontSetup& Fonts() {
    static FontSetup fonts;
    return fonts;
}

}  // namespace

void AwaitFontSetup() { Fonts().Await(); }

void InitApplication(int& argc, char** argv) {
    if (!QCoreApplication::instance()) {
        Fonts().Start();
        DisableEngineSandboxForRoot();
        new KelvoApplication(argc, argv);
        SetApplicationStyle();
    }
    InstallCounter();
}

int DoEventsNoWait() {
    EnsureApplicationForWidgets();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    RunTopLevelDeferredDeletes();
    return Form::OpenForms();
}

int DoEventsExceptInput() {
    EnsureApplicationForWidgets();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    RunTopLevelDeferredDeletes();
    return Form::OpenForms();
}

int DoEvents() {
    EnsureApplicationForWidgets();
    const unsigned long long before = g_counter ? g_counter->count : 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    RunTopLevelDeferredDeletes();
    const bool idle = g_counter && g_counter->count == before;
    bool quiet = idle;
    if (idle && g_idleWaitMs > 0) {
        // Nothing was pending: sleep in the event dispatcher until an event or the timer.
        QTimer t;
        t.setSingleShot(true);
        t.setTimerType(Qt::PreciseTimer);
        t.start(g_idleWaitMs);
        const unsigned long long waited = g_counter->count;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // The timer's own event is the one a quiet wait delivers.
        quiet = !t.isActive() && g_counter->count <= waited + 1;
        t.stop();
    }
    if (g_notifyDepth == 0) RunJobsAfterFirstPaint(quiet);
    return Form::OpenForms();
}

namespace {
// How long no event must come for the moment to count as quiet.
constexpr int kQuietMs = 50;

// Sleeps until the application delivers an event, or the quiet spell ends when one is given;
// true when it was the spell's end alone.
bool SleepUntilEvents(bool endAfterQuietSpell) {
    QTimer spell;
    if (endAfterQuietSpell) {
        spell.setSingleShot(true);
        spell.setTimerType(Qt::PreciseTimer);
        spell.start(kQuietMs);
    }
    const unsigned long long before = g_counter->count;
    while (g_counter->count == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // The timer's own event is the one a quiet spell delivers.
    return endAfterQuietSpell && !spell.isActive() && g_counter->count == before + 1;
}
}  // namespace

void WaitForEvents() {
    EnsureApplicationForWidgets();
    RunTopLevelDeferredDeletes();
    const bool jobsWait = JobsWaitAfterFirstPaint();
    const bool quiet = SleepUntilEvents(jobsWait);
    RunTopLevelDeferredDeletes();
    if (jobsWait && g_notifyDepth == 0) RunJobsAfterFirstPaint(quiet);
}

void setIdleWaitMs(int ms) { g_idleWaitMs = ms < 0 ? 0 : ms; }
int IdleWaitMs() { return g_idleWaitMs; }

void PostToApplicationThread(std::function<void()> job) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

void NoteDrawingHold(int change) { g_drawingHolds += change; }

namespace {
int BoundedDispatches(int dispatches) {
    int n = dispatches;
    if (g_eventWaitLimit >= 0 && n > g_eventWaitLimit) n = g_eventWaitLimit;
    // The waits let the window draw; with drawing held there is nothing to wait for.
    if (g_drawingHolds > 0 && n > 1) n = 1;
    return n < 0 ? 0 : n;
}

// One dispatch; true when it delivered nothing.
bool QuietDispatch() {
    const unsigned long long before = g_counter ? g_counter->count : 0;
    DoEventsNoWait();
    return g_counter && g_counter->count == before;
}

// Sends what the windows asked of the display server, waits for the server to have done it and
// delivers what it sent back meanwhile (exposed areas to draw again); true when nothing came.
bool SyncWithDisplay() {
    const unsigned long long before = g_counter ? g_counter->count : 0;
    QGuiApplication::sync();
    return g_counter && g_counter->count == before;
}
}  // namespace

int EventWait(int dispatches) {
    const int n = BoundedDispatches(dispatches);
    for (int i = 0; i < n; ++i) DoEventsNoWait();
    return n;
}

int EventWaitUntilDrawn(int dispatches) {
    const int n = BoundedDispatches(dispatches);
    int made = 0;
    while (made < n) {
        ++made;
        if (!QuietDispatch() || made == n) continue;  // something came: dispatch again
        ++made;
        if (SyncWithDisplay()) break;  // the server sent nothing more
    }
    return made;
}
void setEventWaitLimit(int maxDispatches) { g_eventWaitLimit = maxDispatches; }

void DisplayPause(double seconds, const std::function<bool()>& until) {
    double s = seconds * g_pauseScale;
    if (s <= 0) return;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(s);
    while (std::chrono::steady_clock::now() < end && !(until && until())) {
        DoEventsNoWait();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
void setDisplayPauseScale(double factor) { g_pauseScale = factor; }

// ---------------------------------------------------------------------------------------------
// SendKeys

namespace {
struct KeyStroke {
    int qtKey;
    Qt::KeyboardModifiers mods;
    QString text;
};

int NamedKey(const std::string& n) {
    const std::string u = UCase(n);
    static const std::pair<const char*, int> names[] = {
        {"ESC", Qt::Key_Escape},          {"ESCAPE", Qt::Key_Escape},
        {"DEL", Qt::Key_Delete},          {"DELETE", Qt::Key_Delete},
        {"HOME", Qt::Key_Home},           {"END", Qt::Key_End},
        {"ENTER", Qt::Key_Return},        {"TAB", Qt::Key_Tab},
        {"BS", Qt::Key_Backspace},        {"BKSP", Qt::Key_Backspace},
        {"BACKSPACE", Qt::Key_Backspace}, {"INSERT", Qt::Key_Insert},
        {"INS", Qt::Key_Insert},          {"LEFT", Qt::Key_Left},
        {"RIGHT", Qt::Key_Right},         {"UP", Qt::Key_Up},
        {"DOWN", Qt::Key_Down},           {"PGUP", Qt::Key_PageUp},
        {"PGDN", Qt::Key_PageDown},
    };
    for (const auto& [name, key] : names)
        if (u == name) return key;
    if (u.size() >= 2 && u[0] == 'F') {
        int f = std::atoi(u.c_str() + 1);
        if (f >= 1 && f <= 16) return Qt::Key_F1 + f - 1;
    }
    if (n.size() == 1) return -static_cast<unsigned char>(n[0]);  // a literal character
    return 0;
}

KeyStroke CharStroke(char ch, Qt::KeyboardModifiers mods) {
    KeyStroke k{0, mods, QString()};
    if (IsAsciiLetter(ch)) {
        const char upper = UpperAscii(ch);
        k.qtKey = Qt::Key_A + (upper - 'A');
        if (ch == upper) k.mods |= Qt::ShiftModifier;
    } else if (IsAsciiDigit(ch)) {
        k.qtKey = Qt::Key_0 + (ch - '0');
    } else if (ch == ' ') {
        k.qtKey = Qt::Key_Space;
    } else {
        k.qtKey = int(QChar(ToQ(std::string(1, ch)).at(0)).unicode());
    }
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier))) k.text = ToQ(std::string(1, ch));
    return k;
}

// Parses SendKeys text ("+{HOME}", "^c", ...); false when it is not understood.
bool ParseKeys(const std::string& s, std::vector<KeyStroke>& out) {
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    size_t i = 0;
    auto emitChar = [&](char ch) { out.push_back(CharStroke(ch, mods)); };
    while (i < s.size()) {
        char ch = s[i];
        if (ch == '^' || ch == '+' || ch == '%') {
            mods |= ch == '^' ? Qt::ControlModifier : ch == '+' ? Qt::ShiftModifier : Qt::AltModifier;
            ++i;
            continue;
        }
        if (ch == '(') {
            size_t close = s.find(')', i + 1);
            if (close == std::string::npos) return false;
            std::vector<KeyStroke> inner;
            if (!ParseKeys(s.substr(i + 1, close - i - 1), inner)) return false;
            for (auto& k : inner) {
                k.mods |= mods;
                if (mods & (Qt::ControlModifier | Qt::AltModifier)) k.text.clear();
                out.push_back(k);
            }
            mods = Qt::NoModifier;
            i = close + 1;
            continue;
        }
        if (ch == '{') {
            size_t close = s.find('}', i + 2);
            if (close == std::string::npos) return false;
            std::string name = s.substr(i + 1, close - i - 1);
            int key = NamedKey(name);
            if (key == 0) return false;
            if (key < 0)
                emitChar(char(-key));
            else {
                QString text;
                if (key == Qt::Key_Escape) text = QString(QChar(27));
                if (key == Qt::Key_Return) text = QString(QChar(13));
                out.push_back(KeyStroke{key, mods, mods ? QString() : text});
            }
            mods = Qt::NoModifier;
            i = close + 1;
            continue;
        }
        if (ch == '~') {
            out.push_back(KeyStroke{Qt::Key_Return, mods, QString(QChar(13))});
        } else {
            emitChar(ch);
        }
        mods = Qt::NoModifier;
        ++i;
    }
    return true;
}

QWidget* KeyTarget() {
    Form* f = Form::ActiveForm();
    if (QWidget* fw = QApplication::focusWidget()) {
        if (!f || (f->window() && f->window()->isAncestorOf(fw))) return fw;
    }
    if (!f) return nullptr;
    if (Control* c = f->ActiveControl(); c && c->Visible() && c->widget()) return c->widget();
    return f->window();
}

void SendModifier(QWidget* w, int key, Qt::KeyboardModifiers state, bool down) {
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, state);
    QApplication::sendEvent(w, &e);
}
}  // namespace

bool SendKeys(const std::string& keys) {
    EnsureApplicationForWidgets();
    std::vector<KeyStroke> strokes;
    if (!ParseKeys(keys, strokes)) return false;
    QPointer<QWidget> target = KeyTarget();
    if (!target) return false;
    for (const KeyStroke& k : strokes) {
        if (!target) return false;
        Qt::KeyboardModifiers held = Qt::NoModifier;
        const std::pair<Qt::KeyboardModifier, int> modKeys[] = {{Qt::ControlModifier, Qt::Key_Control},
                                                                {Qt::ShiftModifier, Qt::Key_Shift},
                                                                {Qt::AltModifier, Qt::Key_Alt}};
        for (auto [m, key] : modKeys)
            if (k.mods & m) {
                held |= m;
                if (target) SendModifier(target, key, held, true);
            }
        if (target) {
            QKeyEvent down(QEvent::KeyPress, k.qtKey, k.mods, k.text);
            QApplication::sendEvent(target, &down);
        }
        if (target) {
            QKeyEvent up(QEvent::KeyRelease, k.qtKey, k.mods, k.text);
            QApplication::sendEvent(target, &up);
        }
        for (auto it = std::rbegin(modKeys); it != std::rend(modKeys); ++it)
            if (k.mods & it->first) {
                held &= ~it->first;
                if (target) SendModifier(target, it->second, held, false);
            }
    }
    return true;
}

}  // namespace kelvo::platform
