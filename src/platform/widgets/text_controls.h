#pragma once
// Labels and text boxes. Texts are Windows-1252 byte strings with CR LF line ends, converted at the
// edge of the Qt widgets.

#include <functional>
#include <string>

#include "platform/core/control.h"
#include "platform/pictures/picture.h"

class QString;

namespace kelvo::platform {

class Label : public Control {
public:
    explicit Label(Control* container);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // 0 left, 1 right, 2 centre.
    int Alignment() const { return alignment_; }
    void setAlignment(int a);
    // With AutoSize the label takes its text's size (Width and Height change).
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    // 0 transparent, 1 opaque.
    int BackStyle() const { return backStyle_; }
    void setBackStyle(int s);
    // A picture shown twice its size, centred under the caption (the palette's tools show their
    // kind this way); an empty picture leaves the caption alone.
    const Picture& picture() const { return picture_; }
    void setPicture(const Picture& p);
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void applyColors() override;
    void applyFont() override;
    void geometryChanged() override;
    void fitText();
    void showContent();
    std::string caption_;
    Picture picture_;
    int alignment_ = 0;
    bool autoSize_ = false, wordWrap_ = false;
    int backStyle_ = 1;
};

// The most characters a single-line text box holds: a longer text set, typed or pasted into it is
// cut there.
inline constexpr int SingleLineMaxLength = 32767;

class TextBox : public Control {
public:
    explicit TextBox(Control* container, bool multiLine = false);
    // Windows-1252 bytes; CR LF between lines of a multi-line box. Setting it fires Change
    // when the text differs.
    std::string Text() const;
    void setText(const std::string& text);
    // The same text as UTF-8, keeping the characters Windows-1252 has no byte for (Text()
    // gives "?" for them); setting it fires Change as setText does.
    std::string TextUtf8() const;
    void setTextUtf8(const std::string& utf8);
    bool MultiLine() const { return multiLine_; }
    void setMultiLine(bool on);  // a design setting: rebuilds the widget
    bool Locked() const { return locked_; }
    void setLocked(bool on);
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int n);
    // Selection in characters.
    int SelStart() const;
    void setSelStart(int pos);
    int SelLength() const;
    void setSelLength(int len);
    std::string SelText() const;
    void setSelText(const std::string& text);

    std::function<void()> Change;
    void copyDesign(const Control& from) override;
    bool TakesEditingKeys() const override { return true; }

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void applyColors() override;
    void build();
    // Sets the widget's text ('\n' between lines); fires Change when it differs.
    void setQText(const QString& text);
    bool multiLine_ = false, locked_ = false;
    int maxLength_ = 0;
    bool settingText_ = false;
    // The text ('\n' between lines, UTF-8) while the widget is not made.
    std::string unmadeText_;
};

}  // namespace kelvo::platform
