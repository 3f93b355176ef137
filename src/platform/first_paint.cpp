/*
 * Jobs given before any widget has painted wait in one event filter on the application; the first
 * Paint event a widget receives sets the painted flag, removes the filter, posts the waiting jobs
 * in the order given, and deletes the filter later. Any job given after that is posted at once.
 * Each posted job is a zero-delay timer on the application that runs it through RunHandler.
 */
#include "platform/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <vector>

#include "platform/error_boundary.h"
#include "platform/platform_p.h"

namespace kelvo::platform {

namespace {

bool g_painted = false;

void Queue(std::function<void()> job) {
    QTimer::singleShot(0, QCoreApplication::instance(), [job = std::move(job)] { RunHandler(job); });
}

class FirstPaintWatch : public QObject {
public:
    std::vector<std::function<void()>> jobs;

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watched->isWidgetType()) {
            g_painted = true;
            QCoreApplication::instance()->removeEventFilter(this);
            for (auto& job : jobs) Queue(std::move(job));
            jobs.clear();
            deleteLater();
        }
        return false;
    }
};

FirstPaintWatch* g_watch = nullptr;

}  // namespace

void AfterFirstPaint(std::function<void()> job) {
    EnsureApplicationForWidgets();
    if (g_painted) {
        Queue(std::move(job));
        return;
    }
    if (!g_watch) {
        g_watch = new FirstPaintWatch;
        // Clears the pointer once deleteLater has destroyed the watch, so it never points at a
        // deleted object.
        QObject::connect(g_watch, &QObject::destroyed, [] { g_watch = nullptr; });
        QCoreApplication::instance()->installEventFilter(g_watch);
    }
    g_watch->jobs.push_back(std::move(job));
}

}  // namespace kelvo::platform
