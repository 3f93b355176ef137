/*
 * Labels and text boxes drawn by Qt widgets that may not exist yet: each control keeps its
 * settings in its own fields and pushes them onto the widget once it is made, through applyState,
 * or at once when it already exists. A TextBox keeps its text in unmadeText_ while it has no
 * widget, and makes the widget only when the text, a length limit or a selection needs one. Texts
 * set from code pass through settingText_, so the widget's own change signal stays quiet and
 * Change fires once, from setQText, only when the text differs. Selection positions are converted
 * between the program's CR LF counts and the widget's single '\n'.
 */
#include "platform/widgets/text_controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>

#include "platform/core/platform_p.h"

namespace kelvo::platform {

namespace {
// Any value other than 1 or 2 falls to left alignment; every case keeps the text at the top.
int AlignFlags(int a) {
    switch (a) {
        case 1:
            return Qt::AlignRight | Qt::AlignTop;
        case 2:
            return Qt::AlignHCenter | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Label

Label::Label(Control* container) : Control(container, Deferred{}) { makeWidgetIfShown(); }

// The widget starts left-aligned and opaque; applyState then gives it the stored alignment and
// wrap.
QWidget* Label::makeWidget() {
    auto* l = MakeWidget<QLabel>();
    l->setAlignment(Qt::Alignment(AlignFlags(0)));
    l->setAutoFillBackground(true);
    return l;
}
void Label::applyState() {
    if (auto* l = static_cast<QLabel*>(madeWidget())) {
        l->setAlignment(Qt::Alignment(AlignFlags(alignment_)));
        l->setWordWrap(wordWrap_);
    }
    showContent();
}

void Label::setCaption(const std::string& c) {
    caption_ = c;
    showContent();
    fitText();
}
void Label::setPicture(const Picture& p) {
    picture_ = p;
    showContent();
}
// Only a picture label repaints here, since its pixmap is sized to the control; skipped while the
// widget is being made, as applyState shows the content then.
void Label::geometryChanged() {
    if (!picture_.empty() && !makingWidget()) showContent();
}
// With a picture the label shows one pixmap of the control's size in pixels, at least 1 by 1: the
// caption in a first line of the font's height, and the picture at twice its size centred in the
// rest. Example: a 16x16 icon in a 100x80 label with a 15 px line lies in QRect(0,15,100,65),
// whose centre is (49,47), so the 32x32 picture starts at (33,31).
void Label::showContent() {
    auto* l = static_cast<QLabel*>(madeWidget());
    if (!l) return;
    if (picture_.empty()) {
        l->setText(ToQLines(caption_));
        return;
    }
    const int w = std::max(1, PxFromTwips(Width())), h = std::max(1, PxFromTwips(Height()));
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(l->font());
    p.setPen(l->palette().color(QPalette::WindowText));
    const int textHeight = QFontMetrics(l->font()).height();
    p.drawText(QRect(0, 0, w, textHeight), int(AlignFlags(alignment_)), ToQLines(caption_));
    const QImage& icon = picture_.image();
    const QSize size = icon.size() * 2;
    const QRect below(0, textHeight, w, h - textHeight);
    p.drawImage(QRect(below.center() - QPoint(size.width() / 2, size.height() / 2), size), icon);
    p.end();
    l->setPixmap(pm);
}
void Label::setAlignment(int a) {
    alignment_ = a;
    if (auto* l = static_cast<QLabel*>(madeWidget())) l->setAlignment(Qt::Alignment(AlignFlags(a)));
}
void Label::setAutoSize(bool on) {
    autoSize_ = on;
    fitText();
}
void Label::setWordWrap(bool on) {
    wordWrap_ = on;
    if (auto* l = static_cast<QLabel*>(madeWidget())) l->setWordWrap(on);
    fitText();
}
void Label::setBackStyle(int s) {
    backStyle_ = s;
    applyColors();
}
// BackStyle 1 fills the background; any other value leaves the label transparent.
void Label::applyColors() {
    Control::applyColors();
    if (QWidget* w = madeWidget()) w->setAutoFillBackground(backStyle_ == 1);
    if (!picture_.empty() && !makingWidget()) showContent();
}
void Label::applyFont() {
    Control::applyFont();
    // A widget being made shows its content once, from applyState; the size was fitted before.
    if (makingWidget()) return;
    if (!picture_.empty()) showContent();
    fitText();
}
// Without wrapping the caption is measured in a 100000 px wide box, so only its own line ends
// break it, and both width and height follow it; with wrapping the width stays and only the height
// changes. The height is never less than one line, so an empty caption keeps a line's height.
void Label::fitText() {
    if (!autoSize_) return;
    // The widget's font, or the one it will have: the control's font over the application's.
    const auto* l = static_cast<const QLabel*>(madeWidget());
    QFontMetrics fm(l ? l->font()
                      : ControlFont(FontName(), FontSize(), FontBold(), FontItalic(), FontUnderline())
                            .resolve(QApplication::font()));
    QRect r = fm.boundingRect(QRect(0, 0, wordWrap_ ? std::max(1, PxFromTwips(Width())) : 100000, 100000),
                              AlignFlags(0) | (wordWrap_ ? Qt::TextWordWrap : 0), ToQLines(caption_));
    if (!wordWrap_) setWidth(float(r.width() * TwipsPerPixel));
    setHeight(float(std::max(r.height(), fm.height()) * TwipsPerPixel));
}
// All fields are copied before any setter runs, so the setters see the copied values; setCaption
// comes last so its fitText measures with the copied wrap and AutoSize.
void Label::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const Label*>(&from)) {
        alignment_ = o->alignment_;
        wordWrap_ = o->wordWrap_;
        backStyle_ = o->backStyle_;
        autoSize_ = o->autoSize_;
        picture_ = o->picture_;
        setAlignment(alignment_);
        setWordWrap(wordWrap_);
        applyColors();
        setCaption(o->caption_);
    }
}

// ---------------------------------------------------------------------------------------------
// TextBox

TextBox::TextBox(Control* container, bool multiLine) : Control(container, Deferred{}), multiLine_(multiLine) {
    customMouse_ = false;
    // The colours are set before any widget exists; applyColors applies them once one is made.
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    makeWidgetIfShown();
}

QWidget* TextBox::makeWidget() {
    if (multiLine_) return MakeWidget<QPlainTextEdit>();
    return MakeWidget<QLineEdit>();
}

// The text held while there was no widget goes to the new one silently, then is cleared so Text
// reads the widget from now on.
void TextBox::applyState() {
    build();
    QWidget* w = madeWidget();
    settingText_ = true;
    const QString text = QString::fromStdString(unmadeText_);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(text);
    else if (auto* l = qobject_cast<QLineEdit*>(w))
        l->setText(text);
    settingText_ = false;
    unmadeText_.clear();
}

// Run for each new widget (from applyState and setMultiLine): the signal is connected again, and
// the lock, limit, font and colours applied. The signal fires Change for typing, and for code only
// outside settingText_.
void TextBox::build() {
    QWidget* w = madeWidget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        e->setFrameShape(QFrame::Box);
        QObject::connect(e, &QPlainTextEdit::textChanged, [this] {
            if (!settingText_ && Change) Change();
        });
        e->setReadOnly(locked_);
    } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(l, &QLineEdit::textChanged, [this] {
            if (!settingText_ && Change) Change();
        });
        l->setReadOnly(locked_);
        if (maxLength_ > 0) l->setMaxLength(maxLength_);
    }
    applyFont();
    applyColors();
}

std::string TextBox::Text() const {
    if (!madeWidget())
        return multiLine_ ? FromQLines(QString::fromStdString(unmadeText_))
                          : FromQ(QString::fromStdString(unmadeText_));
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return FromQLines(e->toPlainText());
    if (auto* l = qobject_cast<QLineEdit*>(w)) return FromQ(l->text());
    return "";
}

void TextBox::setText(const std::string& text) { setQText(multiLine_ ? ToQLines(text) : ToQ(text)); }

namespace {
// Line ends as the program keeps them (CR LF) and as the widget does ('\n').
std::string CrLfLines(const QString& s) {
    std::string t;
    for (char ch : s.toStdString()) {
        // A CR goes before each '\n': "a\nb" gives "a\r\nb". Working on UTF-8 bytes is sound, as
        // '\n' never occurs inside a multibyte character.
        if (ch == '\n') t += '\r';
        t += ch;
    }
    return t;
}
QString NewlineLines(const std::string& utf8) {
    // CR LF is replaced before a lone CR; the other order would turn each CR LF into two line
    // ends.
    return QString::fromStdString(utf8)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace('\r', '\n');
}
}  // namespace

std::string TextBox::TextUtf8() const {
    if (!madeWidget()) return multiLine_ ? CrLfLines(QString::fromStdString(unmadeText_)) : unmadeText_;
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return CrLfLines(e->toPlainText());
    if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text().toStdString();
    return "";
}

void TextBox::setTextUtf8(const std::string& utf8) {
    setQText(multiLine_ ? NewlineLines(utf8) : QString::fromStdString(utf8));
}

namespace {
// Text a widget gives back as it was set: printable ASCII, and line ends in a multi-line box (a
// single-line box of this length keeps it whole).
bool KeptAsSet(const QString& text, bool multiLine) {
    // A longer text would be cut by a single-line widget, so it cannot be held without one.
    if (text.size() > SingleLineMaxLength) return false;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if ((u < 0x20 || u > 0x7E) && !(multiLine && u == '\n')) return false;
    }
    return true;
}
}  // namespace

void TextBox::setQText(const QString& text) {
    // A widget not made yet keeps the text itself when the widget would give it back unchanged.
    if (!madeWidget() && maxLength_ <= 0 && KeptAsSet(text, multiLine_)) {
        std::string utf8 = text.toStdString();
        if (utf8 == unmadeText_) return;
        unmadeText_ = std::move(utf8);
        if (Change) Change();
        return;
    }
    QWidget* w = widget();
    auto* e = qobject_cast<QPlainTextEdit*>(w);
    auto* l = qobject_cast<QLineEdit*>(w);
    // Setting the same text again fires no Change.
    if (e ? e->toPlainText() == text : (l && l->text() == text)) return;
    settingText_ = true;
    if (e)
        e->setPlainText(text);
    else if (l)
        l->setText(text);
    settingText_ = false;
    if (Change) Change();
}

// No Change fires here: the text is carried over, converted to the new kind's line ends.
void TextBox::setMultiLine(bool on) {
    if (on == multiLine_) return;
    if (!madeWidget()) {
        const std::string t = Text();
        multiLine_ = on;
        const QString q = on ? ToQLines(t) : ToQ(t);
        if (maxLength_ <= 0 && KeptAsSet(q, on)) {
            unmadeText_ = q.toStdString();
            return;
        }
        // Cleared before widget() so applyState hands the new widget nothing, and the converted
        // text is set after it.
        unmadeText_.clear();
        widget();
        settingText_ = true;
        if (auto* e = qobject_cast<QPlainTextEdit*>(madeWidget()))
            e->setPlainText(q);
        else if (auto* l = qobject_cast<QLineEdit*>(madeWidget()))
            l->setText(q);
        settingText_ = false;
        return;
    }
    std::string t = Text();
    multiLine_ = on;
    replaceWidget(on ? static_cast<QWidget*>(MakeWidget<QPlainTextEdit>())
                     : static_cast<QWidget*>(MakeWidget<QLineEdit>()));
    build();
    settingText_ = true;
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(ToQLines(t));
    else if (auto* l = qobject_cast<QLineEdit*>(w))
        l->setText(ToQ(t));
    settingText_ = false;
}

void TextBox::setLocked(bool on) {
    locked_ = on;
    QWidget* w = madeWidget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setReadOnly(on);
    else if (auto* l = qobject_cast<QLineEdit*>(w))
        l->setReadOnly(on);
}

void TextBox::setMaxLength(int n) {
    maxLength_ = n;
    // A limit cuts the text the widget holds: the widget is made to apply it.
    if (n > 0 && !madeWidget() && !unmadeText_.empty()) widget();
    // Only a single-line box takes a limit; a limit of 0 or less restores SingleLineMaxLength.
    if (auto* l = qobject_cast<QLineEdit*>(madeWidget())) l->setMaxLength(n > 0 ? n : SingleLineMaxLength);
}

namespace {
// Selection positions count characters of the text as the program holds it, CR LF being two.
int CrLfPos(const QString& plain, int qpos) { return qpos + int(plain.left(qpos).count('\n')); }
// Each '\n' counts 2. A position inside a CR LF moves past the line end: in "ab\ncd", position 3
// gives q 3, which reads back as 4.
int QtPos(const QString& plain, int vbpos) {
    int q = 0, v = 0;
    while (q < plain.size() && v < vbpos) {
        v += plain[q] == '\n' ? 2 : 1;
        ++q;
    }
    return q;
}
}  // namespace

// Asking for the selection makes the widget. A single-line box has no line ends, so its positions
// need no conversion; with nothing selected the cursor is the start.
int TextBox::SelStart() const {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return CrLfPos(e->toPlainText(), e->textCursor().selectionStart());
    if (auto* l = qobject_cast<QLineEdit*>(w))
        return l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
    return 0;
}
int TextBox::SelLength() const {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = e->textCursor();
        QString t = e->toPlainText();
        return CrLfPos(t, c.selectionEnd()) - CrLfPos(t, c.selectionStart());
    }
    if (auto* l = qobject_cast<QLineEdit*>(w)) return int(l->selectedText().size());
    return 0;
}
void TextBox::setSelStart(int pos) {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = e->textCursor();
        c.setPosition(std::clamp(QtPos(e->toPlainText(), pos), 0, int(e->toPlainText().size())));
        e->setTextCursor(c);
    } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        l->deselect();
        l->setCursorPosition(std::clamp(pos, 0, int(l->text().size())));
    }
}
// The start stays and the end moves len program characters past it, a negative len counting as 0
// and the end clamped to the text's end.
void TextBox::setSelLength(int len) {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = e->textCursor();
        QString t = e->toPlainText();
        int start = c.selectionStart();
        int end = QtPos(t, CrLfPos(t, start) + std::max(0, len));
        c.setPosition(start);
        c.setPosition(std::min(end, int(t.size())), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        int start = l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
        l->setSelection(start, std::max(0, len));
    }
}
std::string TextBox::SelText() const {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return FromQLines(e->textCursor().selectedText().replace(QChar(0x2029), '\n'));
    if (auto* l = qobject_cast<QLineEdit*>(w)) return FromQ(l->selectedText());
    return "";
}
// The insertion replaces the selection outside settingText_, so the widget's signal fires Change.
void TextBox::setSelText(const std::string& text) {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->textCursor().insertText(ToQLines(text));
    else if (auto* l = qobject_cast<QLineEdit*>(w))
        l->insert(ToQ(text));
}

// The palette's Base and Text roles carry BackColor and ForeColor; with no widget yet nothing is
// done, and build applies them later.
void TextBox::applyColors() {
    QWidget* w = madeWidget();
    if (!w) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, ToQColor(BackColor()));
    pal.setColor(QPalette::Text, ToQColor(ForeColor()));
    w->setPalette(pal);
}

// Kind, lock and limit are copied first, so the text below is converted for the right kind and cut
// by the right limit; it is copied without firing Change.
void TextBox::copyDesign(const Control& from) {
    if (auto* o = dynamic_cast<const TextBox*>(&from)) {
        setMultiLine(o->multiLine_);
        setLocked(o->locked_);
        setMaxLength(o->maxLength_);
        Control::copyDesign(from);
        std::string t = o->Text();
        if (!madeWidget()) {
            const QString q = multiLine_ ? ToQLines(t) : ToQ(t);
            if (maxLength_ <= 0 && KeptAsSet(q, multiLine_)) {
                unmadeText_ = q.toStdString();
                return;
            }
            widget();
        }
        settingText_ = true;
        QWidget* w = madeWidget();
        if (auto* e = qobject_cast<QPlainTextEdit*>(w))
            e->setPlainText(ToQLines(t));
        else if (auto* l = qobject_cast<QLineEdit*>(w))
            l->setText(ToQ(t));
        settingText_ = false;
    } else {
        Control::copyDesign(from);
    }
}

}  // namespace kelvo::platform
