#include "platform/widgets/lists.h"

#include <QListWidget>
#include <QMouseEvent>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/core/error_boundary.h"
#include "platform/core/platform_p.h"
#include "shared/cp1252.h"
#include "shared/folder_list.h"

namespace kelvo::platform {

// ---------------------------------------------------------------------------------------------
// ListBox

namespace {

// A file's name as the lists show it: its bytes as UTF-8, where a byte that begins no UTF-8
// character (a name an old archive gave, "caf\xE9.bmp") stands for its Windows-1252 one. The
// lists keep the bytes: what is chosen is the file itself.
QString ShownFileName(const std::string& name) { return QString::fromStdString(ToWellFormedUtf8(name)); }

// Runs select(pos) on a left press; when it changed the selection, click() runs at the release.
class ListPressFilter : public QObject {
public:
    ListPressFilter(std::function<bool(const QPoint&)> select, std::function<void()> click, QObject* parent)
        : QObject(parent), select_(std::move(select)), click_(std::move(click)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) {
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
        if (row == listIndex) return;
        listIndex = row;
        if (c->Click) c->Click();
    });
    l->viewport()->installEventFilter(new ListPressFilter(
        [l, &listIndex](const QPoint& pos) {
            QListWidgetItem* it = l->itemAt(pos);
            const int row = it ? l->row(it) : -1;
            if (row < 0 || row == listIndex) return false;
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

void ListBox::rebuild() {
    auto* l = static_cast<QListWidget*>(madeWidget());
    if (!l) return;
    QSignalBlocker block(l);
    l->clear();
    for (const auto& s : items_) l->addItem(ToQ(s));
    l->setCurrentRow(listIndex_);
}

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
    if (listIndex_ >= int(pos)) ++listIndex_;
    rebuild();
}
void ListBox::Clear() {
    items_.clear();
    listIndex_ = -1;
    rebuild();
}
std::string ListBox::List(int i) const {
    if (i < 0 || i >= int(items_.size())) return "";
    return items_[size_t(i)];
}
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
    if (auto* o = dynamic_cast<const ListBox*>(&from)) sorted_ = o->sorted_;
}

// ---------------------------------------------------------------------------------------------
// Drive, folder and file lists

namespace {
std::string NormalFolder(const std::string& p) {
    std::string s = p;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The current folder by its bytes.
std::string CurrentFolder() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::string("/") : here.string();
}

// By its bytes, as the lists keep names.
bool IsFolder(const std::string& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p, ec);
}
}  // namespace

DriveListBox::DriveListBox(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    makeWidgetIfShown();
}
QWidget* DriveListBox::makeWidget() {
    auto* l = MakeWidget<QListWidget>();
    l->addItem("/");
    return l;
}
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
    path_ = CurrentFolder();
    Refresh();
    makeWidgetIfShown();
}
QWidget* DirListBox::makeWidget() {
    // A double-click (or Enter) on a folder, or on one of the folders above, opens it, as the
    // folder list did; the rows carry their paths as bytes.
    auto* l = MakeWidget<QListWidget>();
    QObject::connect(l, &QListWidget::itemActivated, [this](QListWidgetItem* item) {
        const QByteArray path = item->data(Qt::UserRole).toByteArray();
        RunHandler([&] { setPath(std::string(path.constData(), size_t(path.size()))); });
    });
    return l;
}
void DirListBox::applyState() { showList(); }
void DirListBox::ReadAgainAsMade() {
    path_ = CurrentFolder();
    Refresh();
}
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
    for (const auto& name : ListSubfolders(path_))
        subfolders_.push_back(path_ == "/" ? "/" + name : path_ + "/" + name);
    showList();
}
void DirListBox::showList() {
    if (auto* l = static_cast<QListWidget*>(madeWidget())) {
        QSignalBlocker b(l);
        l->clear();
        auto add = [l](const std::string& path) {
            auto* item = new QListWidgetItem(ShownFileName(path), l);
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
std::string DirListBox::List(int i) const {
    if (i == -1) return path_;
    if (i < 0 || i >= int(subfolders_.size())) return "";
    return subfolders_[size_t(i)];
}
void DirListBox::setListIndex(int i) {
    if (i >= -1 && i < int(subfolders_.size())) listIndex_ = i;
}

FileListBox::FileListBox(Control* container) : Control(container, Deferred{}) {
    customMouse_ = false;
    path_ = CurrentFolder();
    Refresh();
    makeWidgetIfShown();
}
QWidget* FileListBox::makeWidget() { return MakeWidget<QListWidget>(); }
void FileListBox::applyState() {
    FollowSelection(this, static_cast<QListWidget*>(madeWidget()), listIndex_);
    rebuild();
}
void FileListBox::ReadAgainAsMade() {
    path_ = CurrentFolder();
    Refresh();
}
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
    for (const auto& f : files_) l->addItem(ShownFileName(f));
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
        pattern_ = o->pattern_;
        path_ = o->path_;
        Refresh();
    }
}

}  // namespace kelvo::platform
