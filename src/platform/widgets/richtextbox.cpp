/*
 * Implements a rich text box on a QTextEdit by moving content between the editor and an
 * rtf::Document made of paragraphs of formatted runs. InsertDocument carries content in and
 * documentOf carries it out, and the clipboard, TextRTF, Text and files all go through those two
 * paths. Programmatic loads use setDocument, which holds the textChanged handler quiet with the
 * silent_ counter and then fires Change once. The Sel* properties read the selection's character
 * formats through uniform, which gives nullopt when they differ, and write by merging a format
 * into the selection. Positions shown to callers count each paragraph end as CR LF and are
 * converted with toVb and toQt.
 */
#include "platform/widgets/richtextbox.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "platform/core/platform_p.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"
#include "shared/cp1252.h"
#include "shared/file_ops.h"

namespace kelvo::platform {

namespace {

// Paste looks for these formats in order; copy writes RTF only under the first one.
constexpr const char* RtfMimes[] = {"text/rtf", "application/rtf", "text/richtext",
                                    "application/x-qt-windows-mime;value=\"Rich Text Format\""};

QString Q8(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
std::string U8(const QString& s) { return s.toUtf8().toStdString(); }

Qt::Alignment QtAlignment(int a) {
    // 0 gives left, 1 right and 2 centre; any other value also gives left.
    return a == 2 ? Qt::AlignHCenter : a == 1 ? Qt::AlignRight : Qt::AlignLeft;
}
int VbAlignment(Qt::Alignment a) {
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter) return 2;
    if (h & Qt::AlignRight) return 1;
    return 0;
}

QTextCharFormat QtFormat(const rtf::CharFormat& f) {
    QTextCharFormat q;
    if (!f.fontName.empty()) q.setFontFamilies(QStringList{Q8(f.fontName)});
    q.setFontPointSize(f.halfPoints / 2.0);
    // Colours are 0x00BBGGRR, so the low byte is red. Without a colour the foreground is cleared,
    // and the text takes the palette's Text colour, which applyColors sets to ForeColor. Sizes are
    // in half-points, so 24 gives 12 pt.
    if (f.color)
        q.setForeground(
            QColor(int(*f.color & 0xFF), int((*f.color >> 8) & 0xFF), int((*f.color >> 16) & 0xFF)));
    else
        q.clearForeground();
    q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(f.italic);
    q.setFontUnderline(f.underline);
    q.setFontStrikeOut(f.strike);
    q.setVerticalAlignment(f.vertical == 1   ? QTextCharFormat::AlignSuperScript
                           : f.vertical == 2 ? QTextCharFormat::AlignSubScript
                                             : QTextCharFormat::AlignNormal);
    return q;
}

// Inserts paragraphs at the cursor: the first joins the cursor's paragraph, the others follow.
void InsertDocument(QTextCursor& cur, const rtf::Document& doc, bool setFirstAlignment) {
    for (size_t k = 0; k < doc.paragraphs.size(); ++k) {
        const rtf::Paragraph& p = doc.paragraphs[k];
        QTextBlockFormat bf;
        bf.setAlignment(QtAlignment(p.alignment));
        const QTextCharFormat first = p.runs.empty() ? QTextCharFormat() : QtFormat(p.runs.front().format);
        // The first paragraph joins the cursor's own block and takes its alignment only on
        // request, so a paste keeps the target paragraph's alignment. Each later paragraph opens a
        // new block, using its first run's format as the block's character format.
        if (k > 0)
            cur.insertBlock(bf, first);
        else if (setFirstAlignment)
            cur.mergeBlockFormat(bf);
        for (const rtf::Run& r : p.runs) {
            if (!r.text.empty()) cur.insertText(Q8(r.text), QtFormat(r.format));
        }
        // An empty paragraph inserts no text to carry its format, so the format is set on the
        // empty block; text typed there then uses it.
        if (p.runs.size() == 1 && p.runs.front().text.empty() && cur.block().length() == 1)
            cur.setBlockCharFormat(first);
    }
}

}  // namespace

// The Qt widget: our own paste and copy (plain text, and rich text through the RTF reader and
// writer), no Qt context menu (a right click is the program's own).
class RichTextEdit : public QTextEdit {
public:
    explicit RichTextEdit(RichTextBox* box) : box_(box) {
        // Qt's own rich-text (HTML) paste is turned off, so rich pastes arrive only through the
        // RTF formats handled below.
        setAcceptRichText(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setFrameShape(QFrame::Box);
    }

protected:
    bool canInsertFromMimeData(const QMimeData* m) const override {
        for (const char* t : RtfMimes)
            if (m->hasFormat(t)) return true;
        return m->hasText();
    }

    void insertFromMimeData(const QMimeData* m) override {
        // Only the first RTF format present is tried. If its bytes don't look like RTF, the break
        // falls through to plain text. The current character format supplies the defaults for the
        // RTF reader. The edit block makes the paste a single undo step.
        for (const char* t : RtfMimes) {
            if (!m->hasFormat(t)) continue;
            const QByteArray bytes = m->data(t);
            const std::string_view rtf(bytes.constData(), size_t(bytes.size()));
            if (!rtf::LooksLikeRtf(rtf)) break;
            QTextCursor cur = textCursor();
            cur.beginEditBlock();
            cur.removeSelectedText();
            InsertDocument(cur, rtf::Read(rtf, box_->charFormatOf(currentCharFormat())), false);
            cur.endEditBlock();
            setTextCursor(cur);
            return;
        }
        if (!m->hasText()) return;
        QString t = m->text();
        // CR LF and lone CR become LF, so each line break makes one paragraph and not two.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        textCursor().insertText(t);
    }

    QMimeData* createMimeDataFromSelection() const override {
        auto* m = new QMimeData;
        const QTextCursor c = textCursor();
        QString plain = c.selectedText();
        // Plain text gets CR LF at paragraph ends and soft breaks. The selection is also written
        // as RTF.
        plain.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
        plain.replace(QChar::LineSeparator, QLatin1String("\r\n"));
        m->setText(plain);
        const std::string rtf =
            rtf::Write(box_->documentOf(c.selectionStart(), c.selectionEnd()), box_->defaultFontUtf8());
        m->setData(RtfMimes[0], QByteArray::fromStdString(rtf));
        return m;
    }

private:
    RichTextBox* box_;
};

RichTextBox::RichTextBox(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    // Colours are stored before any widget exists; applyColors passes them on once one is made.
    setBackColor(vbWindowBackground);
    setForeColor(vbWindowText);
    makeWidgetIfShown();
}

QWidget* RichTextBox::makeWidget() {
    auto* e = MakeWidget<RichTextEdit>(this);
    QObject::connect(e, &QTextEdit::textChanged, [this] {
        // silent_ is non-zero during setDocument, so loads from code fire Change once there rather
        // than once per edit.
        if (silent_ == 0) fireChange();
    });
    return e;
}

RichTextBox::~RichTextBox() = default;

RichTextEdit* RichTextBox::edit() const { return static_cast<RichTextEdit*>(widget()); }
RichTextEdit* RichTextBox::madeEdit() const { return static_cast<RichTextEdit*>(madeWidget()); }

void RichTextBox::fireChange() {
    if (Change) Change();
}

std::string RichTextBox::defaultFontUtf8() const { return Cp1252ToUtf8(FontName()); }

rtf::CharFormat RichTextBox::charFormatOf(const QTextCharFormat& q) const {
    rtf::CharFormat f;
    const QStringList families = q.fontFamilies().toStringList();
    // Properties the run doesn't set fall back to the control's font. The size is at least one
    // half-point: 10.3 pt gives lround(20.6) = 21. The colour is set only when a foreground brush
    // is, and otherwise stays empty. Underline and strikeout have no fallback.
    f.fontName = families.isEmpty() || families.front().isEmpty() ? defaultFontUtf8() : U8(families.front());
    const double pt = q.hasProperty(QTextFormat::FontPointSize) ? q.fontPointSize() : double(FontSize());
    f.halfPoints = std::max(1, int(std::lround(pt * 2)));
    if (q.foreground().style() != Qt::NoBrush) {
        const QColor c = q.foreground().color();
        f.color = RGB(c.red(), c.green(), c.blue());
    }
    f.bold = q.hasProperty(QTextFormat::FontWeight) ? q.fontWeight() >= QFont::DemiBold : FontBold();
    f.italic = q.hasProperty(QTextFormat::FontItalic) ? q.fontItalic() : FontItalic();
    f.underline = q.fontUnderline();
    f.strike = q.fontStrikeOut();
    f.vertical = q.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                 : q.verticalAlignment() == QTextCharFormat::AlignSubScript ? 2
                                                                            : 0;
    return f;
}

rtf::Document RichTextBox::documentOf(int from, int to) const {
    rtf::Document doc{{}};
    const QTextDocument* qd = edit()->document();
    for (QTextBlock b = qd->begin(); b.isValid(); b = b.next()) {
        const int bStart = b.position(), bEnd = b.position() + b.length();  // includes the mark
        // bEnd includes the paragraph mark, so the ranges are compared mark included. Blocks
        // outside [from, to] are skipped.
        if (bStart > to || bEnd <= from) continue;
        rtf::Paragraph p;
        p.alignment = VbAlignment(b.blockFormat().alignment());
        // flush clears only the runs, so each piece split off at a soft break keeps its block's
        // alignment.
        auto flush = [&doc, &p] {
            doc.paragraphs.push_back(p);
            p.runs.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const int s = std::max(frag.position(), from), e = std::min(frag.position() + frag.length(), to);
            if (e <= s) continue;
            const QString text = frag.text().mid(s - frag.position(), e - s);
            const rtf::CharFormat fmt = charFormatOf(frag.charFormat());
            // A soft line break is a paragraph of its own in the RTF.
            const QStringList pieces = text.split(QChar::LineSeparator);
            for (qsizetype k = 0; k < pieces.size(); ++k) {
                if (k > 0) flush();
                QString piece = pieces[k];
                // Embedded objects are dropped from the text.
                piece.remove(QChar::ObjectReplacementCharacter);
                if (!piece.isEmpty()) p.runs.push_back(rtf::Run{fmt, U8(piece)});
            }
        }
        // A paragraph with no text keeps its block's character format as one empty run, so its
        // font survives a round trip through RTF.
        if (p.runs.empty()) p.runs.push_back(rtf::Run{charFormatOf(b.charFormat()), ""});
        flush();
    }
    // The document always has at least one paragraph, even when the range touched no block.
    if (doc.paragraphs.empty()) doc.paragraphs.emplace_back();
    return doc;
}

// characterCount includes the final paragraph mark, so every block is covered.
rtf::Document RichTextBox::document() const { return documentOf(0, edit()->document()->characterCount()); }

Picture RichTextBox::DrawnPlainly(int viewWidthPx, int viewHeightPx, int widthPx, int heightPx) const {
    // Returns an empty Picture for any size below 1 or when the image can't be allocated.
    if (viewWidthPx < 1 || viewHeightPx < 1 || widthPx < 1 || heightPx < 1) return {};
    constexpr int DotsPerMeterAt96 = 3780;
    QImage image(widthPx, heightPx, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(Qt::white);
    image.setDotsPerMeterX(DotsPerMeterAt96);
    image.setDotsPerMeterY(DotsPerMeterAt96);
    // A clone is laid out at 96 dpi so the editor's own layout is untouched. The text width equals
    // the view width, so lines wrap as they do on screen. Only the view rectangle is painted; the
    // rest stays white, and text with no colour of its own is black.
    const std::unique_ptr<QTextDocument> doc(edit()->document()->clone());
    doc->documentLayout()->setPaintDevice(&image);
    doc->setDocumentMargin(0);
    doc->setTextWidth(viewWidthPx);
    QPainter p(&image);
    p.setClipRect(0, 0, viewWidthPx, viewHeightPx);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&p, context);
    p.end();
    return Picture::FromImage(image);
}

void RichTextBox::setDocument(const rtf::Document& doc) {
    // The counter keeps textChanged from firing Change during the load; Change fires once at the
    // end.
    ++silent_;
    QTextEdit* e = edit();
    e->document()->clear();
    QTextCursor cur(e->document());
    InsertDocument(cur, doc, true);
    cur.movePosition(QTextCursor::Start);
    e->setTextCursor(cur);
    --silent_;
    fireChange();
}

std::string RichTextBox::Text() const {
    std::string out;
    const QTextDocument* qd = edit()->document();
    for (QTextBlock b = qd->begin(); b.isValid(); b = b.next()) {
        // Paragraphs are joined with CR LF, soft breaks also become CR LF, and embedded objects
        // are removed.
        if (b != qd->begin()) out += "\r\n";
        QString t = b.text();
        t.replace(QChar::LineSeparator, QLatin1String("\r\n"));
        t.remove(QChar::ObjectReplacementCharacter);
        out += FromQ(t);
    }
    return out;
}

void RichTextBox::setText(const std::string& text) {
    // Each line becomes one paragraph with a single run in the current character format. CR LF, CR
    // and LF each end a line. Example: "a\r\nb\n" gives three paragraphs: "a", "b" and an empty
    // one.
    const rtf::CharFormat fmt = charFormatOf(edit()->currentCharFormat());
    rtf::Document doc{{}};
    std::string utf8 = Cp1252ToUtf8(text);
    rtf::Paragraph p;
    std::string line;
    auto push = [&] {
        p.runs.assign(1, rtf::Run{fmt, line});
        doc.paragraphs.push_back(p);
        line.clear();
    };
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
            push();
        } else {
            line += c;
        }
    }
    push();
    setDocument(doc);
}

std::string RichTextBox::TextRTF() const { return rtf::Write(document(), defaultFontUtf8()); }

void RichTextBox::setTextRTF(const std::string& rtf) {
    // Input that isn't RTF is loaded as plain text. Defaults for RTF come from an empty format,
    // which charFormatOf fills from the control's font.
    if (!rtf::LooksLikeRtf(rtf)) {
        setText(rtf);
        return;
    }
    setDocument(rtf::Read(rtf, charFormatOf(QTextCharFormat())));
}

bool RichTextBox::setFileName(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The whole file is read as bytes. fileName_ changes only after a good read, and setTextRTF
    // loads plain files as text.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    fileName_ = path;
    setTextRTF(bytes);
    return true;
}

bool RichTextBox::SaveFile(const std::string& path, int type) const {
    // Type 1 saves plain text; any other value saves RTF.
    const std::string bytes = type == 1 ? Text() : TextRTF();
    return ReplaceFileBeside(path, bytes, LinkAtTarget::Replace);
}

void RichTextBox::setBackColor(Color c) { Control::setBackColor(c); }

void RichTextBox::applyColors() {
    QTextEdit* e = madeEdit();
    if (!e) return;
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, ToQColor(BackColor()));
    pal.setColor(QPalette::Text, ToQColor(ForeColor()));
    e->setPalette(pal);
    // The viewport fills its background, so the Base colour set above shows.
    e->viewport()->setAutoFillBackground(true);
    e->update();
}

void RichTextBox::applyFont() {
    QTextEdit* e = madeEdit();
    if (!e) return;
    QFont f(ToQ(FontName()));
    if (FontSize() > 0) f.setPointSizeF(FontSize());
    f.setBold(FontBold());
    f.setItalic(FontItalic());
    // This sets only the document's default font; formats on the runs override it.
    e->document()->setDefaultFont(f);
}

void RichTextBox::setRightMargin(float twips) {
    // A negative margin counts as 0, and 0 means wrap at the widget's width.
    rightMargin_ = twips < 0 ? 0 : twips;
    geometryChanged();
}

void RichTextBox::geometryChanged() {
    QTextEdit* e = madeEdit();
    if (!e) return;
    if (rightMargin_ > 0) {
        e->setLineWrapMode(QTextEdit::FixedPixelWidth);
        // The right margin in twips becomes a fixed wrap width in pixels.
        e->setLineWrapColumnOrWidth(PxFromTwips(rightMargin_));
    } else {
        e->setLineWrapMode(QTextEdit::WidgetWidth);
    }
}

// ---- the selection -------------------------------------------------------------------------

template <class T, class Get>
std::optional<T> RichTextBox::uniform(Get get) const {
    // Every fragment that overlaps the selection adds its value; two different values give
    // nullopt. Example: a selection over bold and plain runs gives SelBold nullopt. With no
    // selection, or no fragment found, the format for typing decides.
    const QTextCursor c = edit()->textCursor();
    std::optional<T> value;
    bool mixed = false;
    auto take = [&](const QTextCharFormat& f) {
        T v = get(f);
        if (!value)
            value = v;
        else if (!(*value == v))
            mixed = true;
    };
    if (c.hasSelection()) {
        const int from = c.selectionStart(), to = c.selectionEnd();
        const QTextDocument* qd = edit()->document();
        for (QTextBlock b = qd->findBlock(from); b.isValid() && b.position() < to; b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (frag.isValid() && frag.position() < to && frag.position() + frag.length() > from)
                    take(frag.charFormat());
            }
    }
    if (!value) take(edit()->currentCharFormat());
    if (mixed) return std::nullopt;
    return value;
}

// Applies the format to the selected text or, with no selection, to the text typed next.
void RichTextBox::mergeSelection(const QTextCharFormat& f) { edit()->mergeCurrentCharFormat(f); }

std::optional<std::string> RichTextBox::SelFontName() const {
    auto v = uniform<std::string>([this](const QTextCharFormat& f) { return charFormatOf(f).fontName; });
    if (!v) return std::nullopt;
    // The name is given back in CP1252, the form setSelFontName takes.
    return Utf8ToCp1252(*v);
}
void RichTextBox::setSelFontName(const std::string& name) {
    QTextCharFormat f;
    f.setFontFamilies(QStringList{ToQ(name)});
    mergeSelection(f);
}

std::optional<float> RichTextBox::SelFontSize() const {
    return uniform<float>([this](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::FontPointSize) ? float(f.fontPointSize()) : FontSize();
    });
}
bool RichTextBox::setSelFontSize(float points) {
    // Sizes outside 1..1638 pt are refused; the negated test also refuses NaN.
    if (!(points >= 1 && points <= 1638)) return false;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeSelection(f);
    return true;
}

std::optional<Color> RichTextBox::SelColor() const {
    return uniform<Color>(
        [this](const QTextCharFormat& f) { return charFormatOf(f).color.value_or(vbBlack); });
}
void RichTextBox::setSelColor(Color c) {
    QTextCharFormat f;
    f.setForeground(ToQColor(c));
    mergeSelection(f);
}

std::optional<bool> RichTextBox::SelBold() const {
    return uniform<bool>([this](const QTextCharFormat& f) { return charFormatOf(f).bold; });
}
void RichTextBox::setSelBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelection(f);
}
std::optional<bool> RichTextBox::SelItalic() const {
    return uniform<bool>([this](const QTextCharFormat& f) { return charFormatOf(f).italic; });
}
void RichTextBox::setSelItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelection(f);
}
std::optional<bool> RichTextBox::SelUnderline() const {
    return uniform<bool>([this](const QTextCharFormat& f) { return charFormatOf(f).underline; });
}
void RichTextBox::setSelUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeSelection(f);
}
std::optional<bool> RichTextBox::SelStrikeThru() const {
    return uniform<bool>([this](const QTextCharFormat& f) { return charFormatOf(f).strike; });
}
void RichTextBox::setSelStrikeThru(bool on) {
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeSelection(f);
}

std::optional<int> RichTextBox::SelAlignment() const {
    const QTextCursor c = edit()->textCursor();
    const QTextDocument* qd = edit()->document();
    std::optional<int> value;
    // Walks from the block holding the selection's start to the block holding its end. Blocks with
    // different alignments give nullopt.
    QTextBlock last = qd->findBlock(c.selectionEnd());
    for (QTextBlock b = qd->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        const int a = VbAlignment(b.blockFormat().alignment());
        if (value && *value != a) return std::nullopt;
        value = a;
        if (b == last) break;
    }
    return value.value_or(0);
}
bool RichTextBox::setSelAlignment(int a) {
    // Only 0, 1 and 2 are accepted; mergeBlockFormat sets every block the selection touches.
    if (a < 0 || a > 2) return false;
    QTextCursor c = edit()->textCursor();
    QTextBlockFormat bf;
    bf.setAlignment(QtAlignment(a));
    c.mergeBlockFormat(bf);
    return true;
}

// Positions in Text count a paragraph end as 2 (CR LF); the document counts it as 1.
int RichTextBox::toVb(int qtPos) const {
    const QTextDocument* qd = edit()->document();
    // Each earlier paragraph end adds one position. Example: Qt position 7 in the third block
    // gives 9.
    const int blockNumber = qd->findBlock(qtPos).blockNumber();
    return qtPos + std::max(0, blockNumber);
}
int RichTextBox::toQt(int vbPos) const {
    const QTextDocument* qd = edit()->document();
    int vb = 0;
    for (QTextBlock b = qd->begin(); b.isValid(); b = b.next()) {
        // len leaves out the paragraph mark, and vb advances by len + 2 for the CR LF. Example:
        // with blocks "ab" and "cd", position 3 falls on the LF and maps to 2, the end of "ab";
        // position 4 maps to 3, the start of "cd". Positions past the end map to the last position
        // before the final mark.
        const int len = b.length() - 1;
        if (vbPos <= vb + len) return b.position() + (vbPos - vb);
        vb += len + 2;
        if (vbPos < vb) return b.position() + len;  // inside a CR LF
    }
    return qd->characterCount() - 1;
}

int RichTextBox::SelStart() const { return toVb(edit()->textCursor().selectionStart()); }
void RichTextBox::setSelStart(int pos) {
    QTextCursor c = edit()->textCursor();
    // Negative positions count as 0, and the selection collapses to a caret.
    c.setPosition(toQt(std::max(0, pos)));
    edit()->setTextCursor(c);
}
int RichTextBox::SelLength() const {
    const QTextCursor c = edit()->textCursor();
    return toVb(c.selectionEnd()) - toVb(c.selectionStart());
}
void RichTextBox::setSelLength(int len) {
    QTextCursor c = edit()->textCursor();
    const int start = c.selectionStart();
    // The new selection is anchored at the old start, even if the user selected backwards. It runs
    // len positions in CR LF terms.
    c.setPosition(start);
    c.setPosition(toQt(toVb(start) + std::max(0, len)), QTextCursor::KeepAnchor);
    edit()->setTextCursor(c);
}
std::string RichTextBox::SelText() const {
    QString t = edit()->textCursor().selectedText();
    t.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    t.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return FromQ(t);
}
// Replaces the selection. silent_ is 0 here, so textChanged fires Change.
void RichTextBox::setSelText(const std::string& text) { edit()->textCursor().insertText(ToQLines(text)); }

void RichTextBox::copyDesign(const Control& from) {
    Control::copyDesign(from);
    // After the margin is copied, the font, colours and wrapping are applied again; each of these
    // returns early while no widget exists.
    if (auto* r = dynamic_cast<const RichTextBox*>(&from)) rightMargin_ = r->rightMargin_;
    applyFont();
    applyColors();
    geometryChanged();
}

// ---- the array -----------------------------------------------------------------------------

RichTextBoxArray::RichTextBoxArray(Control* container) : ControlArray<RichTextBox>(container) {
    // Only the first member exists at construction; it is wired here, and later members through
    // wireMember.
    if (RichTextBox* t = at(0)) wireMember(*t, 0);
}

void RichTextBoxArray::wireMember(Control& c, int index) {
    ControlArray<RichTextBox>::wireMember(c, index);
    // The index is captured by value, so each member's Change reports its own index to the array's
    // Change.
    static_cast<RichTextBox&>(c).Change = [this, index] {
        if (Change) Change(index);
    };
}

}  // namespace kelvo::platform
