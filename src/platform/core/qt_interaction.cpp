// The real interaction: Qt dialogs, programs started on their own, the desktop's opener.
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/events.h"
#include "platform/core/form.h"
#include "platform/core/interaction.h"
#include "platform/core/menu.h"
#include "platform/core/platform_p.h"
#include "platform/spawn.h"

namespace kelvo::platform {

namespace {
QString QtFilter(const std::string& vb) {
    QStringList out;
    for (const auto& e : ParseFilter(vb)) {
        QStringList pats;
        for (const auto& p : e.patterns) pats << ToQ(p);
        out << ToQ(e.description) + " (" + pats.join(' ') + ")";
    }
    return out.join(";;");
}

// The window a message box or dialog belongs to, so the window manager keeps it in front of
// that one: the active window, else the window of the form the program last activated (the
// program's windows may not have the focus when it asks).
QWidget* DialogParent() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    Form* form = Form::ActiveForm();
    return form && form->Visible() ? form->window() : nullptr;
}

// How long StartWatched waits on the opener; an opener still running at that point counts as
// having opened the document.
constexpr std::chrono::milliseconds kOpenerBound{3000};
constexpr const char* kNoHandler = "No program on this desktop opens it.";

// Why the desktop's opener did not open a document, from its documented exit statuses.
std::string OpenerFailure(const WatchedStart& start) {
    // NotStarted carries an errno in error when there is one; zero gives the sentence without a
    // cause.
    if (start.outcome == WatchedStart::Outcome::NotStarted)
        return "The desktop's opener xdg-open could not be started" +
               (start.error ? ": " + std::string(std::strerror(start.error)) + "." : std::string("."));
    if (WIFSIGNALED(start.status))
        return "The desktop's opener xdg-open was ended by signal " + std::to_string(WTERMSIG(start.status)) +
               ".";
    // Exit statuses 2, 3 and 4 get their own sentence; every other status, 1 included, gets the
    // general one. Each sentence ends with the status.
    const int code = WEXITSTATUS(start.status);
    const std::string status = " (xdg-open ended with status " + std::to_string(code) + ").";
    switch (code) {
        case 2:
            return "The file is missing" + status;
        case 3:
            return "No program on this desktop opens it" + status;
        case 4:
            return "The program that opens it failed" + status;
        default:
            return "The desktop's opener could not open it" + status;
    }
}

class QtInteraction : public Interaction {
public:
    int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
        EnsureApplicationForWidgets();
        // The box is modal on the chosen parent; exec below runs a nested event loop until it
        // closes.
        QMessageBox box(DialogParent());
        box.setWindowTitle(ToQ(title));
        // With a topmost form open, the box also stays on top so that it cannot open behind that
        // form.
        if (Form::AnyTopmost()) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.setText(ToQLines(prompt));
        // Bits 4 to 6 choose the icon; a value matching none of the four cases shows no icon.
        switch (buttons & 0x70) {
            case vbCritical:
                box.setIcon(QMessageBox::Critical);
                break;
            case vbQuestion:
                box.setIcon(QMessageBox::Question);
                break;
            case vbExclamation:
                box.setIcon(QMessageBox::Warning);
                break;
            case vbInformation:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                box.setIcon(QMessageBox::NoIcon);
        }
        struct B {
            QMessageBox::StandardButton qt;
            int vb;
        };
        // Pairs each Qt button with the VB answer it returns; the order gives the default-button
        // index its meaning.
        std::vector<B> set;
        switch (buttons & 7) {
            case vbOKCancel:
                set = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
                break;
            case vbAbortRetryIgnore:
                set = {{QMessageBox::Abort, vbAbort},
                       {QMessageBox::Retry, vbRetry},
                       {QMessageBox::Ignore, vbIgnore}};
                break;
            case vbYesNoCancel:
                set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
                break;
            case vbYesNo:
                set = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
                break;
            case vbRetryCancel:
                set = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
                break;
            default:
                set = {{QMessageBox::Ok, vbOK}};
        }
        QMessageBox::StandardButtons sb;
        for (auto& b : set) sb |= b.qt;
        box.setStandardButtons(sb);
        // Uses the same clamped default as DefaultAnswer, so the scripted default answer and this
        // box's default button agree.
        size_t def = std::min<size_t>(size_t((buttons >> 8) & 3), set.size() - 1);
        box.setDefaultButton(set[def].qt);
        // The window's close box answers Cancel where there is one, else the default.
        int r = box.exec();
        // A value that is none of the set's buttons falls through to the close-box rule below.
        for (auto& b : set)
            if (b.qt == r) return b.vb;
        for (auto& b : set)
            if (b.vb == vbCancel) return vbCancel;
        return set[def].vb;
    }

    bool ShowDialog(DialogKind kind, CommonDialog& d) override {
        EnsureApplicationForWidgets();
        QWidget* parent = DialogParent();
        switch (kind) {
            case DialogKind::Open:
            case DialogKind::Save: {
                QFileDialog dlg(parent, ToQ(d.DialogTitle), QFile::decodeName(d.InitDir.c_str()));
                // Splitting the ";;" string back gives one Qt name filter per VB entry, in order,
                // so FilterIndex counts from 1 over them.
                dlg.setNameFilters(QtFilter(d.Filter).split(";;", Qt::SkipEmptyParts));
                auto filters = dlg.nameFilters();
                // An index outside 1 to the filter count leaves the dialog's own selection.
                if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size())
                    dlg.selectNameFilter(filters[d.FilterIndex - 1]);
                if (kind == DialogKind::Open) {
                    dlg.setAcceptMode(QFileDialog::AcceptOpen);
                    dlg.setFileMode(QFileDialog::ExistingFile);
                } else {
                    dlg.setAcceptMode(QFileDialog::AcceptSave);
                    dlg.setFileMode(QFileDialog::AnyFile);
                    // Qt confirms overwrites by default; only Flags bit 2 keeps that confirmation.
                    if (!(d.Flags & 2)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
                }
                if (!d.FileName.empty()) dlg.selectFile(QFile::decodeName(d.FileName.c_str()));
                // Cancel, or an accept without a file, leaves d as it was.
                if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
                QString f = dlg.selectedFiles().first();
                // encodeName gives the path in the local file-name encoding, the same one
                // decodeName used to read InitDir and FileName.
                d.FileName = QFile::encodeName(f).toStdString();
                d.FileTitle = QFile::encodeName(QFileInfo(f).fileName()).toStdString();
                return true;
            }
            case DialogKind::Color: {
                // getColor returns an invalid colour on cancel.
                QColor c = QColorDialog::getColor(ToQColor(d.Color), parent, ToQ(d.DialogTitle));
                if (!c.isValid()) return false;
                d.Color = RGB(c.red(), c.green(), c.blue());
                return true;
            }
            case DialogKind::Font: {
                bool ok = false;
                QFont init(ToQ(d.FontName));
                // A size of zero or less keeps the font's own default size.
                if (d.FontSize > 0) init.setPointSizeF(d.FontSize);
                init.setBold(d.FontBold);
                init.setItalic(d.FontItalic);
                QFont f = QFontDialog::getFont(&ok, init, parent, ToQ(d.DialogTitle));
                if (!ok) return false;
                d.FontName = FromQ(f.family());
                d.FontSize = float(f.pointSizeF());
                d.FontBold = f.bold();
                d.FontItalic = f.italic();
                // Underline and strike-out are read back even though the dialog does not start
                // from them.
                d.FontUnderline = f.underline();
                d.FontStrikethru = f.strikeOut();
                return true;
            }
        }
        return false;
    }

    void Beep() override {
        EnsureApplicationForWidgets();
        QApplication::beep();
    }

    // The window style is ignored; the program is started by StartDetached.
    bool Shell(const std::string& program, const std::vector<std::string>& args, int) override {
        return StartDetached(program, args);
    }

    OpenOutcome OpenDocument(const std::string& target) override {
        EnsureApplicationForWidgets();
        QString t = QFile::decodeName(target.c_str());
        if (t.startsWith("www.", Qt::CaseInsensitive)) t.prepend("http://");
        QUrl u(t);
        // A one-letter scheme is a drive letter, as in "C:/docs/a.txt"; such text, like text with
        // no scheme, is taken as a local path.
        if (u.scheme().size() < 2) u = QUrl::fromLocalFile(t);  // no scheme, or a drive letter
        // The desktop's opener, as Qt would call it, but started as Shell starts programs: the
        // browser it opens may outlive the editor, and must not keep the editor's browser engine
        // helpers running by holding their channels.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return QDesktopServices::openUrl(u) ? OpenOutcome{} : OpenOutcome{false, kNoHandler};
        // A missing browser, or one that refuses to start, shows in the opener's exit status; a
        // browser that runs keeps the opener running on some desktops: what still runs at the
        // bound has opened the document.
        const WatchedStart start =
            StartWatched(QFile::encodeName(opener).toStdString(), {u.toEncoded().toStdString()}, kOpenerBound,
                         [] { DoEventsNoWait(); });
        return start.succeeded() ? OpenOutcome{} : OpenOutcome{false, OpenerFailure(start)};
    }

    void EndProgram(int exitCode) override {
        // Stops the event loop with the code, then calls EndProcess with the same code.
        QCoreApplication::exit(exitCode);
        EndProcess(exitCode);
    }

    std::vector<std::string> Fonts() override {
        EnsureApplicationForWidgets();
        std::vector<std::string> out;
        // The installed families as the font database lists them, converted to Windows-1252 bytes.
        for (const QString& f : QFontDatabase::families()) out.push_back(FromQ(f));
        return out;
    }

    void PopupMenu(Form& form, Menu& menu, int, int xPx, int yPx) override {
        QMenu* m = menu.submenu();
        QWidget* client = form.clientWidget();
        // A menu with no items has no submenu to show, and a form without a client widget has
        // nowhere to anchor one; both cases do nothing. The flags are not used, and the position
        // is relative to the client widget.
        if (!m || !client) return;
        // The menu's own Click runs as the submenu opens (aboutToShow).
        m->exec(client->mapToGlobal(QPoint(xPx, yPx)));
    }

    void ScreenPointerChanged(int code) override {
        EnsureApplicationForWidgets();
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        if (code != 0) QApplication::setOverrideCursor(CursorFor(code, Picture()));
    }
};
}  // namespace

std::unique_ptr<Interaction> MakeQtInteraction() { return std::make_unique<QtInteraction>(); }

}  // namespace kelvo::platform
