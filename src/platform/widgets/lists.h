#pragma once
// Lists: the list box, and the drive, folder and file lists over the file system.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/control.h"

namespace kelvo::platform {

class ListBox : public Control {
public:
    explicit ListBox(Control* container);
    void AddItem(const std::string& item, int index = -1);
    void Clear();
    int ListCount() const { return int(items_.size()); }
    // "" outside the list.
    std::string List(int i) const;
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

// The files of Path that match Pattern (";"-separated, case-insensitive), names only, in the
// file lister's order (ListFiles). Hidden files (dot-files) are left out.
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

}  // namespace kelvo::platform
