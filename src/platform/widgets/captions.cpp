#include "platform/widgets/captions.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <optional>

#include "platform/core/form.h"
#include "platform/core/platform_p.h"
#include "platform/widgets/controls.h"

namespace kelvo::platform {

namespace {

QSize OwnSizePx(const Control& c) { return QSize(PxFromTwips(c.Width()), PxFromTwips(c.Height())); }

// The widest line, and the height from the top of the first line to the lowest ink of the last
// (a line's unused descent may fall outside the control without cutting anything).
QSize LinesSize(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    const QStringList lines = text.split('\n');
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    const int lastInk = fm.ascent() + std::max(0, fm.boundingRect(lines.back()).bottom() + 1);
    return QSize(width, int(lines.size() - 1) * fm.lineSpacing() + lastInk);
}

// How much of the control its containers leave visible, from its top-left corner to the nearest
// right and bottom edges of the control, of a container, or of the form's client area.
QSize VisibleFromOrigin(const Control& c) {
    const QWidget* w = c.widget();
    const Form* form = c.ParentForm();
    const QWidget* client = form ? form->clientWidget() : nullptr;
    QRect visible(QPoint(0, 0), OwnSizePx(c));
    QPoint origin(0, 0);
    for (const QWidget* p = w; p && p != client && p->parentWidget(); p = p->parentWidget()) {
        visible.translate(p->pos());
        origin += p->pos();
        const QWidget* parent = p->parentWidget();
        const Control* owner = Control::FromWidget(parent);
        // Containers are clipped at their own size, the form's client area at the size it reports.
        const QSize parentSize = parent == client && form             ? QSize(PxFromTwips(form->ScaleWidth()),
                                                                              PxFromTwips(form->ScaleHeight()))
                                 : owner && owner->widget() == parent ? OwnSizePx(*owner)
                                                                      : parent->size();
        visible &= QRect(QPoint(0, 0), parentSize);
    }
    return QSize(std::max(0, visible.right() + 1 - origin.x()),
                 std::max(0, visible.bottom() + 1 - origin.y()));
}

CaptionFit LabelFit(const Label& l) {
    const QWidget* w = l.widget();
    const QFontMetrics fm(w->font());
    const QString text = ToQLines(l.Caption());
    const QSize room = OwnSizePx(l);
    QSize needed = LinesSize(fm, text);
    if (l.WordWrap())
        needed =
            fm.boundingRect(QRect(0, 0, std::max(1, room.width()), 100000), Qt::TextWordWrap, text).size();
    // A label that shows a picture draws one line of caption above it.
    if (!l.picture().empty()) needed.setHeight(fm.height());
    const QSize visible = VisibleFromOrigin(l).boundedTo(room);
    return {&l, l.Caption(), needed.width(), visible.width(), needed.height(), visible.height()};
}

// Buttons, option buttons and check boxes: the text area is what the style leaves inside the
// control's own size once the frame, margins and indicator are taken off.
CaptionFit ButtonFit(const Control& c, const std::string& caption, QStyle::SubElement contents) {
    const QWidget* w = c.widget();
    QStyleOptionButton opt;
    opt.initFrom(w);
    opt.rect = QRect(QPoint(0, 0), OwnSizePx(c));
    opt.text = ToQ(caption);
    const QRect area = w->style()->subElementRect(contents, &opt, w);
    const QFontMetrics fm(w->font());
    const QSize needed = fm.size(Qt::TextShowMnemonic, opt.text);
    const QSize visible = VisibleFromOrigin(c);
    const int roomWidth = std::min(area.width(), visible.width() - area.left());
    const int roomHeight = std::min(area.height(), visible.height() - area.top());
    return {&c, caption, needed.width(), roomWidth, needed.height(), roomHeight};
}

std::optional<CaptionFit> FitOf(const Control& c) {
    // A control without a widget or without any size shows nothing (it only holds its text).
    if (!c.widget() || c.Width() <= 0 || c.Height() <= 0) return std::nullopt;
    // Nor does one that its containers hide whole at their present size.
    const QSize visible = VisibleFromOrigin(c);
    if (visible.width() <= 0 || visible.height() <= 0) return std::nullopt;
    if (auto* l = dynamic_cast<const Label*>(&c); l && !l->Caption().empty()) return LabelFit(*l);
    if (auto* b = dynamic_cast<const CommandButton*>(&c); b && !b->Caption().empty())
        return ButtonFit(c, b->Caption(), QStyle::SE_PushButtonContents);
    if (auto* o = dynamic_cast<const OptionButton*>(&c); o && !o->Caption().empty())
        return ButtonFit(c, o->Caption(), QStyle::SE_RadioButtonContents);
    if (auto* x = dynamic_cast<const CheckBox*>(&c); x && !x->Caption().empty())
        return ButtonFit(c, x->Caption(), QStyle::SE_CheckBoxContents);
    return std::nullopt;
}

}  // namespace

std::vector<CaptionFit> MeasureCaptions(const Form& form) {
    std::vector<CaptionFit> out;
    QMainWindow* window = form.window();
    if (!window) return out;
    MakeShownWidgets(window, true);
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const Control* c = Control::FromWidget(w);
        if (!c || c->widget() != w) continue;  // a part of a control's widget
        if (auto fit = FitOf(*c)) out.push_back(*fit);
    }
    return out;
}

}  // namespace kelvo::platform
