#pragma once
// The rich text box: an editable, word-wrapping text of formatted paragraphs, read and written
// as RTF through our own reader and writer (rtf_reader.h, rtf_writer.h). Texts are Windows-1252
// bytes as in the other controls; Text has CR LF between paragraphs.
//
// The Sel* properties act on the selection, or on the insertion point's format when nothing is
// selected; each reads back empty (no value) when the selection mixes values.
// Change fires on every change of the content: typing, formatting, paste, and from code Text,
// TextRTF and FileName (also when the new content equals the old, and for Text = "").
// KeyDown (by reference; zeroing KeyCode and Shift cancels the key), MouseDown and DblClick are
// the Control events; the form's key preview runs first.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/control.h"
#include "platform/core/control_array.h"
#include "platform/pictures/picture.h"
#include "platform/rtf/rtf_document.h"

class QTextCharFormat;

namespace kelvo::platform {

class RichTextEdit;

class RichTextBox : public Control {
public:
    explicit RichTextBox(Control* container);
    ~RichTextBox() override;
    bool TakesEditingKeys() const override { return true; }

    std::string Text() const;
    void setText(const std::string& text);
    // The whole content as RTF in the converter's dialect.
    std::string TextRTF() const;
    // Replaces the content with the RTF's; text that is not RTF is taken as plain text. Fires
    // Change.
    void setTextRTF(const std::string& rtf);

    // The file last loaded. Setting it loads the file as RTF (plain text when it is not RTF) and
    // fires Change; false (content and FileName unchanged) when it cannot be read.
    const std::string& FileName() const { return fileName_; }
    bool setFileName(const std::string& path);
    // Writes the content: type 0 RTF, 1 plain text. Written to a temporary file and renamed, so
    // a failed write leaves the old file; false on failure.
    bool SaveFile(const std::string& path, int type = 0) const;

    // The box's background (system colours kept as values).
    void setBackColor(Color c) override;
    // 0 wraps at the box's width (the only value the program sets); n > 0 wraps at n twips.
    float RightMargin() const { return rightMargin_; }
    void setRightMargin(float twips);

    std::optional<std::string> SelFontName() const;
    void setSelFontName(const std::string& name);
    std::optional<float> SelFontSize() const;  // points
    // False (nothing changed) for a size outside 1..1638 points.
    bool setSelFontSize(float points);
    std::optional<Color> SelColor() const;  // &H00BBGGRR; automatic text reads as black
    void setSelColor(Color c);
    std::optional<bool> SelBold() const;
    void setSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void setSelUnderline(bool on);
    std::optional<bool> SelStrikeThru() const;
    void setSelStrikeThru(bool on);
    // 0 left, 1 right, 2 centre of the paragraphs the selection touches. False for other values.
    std::optional<int> SelAlignment() const;
    bool setSelAlignment(int a);

    // The selection in characters; paragraph ends count 2 (CR LF), as in Text.
    int SelStart() const;
    void setSelStart(int pos);
    int SelLength() const;
    void setSelLength(int len);
    std::string SelText() const;
    // Replaces the selection with plain text in the insertion point's format.
    void setSelText(const std::string& text);

    // The content as data (tests, and the owner's own reads).
    rtf::Document document() const;
    void setDocument(const rtf::Document& doc);

    // The content drawn plainly, as the box lays it out but wrapped at viewWidthPx, from its
    // top-left on white into a picture of widthPx x heightPx, with nothing of the box's frame,
    // margins or scrolling; what lies below viewHeightPx stays white. Points are drawn at 96 to
    // the inch, as a browser draws them. The empty picture for a size below 1.
    Picture DrawnPlainly(int viewWidthPx, int viewHeightPx, int widthPx, int heightPx) const;

    std::function<void()> Change;

    void copyDesign(const Control& from) override;

private:
    friend class RichTextEdit;
    QWidget* makeWidget() override;
    void applyFont() override;
    void applyColors() override;
    void geometryChanged() override;
    void fireChange();
    // The editor, made on first need; madeEdit() only when made (for mirroring the state).
    RichTextEdit* edit() const;
    RichTextEdit* madeEdit() const;
    std::string defaultFontUtf8() const;
    rtf::CharFormat charFormatOf(const QTextCharFormat& q) const;
    // The paragraphs between two document positions.
    rtf::Document documentOf(int from, int to) const;
    // The value all of the selection shares, empty when it mixes values.
    template <class T, class Get>
    std::optional<T> uniform(Get get) const;
    void mergeSelection(const QTextCharFormat& f);
    int toVb(int qtPos) const;
    int toQt(int vbPos) const;
    std::string fileName_;
    float rightMargin_ = 0;
    int silent_ = 0;  // > 0 while code changes the document (one Change at the end)
};

// RTBReal(): the array adds Change with the member's Index to the common array events.
class RichTextBoxArray : public ControlArray<RichTextBox> {
public:
    explicit RichTextBoxArray(Control* container);
    std::function<void(int Index)> Change;

protected:
    void wireMember(Control& c, int index) override;
};

}  // namespace kelvo::platform
