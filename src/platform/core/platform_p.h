#pragma once
// Qt side of the layer, shared by its sources only.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <string>

#include "platform/core/control.h"
#include "platform/pictures/picture_p.h"
#include "platform/vb.h"

namespace kelvo::platform {

// Windows-1252 bytes <-> Qt text.
QString ToQ(const std::string& bytes);
std::string FromQ(const QString& s);
// CR LF (or a lone CR) <-> "\n".
QString ToQLines(const std::string& bytes);
std::string FromQLines(const QString& s);

QCursor CursorFor(int code, const Picture& icon);

int VbShift(Qt::KeyboardModifiers mods);
int VbButton(Qt::MouseButton b);
int VbButtons(Qt::MouseButtons b);

int PxFromTwips(float twips);

// The places a file that ships with the program is looked for, in order: beside the program,
// then where the build put it (`built`).
std::array<QString, 2> ShippedFilePlaces(const char* name, const char* built);


// Runs the jobs of AfterFirstPaint that are due (first_paint.h); quiet: the dispatch that
// calls it waited for events and none came.
void RunJobsAfterFirstPaint(bool quiet);
// True when a window has painted and jobs of AfterFirstPaint wait for a quiet moment.
bool JobsWaitAfterFirstPaint();

// Gives the application its style (app_style.cpp), right after the application is made.
void SetApplicationStyle();

// The font a control shows its caption or text in, from its design face and size (points).
QFont ControlFont(const std::string& face, float points, bool bold, bool italic, bool underline);

struct Control::WidgetRef {
    QPointer<QWidget> ptr;
    // A deferred control's stand-in until its widget is made: hidden, in the widget's place.
    QPointer<QWidget> slot;
    // A hold of the drawing that waits for the window to come on screen (setDrawingHeld).
    QPointer<QObject> pendingHold;
};

// Makes the widgets of the deferred controls under root that show when root shows (all: of
// every deferred control under it, shown or not).
void MakeShownWidgets(QWidget* root, bool all);

// Turns a control's Qt events into its VB events.
class ControlEvents : public QObject {
public:
    explicit ControlEvents(Control* c);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void watch(QWidget* w);

    static bool dispatchKey(Control* c, QObject* watched, QEvent* e);
    static QPointF LocalTwips(Control* c, QPoint globalPos);

private:
    bool mouse(QWidget* w, QEvent* e);
    // False once the control has let go of its widget (released, replaced or being destroyed):
    // the widget's own destruction still delivers events to the filter.
    bool controlAlive() const;
    Control* c_;
    QPointer<QWidget> root_;
    bool pressed_ = false;
    bool afterDouble_ = false;
};

// One delivery of a key event by the application, with its travel from a widget that ignored it
// to the parents: a new event is never taken for the travel of an earlier one at its address.
class KeyDeliveryScope {
public:
    KeyDeliveryScope();
    ~KeyDeliveryScope();
    KeyDeliveryScope(const KeyDeliveryScope&) = delete;
    KeyDeliveryScope& operator=(const KeyDeliveryScope&) = delete;

private:
    const QEvent* outerEvent_;
    QPointer<QWidget> outerWidget_;
};

void EnsureApplicationForWidgets();
// The gate of the user's input (input_gate.h), asked by the application for every event it
// delivers: true when the event is refused or held, and must not be delivered now.
bool RefusedAsUserInput(QObject* receiver, QEvent* e);
// Waits for the font set-up InitApplication started, if any (the first form's text needs it).
void AwaitFontSetup();
// Counts the controls whose drawing is held (Control::setDrawingHeld).
void NoteDrawingHold(int change);
template <class W, class... A>
W* MakeWidget(A&&... a) {
    EnsureApplicationForWidgets();
    return new W(std::forward<A>(a)...);
}

}  // namespace kelvo::platform
