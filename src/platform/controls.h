#pragma once
// The intrinsic controls other than the picture box. Texts are Windows-1252 byte strings with
// CR LF line ends, converted at the edge of the Qt widgets.

#include <functional>
#include <string>
#include <vector>

#include "platform/control.h"
#include "platform/picture.h"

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

class CommandButton : public Control {
public:
    explicit CommandButton(Control* container);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // 0 standard, 1 graphical (shows Picture).
    int Style() const { return style_; }
    void setStyle(int s);
    const Picture& picture() const { return picture_; }
    void setPicture(const Picture& p);
    bool Default() const { return default_; }
    void setDefault(bool d);
    // Presses the button from code (Value = True).
    void press();
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void applyColors() override;
    std::string caption_;
    int style_ = 0;
    Picture picture_;
    bool default_ = false;
};

class OptionButton : public Control {
public:
    explicit OptionButton(Control* container);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // Setting True clears the other option buttons of the same container and fires Click
    // when the button was not already selected.
    bool Value() const { return value_; }
    void setValue(bool v);
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    std::string caption_;
    bool value_ = false;
};

class CheckBox : public Control {
public:
    explicit CheckBox(Control* container);
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // 0 unchecked, 1 checked, 2 grey. Setting a different value fires Click.
    int Value() const { return value_; }
    void setValue(int v);
    // 0 text right of the box, 1 text left.
    int Alignment() const { return alignment_; }
    void setAlignment(int a);
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    std::string caption_;
    int value_ = 0;
    int alignment_ = 0;
};

class ListBox : public Control {
public:
    explicit ListBox(Control* container);
    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return int(items_.size()); }
    // "" outside the list.
    std::string List(int i) const;
    void setList(int i, const std::string& text);
    // -1 when nothing is selected. Setting it fires Click.
    int ListIndex() const { return listIndex_; }
    void setListIndex(int i);
    bool Sorted() const { return sorted_; }
    void setSorted(bool s) { sorted_ = s; }
    std::string Text() const { return List(listIndex_); }
    void copyDesign(const Control& from) override;
    bool TakesEditingKeys() const override { return true; }

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void applyFont() override;
    void rebuild();
    std::vector<std::string> items_;
    int listIndex_ = -1;
    bool sorted_ = false;
};

// One drive on Linux: "/" (shown as "/"); setting anything else that does not name it fails.
class DriveListBox : public Control {
public:
    explicit DriveListBox(Control* container);
    bool TakesEditingKeys() const override { return true; }
    const std::string& Drive() const { return drive_; }
    // A value whose first character is "/" selects the root; anything else fails (false).
    bool setDrive(const std::string& d);
    std::function<void()> Change;

private:
    QWidget* makeWidget() override;
    std::string drive_ = "/";
};

// The subfolders of Path, as full paths, sorted as the folder lister sorts.
class DirListBox : public Control {
public:
    explicit DirListBox(Control* container);
    bool TakesEditingKeys() const override { return true; }
    const std::string& Path() const { return path_; }
    // A folder that does not exist fails and keeps the old path. Fires Change on a change.
    bool setPath(const std::string& p);
    void Refresh();
    // Back to the current folder and read again, as when the list was made.
    void ReadAgainAsMade();
    int ListCount() const { return int(subfolders_.size()); }
    // List(-1) is Path itself; "" outside.
    std::string List(int i) const;
    int ListIndex() const { return listIndex_; }
    void setListIndex(int i);
    std::function<void()> Change;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void showList();
    std::string path_;
    std::vector<std::string> subfolders_;
    int listIndex_ = -1;
};

// The files of Path that match Pattern (";"-separated, case-insensitive), names only, sorted as
// the original platform did. Hidden files (dot-files) are left out.
class FileListBox : public Control {
public:
    explicit FileListBox(Control* container);
    bool TakesEditingKeys() const override { return true; }
    const std::string& Path() const { return path_; }
    // A folder that does not exist fails and keeps the old path.
    bool setPath(const std::string& p);
    const std::string& Pattern() const { return pattern_; }
    void setPattern(const std::string& p);
    void Refresh();
    // Back to the current folder and read again, as when the list was made.
    void ReadAgainAsMade();
    int ListCount() const { return int(files_.size()); }
    std::string List(int i) const;
    int ListIndex() const { return listIndex_; }
    void setListIndex(int i);
    // The selected name ("" when none); setting a name present in the list selects it.
    std::string FileName() const;
    void setFileName(const std::string& name);
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void rebuild();
    std::string path_;
    std::string pattern_ = "*.*";
    std::vector<std::string> files_;
    int listIndex_ = -1;
};

class ImageControl : public Control {
public:
    explicit ImageControl(Control* container);
    const Picture& picture() const { return picture_; }
    // Without Stretch the control takes the picture's size.
    void setPicture(const Picture& p);
    bool Stretch() const { return stretch_; }
    void setStretch(bool s);
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    Picture picture_;
    bool stretch_ = false;
};
using Image = ImageControl;

// A lightweight outline drawn on its container; mouse events pass through it.
class Shape : public Control {
public:
    explicit Shape(Control* container);
    // 0 transparent, 1 opaque (BackColor fills first).
    int BackStyle() const { return backStyle_; }
    void setBackStyle(int s);
    Color BorderColor() const { return borderColor_; }
    void setBorderColor(Color c);
    // 0 transparent, 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int s);
    int BorderWidth() const { return borderWidth_; }
    void setBorderWidth(int w);
    Color FillColor() const { return fillColor_; }
    void setFillColor(Color c);
    // 0 solid, 1 transparent, 2 horizontal, 3 vertical, 4 upward diagonal,
    // 5 downward diagonal, 6 cross, 7 diagonal cross.
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int s);
    // 0 rectangle (the only one the program uses).
    int ShapeKind() const { return shape_; }
    void setShapeKind(int s);
    void copyDesign(const Control& from) override;

private:
    void applyColors() override;
    int backStyle_ = 0;
    Color borderColor_ = vbWindowText;
    int borderStyle_ = 1;
    int borderWidth_ = 1;
    Color fillColor_ = vbBlack;
    int fillStyle_ = 1;
    int shape_ = 0;
};

// Scroll bars: Change fires only when Value really changes (from code or the user);
// Scroll fires while the thumb is dragged. Min may lie above Max.
class ScrollBar : public Control {
public:
    ScrollBar(Control* container, bool vertical);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Value() const { return value_; }
    // Out of the Min..Max range is refused (false), as the original raised an error.
    bool setValue(int v);
    int SmallChange() const { return small_; }
    void setSmallChange(int v);
    int LargeChange() const { return large_; }
    void setLargeChange(int v);
    bool Vertical() const { return vertical_; }
    std::function<void()> Change, Scroll;
    void copyDesign(const Control& from) override;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void sync();
    int min_ = 0, max_ = 32767, value_ = 0, small_ = 1, large_ = 1;
    int pressValue_ = 0;
    bool vertical_;
    bool syncing_ = false;
};
class VScrollBar : public ScrollBar {
public:
    explicit VScrollBar(Control* container) : ScrollBar(container, true) {}
};
class HScrollBar : public ScrollBar {
public:
    explicit HScrollBar(Control* container) : ScrollBar(container, false) {}
};

class Slider : public Control {
public:
    explicit Slider(Control* container, bool vertical = false);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Value() const { return value_; }
    // Clamped to Min..Max; Change fires on a real change.
    void setValue(int v);
    std::function<void()> Change, Scroll;

private:
    QWidget* makeWidget() override;
    void applyState() override;
    void sync();
    int min_ = 0, max_ = 10, value_ = 0;
    int pressValue_ = 0;
    bool vertical_;
    bool syncing_ = false;
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(Control* container);
    float Min() const { return min_; }
    void setMin(float v);
    float Max() const { return max_; }
    void setMax(float v);
    float Value() const { return value_; }
    // Out of Min..Max is refused (false).
    bool setValue(float v);

private:
    void sync();
    float min_ = 0, max_ = 100, value_ = 0;
};

}  // namespace kelvo::platform
