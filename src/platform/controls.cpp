/*
 * Implements the standard form controls (labels, text boxes, buttons, option and check boxes, item
 * lists, drive, folder and file lists, images, shapes, scroll bars, sliders and a progress bar) on
 * top of Qt widgets. Every control except Shape and ProgressBar is built with a deferred widget:
 * its properties live in fields, makeWidget creates the Qt widget, and applyState copies the
 * fields into it once it exists. Each setter stores its field first and touches the widget only
 * when madeWidget() returns one. Qt signals are turned back into field values and raise the
 * control's Click, Change or Scroll handlers. Guard flags such as settingText_ and syncing_ keep
 * changes made by code from being reported twice. copyDesign copies the design-time properties of
 * another control of the same type.
 */
#include "platform/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextCursor>

#include <algorithm>
#include <functional>
#include <cmath>

#include "platform/error_boundary.h"
#include "platform/platform_p.h"
#include "shared/folder_list.h"

namespace kelvo::platform {

namespace {
// Maps the alignment property to Qt flags. 1 gives right and 2 gives centred; 0 and any other
// value give left. Every case keeps the text at the top.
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

// Strips trailing slashes but keeps a lone root. "/a/b//" becomes "/a/b", while "/" and "///" both
// become "/".
std::string NormalFolder(const std::string& p) {
    std::string s = p;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// An empty path is never a folder. Otherwise the path bytes are decoded with the platform file
// name encoding before the check.
bool IsFolder(const std::string& p) { return !p.empty() && QFileInfo(QFile::decodeName(p.c_str())).isDir(); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Label

Label::Label(Control* container) : Control(container, Deferred{}) { makeWidgetIfShown(); }

// Starts left and top aligned with a filled background. applyState then applies the real alignment
// and wrap once the widget exists.
QWidget* Label::makeWidget() {
    auto* l = MakeWidget<QLabel>();
    l->setAlignment(Qt::Alignment(AlignFlags(0)));
    l->setAutoFillBackground(true);
    return l;
}
// Reached only once the widget exists. It pushes the stored alignment and wrap into the widget
// before showing the caption or picture.
void Label::applyState() {
    if (auto* l = static_cast<QLabel*>(madeWidget())) {
        l->setAlignment(Qt::Alignment(AlignFlags(alignment_)));
        l->setWordWrap(wordWrap_);
    }
    showContent();
}

// Text is shown first and measured second. fitText resizes the control only when AutoSize is on.
void Label::setCaption(const std::string& c) {
    caption_ = c;
    showContent();
    fitText();
}
void Label::setPicture(const Picture& p) {
    picture_ = p;
    showContent();
}
// The composed pixmap is drawn at the control's current size, so it must be redrawn when the size
// changes. A plain caption needs no redraw.
void Label::geometryChanged() {
    if (!picture_.empty() && !makingWidget()) showContent();
}
// With no picture the caption is set as plain text. With a picture, a transparent pixmap the size
// of the control is painted instead. The caption goes in the top text line, and the image is
// centred in the area below it.
void Label::showContent() {
    auto* l = static_cast<QLabel*>(madeWidget());
    if (!l) return;
    if (picture_.empty()) {
        l->setText(ToQLines(caption_));
        return;
    }
    // Size is clamped to at least 1 pixel, so a zero-sized control still gets a valid pixmap.
    const int w = std::max(1, PxFromTwips(Width())), h = std::max(1, PxFromTwips(Height()));
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(l->font());
    p.setPen(l->palette().color(QPalette::WindowText));
    const int textHeight = QFontMetrics(l->font()).height();
    p.drawText(QRect(0, 0, w, textHeight), int(AlignFlags(alignment_)), ToQLines(caption_));
    const QImage& icon = picture_.image();
    // The icon is drawn at twice its pixel size. For example, a 16x16 image fills a 32x32 square
    // centred under the caption.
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
// Turning AutoSize off keeps the current size, because fitText returns at once when it is off.
void Label::setAutoSize(bool on) {
    autoSize_ = on;
    fitText();
}
void Label::setWordWrap(bool on) {
    wordWrap_ = on;
    if (auto* l = static_cast<QLabel*>(madeWidget())) l->setWordWrap(on);
    fitText();
}
// Only style 1 fills the background (see applyColors). Any other value leaves the label
// transparent.
void Label::setBackStyle(int s) {
    backStyle_ = s;
    applyColors();
}
void Label::applyColors() {
    Control::applyColors();
    // Applied after the base colours, so the opaque or transparent choice is not undone by them.
    if (QWidget* w = madeWidget()) w->setAutoFillBackground(backStyle_ == 1);
    // The picture pixmap bakes in the text colour, so a colour change must repaint it.
    if (!picture_.empty() && !makingWidget()) showContent();
}
void Label::applyFont() {
    Control::applyFont();
    // A widget being made shows its content once, from applyState; the size was fitted before.
    if (makingWidget()) return;
    if (!picture_.empty()) showContent();
    fitText();
}
// Without wrapping, both width and height follow the caption's bounding box, measured against a
// very large rectangle. With wrapping, the width stays fixed and only the height follows the
// wrapped text.
void Label::fitText() {
    if (!autoSize_) return;
    // The widget's font, or the one it will have: the control's font over the application's.
    const auto* l = static_cast<const QLabel*>(madeWidget());
    // When no widget exists yet, the font is rebuilt from the control's font properties and
    // resolved against the application font, so the size matches what the widget will use.
    QFontMetrics fm(l ? l->font()
                      : ControlFont(FontName(), FontSize(), FontBold(), FontItalic(), FontUnderline())
                            .resolve(QApplication::font()));
    QRect r = fm.boundingRect(QRect(0, 0, wordWrap_ ? std::max(1, PxFromTwips(Width())) : 100000, 100000),
                              AlignFlags(0) | (wordWrap_ ? Qt::TextWordWrap : 0), ToQLines(caption_));
    if (!wordWrap_) setWidth(float(r.width() * TwipsPerPixel));
    // The height is at least one line, so an empty caption still leaves one text line tall. Pixel
    // sizes are turned into twips by multiplying by TwipsPerPixel.
    setHeight(float(std::max(r.height(), fm.height()) * TwipsPerPixel));
}
// Fields are copied raw, then re-applied through the setters. setCaption runs last, so fitText
// measures with the copied wrap and AutoSize settings.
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
    // Text boxes use the window background and text colours, not the form's colours.
    customMouse_ = false;
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    makeWidgetIfShown();
}

// A multi-line box is a QPlainTextEdit and a single-line box is a QLineEdit. Every other method
// finds out which one it has with qobject_cast.
QWidget* TextBox::makeWidget() {
    if (multiLine_) return MakeWidget<QPlainTextEdit>();
    return MakeWidget<QLineEdit>();
}

// Moves text held while no widget existed into the new widget. settingText_ stops this fill from
// raising Change, and unmadeText_ is emptied because the widget now owns the text.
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

// Hooks up the change signal and applies the lock, limit, font and colours. It must run on each
// new widget, including the replacement made in setMultiLine.
void TextBox::build() {
    QWidget* w = madeWidget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        e->setFrameShape(QFrame::Box);
        // Edits by the user raise Change. Text set by code is wrapped in settingText_, so its
        // single Change comes from setQText instead.
        QObject::connect(e, &QPlainTextEdit::textChanged, [this] {
            if (!settingText_ && Change) Change();
        });
        e->setReadOnly(locked_);
    } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(l, &QLineEdit::textChanged, [this] {
            if (!settingText_ && Change) Change();
        });
        l->setReadOnly(locked_);
        // A limit of 0 or less leaves the widget's own default in place.
        if (maxLength_ > 0) l->setMaxLength(maxLength_);
    }
    applyFont();
    applyColors();
}

// With no widget, the stored UTF-8 text goes through the same conversion the widget's text would,
// so callers see the same form either way.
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
        if (ch == '\n') t += '\r';
        t += ch;
    }
    return t;
}
// CR LF is replaced before a lone CR. Reversing the order would turn each CR LF into two line
// breaks.
QString NewlineLines(const std::string& utf8) {
    return QString::fromStdString(utf8)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace('\r', '\n');
}
}  // namespace

// Unlike Text, a single-line box returns its raw UTF-8 unchanged. A multi-line box reports its
// line ends as CR LF.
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
    // Longer text or any character outside printable ASCII forces a real widget, so the widget's
    // own handling decides what is kept.
    if (text.size() > 32767) return false;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if ((u < 0x20 || u > 0x7E) && !(multiLine && u == '\n')) return false;
    }
    return true;
}
}  // namespace

// Returns early when the text is unchanged, so Change is raised only for a real change, and at
// most once.
void TextBox::setQText(const QString& text) {
    // A widget not made yet keeps the text itself when the widget would give it back unchanged.
    if (!madeWidget() && maxLength_ <= 0 && KeptAsSet(text, multiLine_)) {
        std::string utf8 = text.toStdString();
        if (utf8 == unmadeText_) return;
        unmadeText_ = std::move(utf8);
        if (Change) Change();
        return;
    }
    // widget() creates the widget when needed, here because the text cannot be held as set.
    QWidget* w = widget();
    auto* e = qobject_cast<QPlainTextEdit*>(w);
    auto* l = qobject_cast<QLineEdit*>(w);
    if (e ? e->toPlainText() == text : (l && l->text() == text)) return;
    // settingText_ silences the widget's textChanged. The single Change below then reports the
    // set.
    settingText_ = true;
    if (e)
        e->setPlainText(text);
    else if (l)
        l->setText(text);
    settingText_ = false;
    if (Change) Change();
}

// With no widget, the text is re-read in the old mode and re-encoded for the new one. A widget is
// made only when the converted text could not be held as set.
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
        // The stored text is cleared before the widget is made, so applyState fills the new widget
        // with nothing. The converted text is then set without raising Change.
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
    // A made widget is swapped for the other kind. build reconnects signals and reapplies lock,
    // limit, font and colours, then the old text is carried over silently.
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
    // Only a single-line box enforces the limit. Zero or less restores 32767 as the maximum.
    if (auto* l = qobject_cast<QLineEdit*>(madeWidget())) l->setMaxLength(n > 0 ? n : 32767);
}

namespace {
// Selection positions count characters as the original did, CR LF being two.
int CrLfPos(const QString& plain, int qpos) { return qpos + int(plain.left(qpos).count('\n')); }
// The inverse of CrLfPos. For "ab\ncd", position 5 walks a, b and the newline (which counts 2)
// then c, giving 4. A position inside a CR LF pair, such as 3, lands just after the newline.
int QtPos(const QString& plain, int vbpos) {
    int q = 0, v = 0;
    while (q < plain.size() && v < vbpos) {
        v += plain[q] == '\n' ? 2 : 1;
        ++q;
    }
    return q;
}
}  // namespace

// These selection accessors call widget(), so reading or setting the selection creates the widget
// if it does not exist yet.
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
        // The length is measured in CR LF units, so a selected line break counts as 2.
        return CrLfPos(t, c.selectionEnd()) - CrLfPos(t, c.selectionStart());
    }
    if (auto* l = qobject_cast<QLineEdit*>(w)) return int(l->selectedText().size());
    return 0;
}
void TextBox::setSelStart(int pos) {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = e->textCursor();
        // The position is converted to a widget offset and clamped to the text. Setting only the
        // position also drops any selection.
        c.setPosition(std::clamp(QtPos(e->toPlainText(), pos), 0, int(e->toPlainText().size())));
        e->setTextCursor(c);
    } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        l->deselect();
        l->setCursorPosition(std::clamp(pos, 0, int(l->text().size())));
    }
}
void TextBox::setSelLength(int len) {
    QWidget* w = widget();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        QTextCursor c = e->textCursor();
        QString t = e->toPlainText();
        // The current selection start is the anchor. The requested length is added in CR LF units,
        // converted back, and clamped to the end of the text.
        int start = c.selectionStart();
        int end = QtPos(t, CrLfPos(t, start) + std::max(0, len));
        c.setPosition(start);
        c.setPosition(std::min(end, int(t.size())), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    } else if (auto* l = qobject_cast<QLineEdit*>(w)) {
        // A negative length is treated as 0, which leaves no selection at the caret.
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
void TextBox::setSelText(const std::string& text) {
    QWidget* w = widget();
    // Inserting replaces the current selection in both widget kinds. The widget's change signal
    // then raises Change.
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->textCursor().insertText(ToQLines(text));
    else if (auto* l = qobject_cast<QLineEdit*>(w))
        l->insert(ToQ(text));
}

// Only the text area colours are set, and the base control colouring is not called. Nothing
// happens until a widget exists, after which build applies the colours.
void TextBox::applyColors() {
    QWidget* w = madeWidget();
    if (!w) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, ToQColor(BackColor()));
    pal.setColor(QPalette::Text, ToQColor(ForeColor()));
    w->setPalette(pal);
}

void TextBox::copyDesign(const Control& from) {
    // Mode, lock and limit are copied before the text, so the limit cuts the copied text and the
    // mode picks its line format.
    if (auto* o = dynamic_cast<const TextBox*>(&from)) {
        setMultiLine(o->multiLine_);
        setLocked(o->locked_);
        setMaxLength(o->maxLength_);
        Control::copyDesign(from);
        std::string t = o->Text();
        // As in setQText, text the widget would hold unchanged is stored without making a widget.
        // Here no Change is raised.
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

// ---------------------------------------------------------------------------------------------
// CommandButton

CommandButton::CommandButton(Control* container) : Control(container, Deferred{}) {
    // customMouse_ is set to false for this and the other standard controls before their widget is
    // made.
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* CommandButton::makeWidget() {
    auto* b = MakeWidget<QPushButton>();
    // Only a real click on the widget raises Click. Setting the caption or default does not.
    QObject::connect(b, &QPushButton::clicked, [this] {
        if (Click) Click();
    });
    return b;
}
// setPicture is reused so the icon rule lives in one place.
void CommandButton::applyState() {
    auto* b = static_cast<QPushButton*>(madeWidget());
    b->setText(ToQ(caption_));
    b->setDefault(default_);
    setPicture(picture_);
}
void CommandButton::setCaption(const std::string& c) {
    caption_ = c;
    if (auto* b = static_cast<QPushButton*>(madeWidget())) b->setText(ToQ(c));
}
void CommandButton::setStyle(int s) {
    style_ = s;
    setPicture(picture_);
}
void CommandButton::setPicture(const Picture& p) {
    picture_ = p;
    auto* b = static_cast<QPushButton*>(madeWidget());
    if (!b) return;
    // The icon is shown only with style 1 and a picture, sized to the picture's pixel size. Any
    // other case clears it.
    if (style_ == 1 && !p.empty()) {
        b->setIcon(QIcon(QPixmap::fromImage(p.image())));
        b->setIconSize(QSize(p.widthPx(), p.heightPx()));
    } else {
        b->setIcon(QIcon());
    }
}
void CommandButton::setDefault(bool d) {
    default_ = d;
    if (auto* b = static_cast<QPushButton*>(madeWidget())) b->setDefault(d);
}
// Lets code click the button. A disabled button ignores it.
void CommandButton::press() {
    if (Enabled() && Click) Click();
}
void CommandButton::applyColors() {
    Control::applyColors();
    QWidget* w = madeWidget();
    // The button colour is overridden only in style 1. Other styles keep the platform button look.
    if (!w || style_ != 1) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Button, ToQColor(BackColor()));
    w->setPalette(pal);
}
void CommandButton::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const CommandButton*>(&from)) {
        style_ = o->style_;
        setPicture(o->picture_);
        setCaption(o->caption_);
    }
}

// ---------------------------------------------------------------------------------------------
// OptionButton, CheckBox

OptionButton::OptionButton(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* OptionButton::makeWidget() {
    auto* r = MakeWidget<QRadioButton>();
    // Qt's own grouping is off, so one control's value decides which button in the group is on.
    r->setAutoExclusive(false);  // exclusivity follows our own Value
    QObject::connect(r, &QRadioButton::clicked, [this] {
        // A click on an already checked button unchecks it in Qt. The widget is reset to the
        // stored value before setValue(true) applies the real state.
        if (auto* r2 = static_cast<QRadioButton*>(madeWidget())) r2->setChecked(value_);
        setValue(true);
    });
    return r;
}
void OptionButton::applyState() {
    auto* r = static_cast<QRadioButton*>(madeWidget());
    r->setText(ToQ(caption_));
    r->setChecked(value_);
}
void OptionButton::setCaption(const std::string& c) {
    caption_ = c;
    if (auto* r = static_cast<QRadioButton*>(madeWidget())) r->setText(ToQ(c));
}
// Setting false touches only this button and raises no Click. Setting true clears the others and
// raises Click only if this button was off.
void OptionButton::setValue(bool v) {
    const bool was = value_;
    value_ = v;
    if (auto* r = static_cast<QRadioButton*>(madeWidget())) r->setChecked(v);
    if (!v) return;
    // Clear the other option buttons of the same container, their widgets made or not.
    QWidget* own = placeWidget();
    if (QWidget* parent = own ? own->parentWidget() : nullptr) {
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w == own) continue;
            if (auto* other = dynamic_cast<OptionButton*>(Control::FromWidget(w));
                other && other->placeWidget() == w && other->value_) {
                // Other buttons are cleared directly, without their setters, so they raise no
                // Click of their own.
                other->value_ = false;
                if (auto* r = static_cast<QRadioButton*>(other->madeWidget())) r->setChecked(false);
            }
        }
    }
    if (!was && Click) Click();
}
void OptionButton::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const OptionButton*>(&from)) setCaption(o->caption_);
}

CheckBox::CheckBox(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* CheckBox::makeWidget() {
    auto* c = MakeWidget<QCheckBox>();
    // Qt's clicked gives only on or off, so a user click stores 0 or 1, never the grey state 2.
    QObject::connect(c, &QCheckBox::clicked, [this](bool on) { setValue(on ? 1 : 0); });
    return c;
}
void CheckBox::applyState() {
    auto* b = static_cast<QCheckBox*>(madeWidget());
    b->setText(ToQ(caption_));
    // Value 1 is checked, 2 is partly checked, and any other value is unchecked.
    b->setCheckState(value_ == 1 ? Qt::Checked : value_ == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    // Left alignment is the widget default, so only other values need applying.
    if (alignment_ != 0) setAlignment(alignment_);
}
void CheckBox::setCaption(const std::string& c) {
    caption_ = c;
    if (auto* b = static_cast<QCheckBox*>(madeWidget())) b->setText(ToQ(c));
}
// Click is raised on every real change of value, whether made by code or by a click.
void CheckBox::setValue(int v) {
    const int was = value_;
    value_ = v;
    if (auto* b = static_cast<QCheckBox*>(madeWidget()))
        b->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    if (was != v && Click) Click();
}
void CheckBox::setAlignment(int a) {
    alignment_ = a;
    // Alignment 1 uses right-to-left layout, which puts the box to the right of its caption.
    if (QWidget* w = madeWidget()) w->setLayoutDirection(a == 1 ? Qt::RightToLeft : Qt::LeftToRight);
}
void CheckBox::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const CheckBox*>(&from)) {
        setCaption(o->caption_);
        setAlignment(o->alignment_);
    }
}

// ---------------------------------------------------------------------------------------------
// ListBox

namespace {
// Runs select(pos) on a left press; when it changed the selection, click() runs at the release.
class ListPressFilter : public QObject {
public:
    ListPressFilter(std::function<bool(const QPoint&)> select, std::function<void()> click, QObject* parent)
        : QObject(parent), select_(std::move(select)), click_(std::move(click)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            // pending_ is set only when select_ reports a new selection. A press on the selected
            // row or on empty space owes no Click.
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton && select_(me->position().toPoint())) pending_ = true;
        } else if (e->type() == QEvent::MouseButtonRelease && pending_) {
            pending_ = false;
            click_();
        }
        return false;
    }

private:
    std::function<bool(const QPoint&)> select_;
    std::function<void()> click_;
    bool pending_ = false;
};

// A list's ListIndex follows its selection, and a change raises Click. A press selects the item
// under the pointer before MouseDown runs (the chooser previews, and the font trays pick, what
// MouseDown finds selected); its Click follows before MouseUp. Installed after the event
// adapter (from applyState), so it sees the press first.
void FollowSelection(Control* c, QListWidget* l, int& listIndex) {
    QObject::connect(l, &QListWidget::currentRowChanged, [c, &listIndex](int row) {
        // Rows set by code while signals are blocked never reach here. This ignores only a row
        // that already matches.
        if (row == listIndex) return;
        listIndex = row;
        if (c->Click) c->Click();
    });
    l->viewport()->installEventFilter(new ListPressFilter(
        [l, &listIndex](const QPoint& pos) {
            QListWidgetItem* it = l->itemAt(pos);
            const int row = it ? l->row(it) : -1;
            if (row < 0 || row == listIndex) return false;
            // The row is set with signals blocked, so no Click fires at the press. The list's own
            // press handling then finds the row already current and emits no change, leaving the
            // Click to the release.
            QSignalBlocker b(l);
            l->setCurrentRow(row);
            listIndex = row;
            return true;
        },
        [c] {
            if (c->Click) c->Click();
        },
        l));
}

}  // namespace

ListBox::ListBox(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    makeWidgetIfShown();
}
QWidget* ListBox::makeWidget() { return MakeWidget<QListWidget>(); }
void ListBox::applyState() {
    FollowSelection(this, static_cast<QListWidget*>(madeWidget()), listIndex_);
    rebuild();
}

// Rebuilds every row from items_ with signals blocked, so restoring the selection raises no Click.
// Callers raise Click themselves where needed.
void ListBox::rebuild() {
    auto* l = static_cast<QListWidget*>(madeWidget());
    if (!l) return;
    QSignalBlocker block(l);
    l->clear();
    for (const auto& s : items_) l->addItem(ToQ(s));
    l->setCurrentRow(listIndex_);
}

// A sorted list ignores index and inserts after any equal items, using upper_bound with
// ListOrderLess. An unsorted list appends when index is out of range.
void ListBox::AddItem(const std::string& item, int index) {
    size_t pos = items_.size();
    if (sorted_) {
        pos = size_t(
            std::upper_bound(items_.begin(), items_.end(), item,
                             [](const std::string& a, const std::string& b) { return ListOrderLess(a, b); }) -
            items_.begin());
    } else if (index >= 0 && index <= int(items_.size())) {
        pos = size_t(index);
    }
    items_.insert(items_.begin() + long(pos), item);
    // Keeps the same item selected. With the selection at 2 and an insert at 1, it becomes 3. A
    // selection of -1 is never moved.
    if (listIndex_ >= int(pos)) ++listIndex_;
    rebuild();
}
void ListBox::RemoveItem(int index) {
    if (index < 0 || index >= int(items_.size())) return;
    items_.erase(items_.begin() + index);
    // Removing the selected item clears the selection. Removing an item above it shifts it up by
    // one.
    if (listIndex_ == index)
        listIndex_ = -1;
    else if (listIndex_ > index)
        --listIndex_;
    rebuild();
}
void ListBox::Clear() {
    items_.clear();
    listIndex_ = -1;
    rebuild();
}
// Out-of-range indexes read as an empty string and are ignored by setList.
std::string ListBox::List(int i) const {
    if (i < 0 || i >= int(items_.size())) return "";
    return items_[size_t(i)];
}
void ListBox::setList(int i, const std::string& text) {
    if (i < 0 || i >= int(items_.size())) return;
    items_[size_t(i)] = text;
    rebuild();
}
// -1 clears the selection. Other out-of-range or unchanged values do nothing, and a real change
// raises Click once, after the rebuild.
void ListBox::setListIndex(int i) {
    if (i < -1 || i >= int(items_.size())) return;
    if (i == listIndex_) return;
    listIndex_ = i;
    rebuild();
    if (Click) Click();
}
void ListBox::applyFont() { Control::applyFont(); }
void ListBox::copyDesign(const Control& from) {
    Control::copyDesign(from);
    // Only the sort flag is copied. The items themselves are not.
    if (auto* o = dynamic_cast<const ListBox*>(&from)) sorted_ = o->sorted_;
}

// ---------------------------------------------------------------------------------------------
// Drive, folder and file lists

DriveListBox::DriveListBox(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* DriveListBox::makeWidget() {
    auto* l = MakeWidget<QListWidget>();
    // The list holds a single root entry.
    l->addItem("/");
    return l;
}
// Any path starting with '/' is accepted and maps to the root drive. Change is raised only when
// the drive was not already "/".
bool DriveListBox::setDrive(const std::string& d) {
    if (d.empty() || d[0] != '/') return false;
    if (drive_ != "/") {
        drive_.assign(1, '/');  // not = "/": GCC 12 warns falsely (-Wrestrict) on that assignment
        if (Change) Change();
    }
    return true;
}

DirListBox::DirListBox(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    path_ = FromQ(QDir::currentPath());
    Refresh();
    makeWidgetIfShown();
}
QWidget* DirListBox::makeWidget() {
    // A double-click (or Enter) on a folder, or on one of the folders above, opens it, as the
    // folder list did; the rows carry their paths as bytes.
    auto* l = MakeWidget<QListWidget>();
    // Each row keeps its path as raw bytes, so names that cannot be decoded still open. setPath
    // runs through RunHandler, since it may raise Change.
    QObject::connect(l, &QListWidget::itemActivated, [this](QListWidgetItem* item) {
        const QByteArray path = item->data(Qt::UserRole).toByteArray();
        RunHandler([&] { setPath(std::string(path.constData(), size_t(path.size()))); });
    });
    return l;
}
void DirListBox::applyState() { showList(); }
// Re-reads the process's current folder and its subfolders.
void DirListBox::ReadAgainAsMade() {
    path_ = FromQ(QDir::currentPath());
    Refresh();
}
// A path that is not a folder is refused and the state is left unchanged. A valid one always
// resets the selection and reloads, but raises Change only if the normalised path differs.
bool DirListBox::setPath(const std::string& p) {
    std::string n = NormalFolder(p);
    if (!IsFolder(n)) return false;
    const bool changed = n != path_;
    path_ = n;
    listIndex_ = -1;
    Refresh();
    if (changed && Change) Change();
    return true;
}
void DirListBox::Refresh() {
    subfolders_.clear();
    // Child paths are joined with one '/', so the root gives "/name" rather than "//name".
    for (const auto& name : ListSubfolders(path_))
        subfolders_.push_back(path_ == "/" ? "/" + name : path_ + "/" + name);
    showList();
}
// Rows are the root, then each folder on the way down, then the folder itself, then its
// subfolders. For "/home/u" that is "/", "/home", "/home/u", and then the children.
void DirListBox::showList() {
    if (auto* l = static_cast<QListWidget*>(madeWidget())) {
        QSignalBlocker b(l);
        l->clear();
        auto add = [l](const std::string& path) {
            auto* item = new QListWidgetItem(QFile::decodeName(path.c_str()), l);
            item->setData(Qt::UserRole, QByteArray(path.data(), qsizetype(path.size())));
        };
        // The folders above the shown one first, so the user can go up.
        if (path_ != "/") add("/");
        for (size_t cut = path_.find('/', 1); path_ != "/" && cut != std::string::npos;
             cut = path_.find('/', cut + 1))
            add(path_.substr(0, cut));
        add(path_);
        for (const auto& s : subfolders_) add(s);
    }
}
// -1 names the shown folder itself, and 0 and up name its subfolders. Row numbers in the widget do
// not match these indexes.
std::string DirListBox::List(int i) const {
    if (i == -1) return path_;
    if (i < 0 || i >= int(subfolders_.size())) return "";
    return subfolders_[size_t(i)];
}
void DirListBox::setListIndex(int i) {
    // Out-of-range values are ignored. Nothing is redrawn and no event is raised.
    if (i >= -1 && i < int(subfolders_.size())) listIndex_ = i;
}

FileListBox::FileListBox(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    path_ = FromQ(QDir::currentPath());
    Refresh();
    makeWidgetIfShown();
}
QWidget* FileListBox::makeWidget() { return MakeWidget<QListWidget>(); }
void FileListBox::applyState() {
    FollowSelection(this, static_cast<QListWidget*>(madeWidget()), listIndex_);
    rebuild();
}
void FileListBox::ReadAgainAsMade() {
    path_ = FromQ(QDir::currentPath());
    Refresh();
}
// Unlike the folder list, a new path raises no Change. Refresh clears the selection.
bool FileListBox::setPath(const std::string& p) {
    std::string n = NormalFolder(p);
    if (!IsFolder(n)) return false;
    path_ = n;
    Refresh();
    return true;
}
void FileListBox::setPattern(const std::string& p) {
    pattern_ = p;
    Refresh();
}
// Every reload, including a new pattern, drops the selection, and no Click is raised.
void FileListBox::Refresh() {
    files_ = ListFiles(path_, pattern_);
    listIndex_ = -1;
    rebuild();
}
void FileListBox::rebuild() {
    auto* l = static_cast<QListWidget*>(madeWidget());
    if (!l) return;
    QSignalBlocker b(l);
    l->clear();
    for (const auto& f : files_) l->addItem(QFile::decodeName(f.c_str()));
    l->setCurrentRow(listIndex_);
}
std::string FileListBox::List(int i) const {
    if (i < 0 || i >= int(files_.size())) return "";
    return files_[size_t(i)];
}
void FileListBox::setListIndex(int i) {
    if (i < -1 || i >= int(files_.size()) || i == listIndex_) return;
    listIndex_ = i;
    rebuild();
    if (Click) Click();
}
std::string FileListBox::FileName() const { return List(listIndex_); }
// The first exact match is selected and raises Click as setListIndex does. No match leaves the
// selection as it was.
void FileListBox::setFileName(const std::string& name) {
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i] == name) {
            setListIndex(int(i));
            return;
        }
}
void FileListBox::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const FileListBox*>(&from)) {
        // Path and pattern are copied, then the list is read again from disk.
        pattern_ = o->pattern_;
        path_ = o->path_;
        Refresh();
    }
}

// ---------------------------------------------------------------------------------------------
// Image

namespace {
class ImageWidget : public QWidget {
public:
    // Points at the control's own picture field, so a repaint always draws the current picture
    // without copying it.
    const Picture* pic = nullptr;
    bool stretch = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!pic || pic->empty()) return;
        QPainter p(this);
        // Stretch scales the image to the whole widget. Otherwise it is drawn at its natural size
        // from the top-left corner.
        if (stretch)
            p.drawImage(rect(), pic->image());
        else
            p.drawImage(0, 0, pic->image());
    }
};
}  // namespace

ImageControl::ImageControl(Control* container) : Control(container, Deferred{}) { makeWidgetIfShown(); }
QWidget* ImageControl::makeWidget() {
    auto* w = MakeWidget<ImageWidget>();
    w->pic = &picture_;
    w->stretch = stretch_;
    return w;
}
void ImageControl::setPicture(const Picture& p) {
    picture_ = p;
    // Without stretch, the control takes the picture's size. An empty picture leaves the size as
    // it was.
    if (!stretch_ && !p.empty()) {
        setWidth(p.WidthTwips());
        setHeight(p.HeightTwips());
    }
    Refresh();
}
void ImageControl::setStretch(bool s) {
    stretch_ = s;
    if (auto* w = static_cast<ImageWidget*>(madeWidget())) w->stretch = s;
    Refresh();
}
void ImageControl::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const ImageControl*>(&from)) {
        setStretch(o->stretch_);
        // The picture is assigned directly, so unlike setPicture the control keeps its copied
        // size.
        picture_ = o->picture_;
        Refresh();
    }
}

// ---------------------------------------------------------------------------------------------
// Shape

namespace {
class ShapeWidget : public QWidget {
public:
    Shape* s = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!s) return;
        QPainter p(this);
        const QRect r = rect();
        // BackStyle 1 paints the back colour first, so the fill pattern and border draw over it.
        if (s->BackStyle() == 1) p.fillRect(r, ToQColor(s->BackColor()));
        static const Qt::BrushStyle fills[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                               Qt::VerPattern,   Qt::BDiagPattern,    Qt::FDiagPattern,
                                               Qt::CrossPattern, Qt::DiagCrossPattern};
        const int fs = s->FillStyle();
        // The fill table covers styles 0 to 7. Style 1 (no brush) and values outside the table
        // paint no fill.
        if (fs >= 0 && fs <= 7 && fs != 1) p.fillRect(r, QBrush(ToQColor(s->FillColor()), fills[fs]));
        const int bs = s->BorderStyle();
        if (bs == 0) return;
        static const Qt::PenStyle pens[] = {Qt::NoPen,       Qt::SolidLine,      Qt::DashLine, Qt::DotLine,
                                            Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
        QPen pen(ToQColor(s->BorderColor()));
        const int bw = std::max(1, s->BorderWidth());
        // Width 1 uses Qt's cosmetic pen (width 0), which stays one pixel wide.
        pen.setWidth(bw == 1 ? 0 : bw);
        pen.setStyle(bs >= 0 && bs <= 6 ? pens[bs] : Qt::SolidLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const int half = bw / 2;
        // The border is inset by half its width so a thick pen stays inside the widget, and one
        // more pixel is taken because Qt draws a rectangle's right and bottom edges outside its
        // width. With width 4 on a 100x50 widget the rectangle is (2, 2, 94, 44).
        p.drawRect(QRect(r.x() + half, r.y() + half, r.width() - 1 - 2 * half, r.height() - 1 - 2 * half));
    }
};
}  // namespace

// The widget is made at once, not deferred. It lets mouse events through to whatever lies beneath
// the shape.
Shape::Shape(Control* container) : Control(container, MakeWidget<ShapeWidget>()) {
    auto* w = static_cast<ShapeWidget*>(widget());
    w->s = this;
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
}
void Shape::setBackStyle(int s) {
    backStyle_ = s;
    Refresh();
}
void Shape::setBorderColor(Color c) {
    borderColor_ = c;
    Refresh();
}
void Shape::setBorderStyle(int s) {
    borderStyle_ = s;
    Refresh();
}
// Widths below 1 are ignored.
void Shape::setBorderWidth(int w) {
    if (w < 1) return;
    borderWidth_ = w;
    Refresh();
}
void Shape::setFillColor(Color c) {
    fillColor_ = c;
    Refresh();
}
void Shape::setFillStyle(int s) {
    fillStyle_ = s;
    Refresh();
}
void Shape::setShapeKind(int s) {
    shape_ = s;
    Refresh();
}
void Shape::applyColors() { Refresh(); }
void Shape::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const Shape*>(&from)) {
        backStyle_ = o->backStyle_;
        borderColor_ = o->borderColor_;
        borderStyle_ = o->borderStyle_;
        borderWidth_ = o->borderWidth_;
        fillColor_ = o->fillColor_;
        fillStyle_ = o->fillStyle_;
        shape_ = o->shape_;
        Refresh();
    }
}

// ---------------------------------------------------------------------------------------------
// Scroll bars, slider, progress bar

ScrollBar::ScrollBar(Control* container, bool vertical)
    : Control(container, Deferred{}), vertical_(vertical) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* ScrollBar::makeWidget() {
    auto* sb = MakeWidget<QScrollBar>(vertical_ ? Qt::Vertical : Qt::Horizontal);
    // Changes made by sync are skipped. A change during a drag raises Scroll, and any other change
    // (arrows, page clicks, keys) raises Change.
    QObject::connect(sb, &QScrollBar::valueChanged, [this, sb](int v) {
        if (syncing_) return;
        // When Min is greater than Max, the widget runs from Max to Min, and a widget value v
        // stands for Min + Max - v. With Min 10 and Max 0, widget value 0 is value 10.
        if (min_ > max_) v = min_ + max_ - v;  // shown reversed
        if (v == value_) return;
        value_ = v;
        if (sb->isSliderDown()) {
            if (Scroll) Scroll();
        } else if (Change) {
            Change();
        }
    });
    QObject::connect(sb, &QScrollBar::sliderPressed, [this] { pressValue_ = value_; });
    // A drag ends with one Change, and only if the value moved since the press.
    QObject::connect(sb, &QScrollBar::sliderReleased, [this] {
        if (value_ != pressValue_ && Change) Change();
    });
    return sb;
}
void ScrollBar::applyState() { sync(); }

// Pushes range, steps and value into the widget under syncing_, so no event is raised by the
// widget.
void ScrollBar::sync() {
    auto* sb = static_cast<QScrollBar*>(madeWidget());
    if (!sb) return;
    syncing_ = true;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    sb->setRange(lo, hi);
    sb->setSingleStep(small_);
    sb->setPageStep(large_);
    sb->setValue(min_ > max_ ? min_ + max_ - value_ : value_);
    syncing_ = false;
}

// Keeps the value inside the new range, whichever way round it runs, and raises Change only if the
// value had to move.
void ScrollBar::setMin(int v) {
    min_ = v;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    const int clamped = std::clamp(value_, lo, hi);
    const bool changed = clamped != value_;
    value_ = clamped;
    sync();
    if (changed && Change) Change();
}
void ScrollBar::setMax(int v) {
    max_ = v;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    const int clamped = std::clamp(value_, lo, hi);
    const bool changed = clamped != value_;
    value_ = clamped;
    sync();
    if (changed && Change) Change();
}
// An out-of-range value is refused with false and nothing changes. The same value returns true
// without raising Change.
bool ScrollBar::setValue(int v) {
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (v < lo || v > hi) return false;
    if (v == value_) return true;
    value_ = v;
    sync();
    if (Change) Change();
    return true;
}
void ScrollBar::setSmallChange(int v) {
    small_ = v;
    sync();
}
void ScrollBar::setLargeChange(int v) {
    large_ = v;
    sync();
}
void ScrollBar::copyDesign(const Control& from) {
    Control::copyDesign(from);
    if (auto* o = dynamic_cast<const ScrollBar*>(&from)) {
        min_ = o->min_;
        max_ = o->max_;
        // Values are copied raw and pushed once by sync, without clamping or raising Change.
        value_ = o->value_;
        small_ = o->small_;
        large_ = o->large_;
        sync();
    }
}

Slider::Slider(Control* container, bool vertical) : Control(container, Deferred{}), vertical_(vertical) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* Slider::makeWidget() {
    auto* s = MakeWidget<QSlider>(vertical_ ? Qt::Vertical : Qt::Horizontal);
    if (vertical_) s->setInvertedAppearance(true);  // the original's vertical slider has Min on top
    QObject::connect(s, &QSlider::valueChanged, [this, s](int v) {
        // This mirrors ScrollBar but with no reversed range. A reversed Min and Max just form the
        // same widget range.
        if (syncing_ || v == value_) return;
        value_ = v;
        if (s->isSliderDown()) {
            if (Scroll) Scroll();
        } else if (Change) {
            Change();
        }
    });
    QObject::connect(s, &QSlider::sliderPressed, [this] { pressValue_ = value_; });
    QObject::connect(s, &QSlider::sliderReleased, [this] {
        if (value_ != pressValue_ && Change) Change();
    });
    return s;
}
void Slider::applyState() { sync(); }
void Slider::sync() {
    auto* s = static_cast<QSlider*>(madeWidget());
    if (!s) return;
    syncing_ = true;
    s->setRange(std::min(min_, max_), std::max(min_, max_));
    s->setValue(value_);
    syncing_ = false;
}
// setValue(value_) clamps the value into the new range, raising Change if it moved. sync then
// pushes the range even when the value stayed the same.
void Slider::setMin(int v) {
    min_ = v;
    setValue(value_);
    sync();
}
void Slider::setMax(int v) {
    max_ = v;
    setValue(value_);
    sync();
}
// Unlike ScrollBar, an out-of-range value is clamped into the range instead of refused.
void Slider::setValue(int v) {
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == value_) return;
    value_ = v;
    sync();
    if (Change) Change();
}

// The widget is made at once and shows no percentage text.
ProgressBar::ProgressBar(Control* container) : Control(container, MakeWidget<QProgressBar>()) {
    customMouse_ = false;
    static_cast<QProgressBar*>(widget())->setTextVisible(false);
    sync();
}
void ProgressBar::sync() {
    auto* p = static_cast<QProgressBar*>(widget());
    if (!p) return;
    // Hundredths keep fractional values visible.
    p->setRange(int(std::lround(min_ * 100)), int(std::lround(max_ * 100)));
    p->setValue(int(std::lround(value_ * 100)));
}
// Raising Min above the value pulls the value up to it. Lowering Max below the value in setMax
// pulls it down.
void ProgressBar::setMin(float v) {
    min_ = v;
    if (value_ < min_) value_ = min_;
    sync();
}
void ProgressBar::setMax(float v) {
    max_ = v;
    if (value_ > max_) value_ = max_;
    sync();
}
// Values outside the range are refused with false, and the bar is left unchanged.
bool ProgressBar::setValue(float v) {
    if (v < min_ || v > max_) return false;
    value_ = v;
    sync();
    return true;
}

}  // namespace kelvo::platform
