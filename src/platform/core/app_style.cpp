#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>

#include "platform/core/platform_p.h"

namespace kelvo::platform {

namespace {

// A standard icon made on its first use. The menu bar asks for its overflow button's icon when
// it is made, and the style reads that icon's files through the image plugins, whose loading
// costs the start-up more than anything else the first window needs from them; the button shows
// only in a window too narrow for its menus.
class DeferredStandardIcon : public QIconEngine {
public:
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : style_(style), which_(which), widget_(widget) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return made().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return made().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return made().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return made().availableSizes(mode, state);
    }
    QString iconName() override { return made().name(); }
    bool isNull() override { return made().isNull(); }
    QString key() const override { return QStringLiteral("kelvo.deferredstandard"); }
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    const QIcon& made() {
        if (!done_ && style_) icon_ = style_->standardIcon(which_, nullptr, widget_.data());
        done_ = true;
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    QPointer<const QWidget> widget_;
    QIcon icon_;
    bool done_ = false;
};

// The application's own style, drawing everything as the style it wraps; only the standard
// icons asked for without a style option are made when first used.
class ApplicationStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (option) return QProxyStyle::standardIcon(which, option, widget);
        return QIcon(new DeferredStandardIcon(baseStyle(), which, widget));
    }
};

}  // namespace

void SetApplicationStyle() { QApplication::setStyle(new ApplicationStyle); }

}  // namespace kelvo::platform
