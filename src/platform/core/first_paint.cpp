#include "platform/core/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#include <chrono>
#include <deque>

#include "platform/core/error_boundary.h"
#include "platform/core/platform_p.h"

namespace kelvo::platform {

namespace {

using Clock = std::chrono::steady_clock;

// A user who keeps the loop busy (a mouse moved on and on) still gets the jobs this soon.
constexpr auto kLatest = std::chrono::seconds(1);

bool g_painted = false;
Clock::time_point g_paintedAt;
std::deque<std::function<void()>> g_jobs;

class FirstPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watched->isWidgetType()) {
            g_painted = true;
            g_paintedAt = Clock::now();
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

FirstPaintWatch* g_watch = nullptr;

}  // namespace

void AfterFirstPaint(std::function<void()> job) {
    EnsureApplicationForWidgets();
    g_jobs.push_back(std::move(job));
    if (g_painted || g_watch) return;
    g_watch = new FirstPaintWatch;
    QObject::connect(g_watch, &QObject::destroyed, [] { g_watch = nullptr; });
    QCoreApplication::instance()->installEventFilter(g_watch);
}

void NarrowFillThreadsUntilFirstPaint() {
    EnsureApplicationForWidgets();
    QThreadPool* pool = QThreadPool::globalInstance();
    const int width = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    AfterFirstPaint([width] { QThreadPool::globalInstance()->setMaxThreadCount(width); });
}

bool JobsWaitAfterFirstPaint() { return g_painted && !g_jobs.empty(); }

void RunJobsAfterFirstPaint(bool quiet) {
    if (!g_painted || g_jobs.empty()) return;
    if (!quiet && Clock::now() - g_paintedAt < kLatest) return;
    // A job may queue another or dispatch events: take each off the line before it runs.
    while (!g_jobs.empty()) {
        std::function<void()> job = std::move(g_jobs.front());
        g_jobs.pop_front();
        RunHandler(job);
    }
}

}  // namespace kelvo::platform
