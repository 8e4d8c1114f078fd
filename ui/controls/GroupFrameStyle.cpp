#include "ui/controls/GroupFrameStyle.h"

#include "ui/controls/ResourceImage.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace {

// Fusion's frame image among Qt's own resources, its border width, and the space it leaves above
// the frame beside the title's height.
constexpr const char* kFusionFrameImage = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
constexpr int kFrameBorder = 6;
constexpr int kFrameTopMargin = 3;

// The colour of every pixel inside the border, if they are all one.
std::optional<QColor> OneColourInside(const QImage& image)
{
    if (image.width() <= 2 * kFrameBorder || image.height() <= 2 * kFrameBorder)
        return std::nullopt;
    const QRgb first = image.pixel(kFrameBorder, kFrameBorder);
    for (int y = kFrameBorder; y < image.height() - kFrameBorder; ++y) {
        for (int x = kFrameBorder; x < image.width() - kFrameBorder; ++x) {
            if (image.pixel(x, y) != first)
                return std::nullopt;
        }
    }
    return QColor::fromRgba(first);
}

}  // namespace

CGroupFrameStyle::CGroupFrameStyle() : QProxyStyle(QApplication::style()->name())
{
    const QImage image = ReadPng(QString::fromLatin1(kFusionFrameImage)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_middle = OneColourInside(image);
    m_frame = QPixmap::fromImage(image);
}

// Made again should the application be, which takes its style with it.
CGroupFrameStyle* CGroupFrameStyle::Shared()
{
    static QPointer<CGroupFrameStyle> shared;
    if (!shared) {
        shared = new CGroupFrameStyle;
        shared->setParent(QCoreApplication::instance());
    }
    return shared;
}

bool CGroupFrameStyle::DrawsFrames() const
{
    return m_middle && baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void CGroupFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    if (element != PE_FrameGroupBox || !DrawsFrames()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion keeps the frame below the title; a box with neither title nor check box starts
    // nearly at the top.
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const bool bare = box && !box->isCheckable() && box->title().isEmpty();
    const int top = bare ? kFrameTopMargin
                         : qMax(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height()) +
                               kFrameTopMargin;
    DrawFrame(painter, option->rect.adjusted(0, top, 0, 0));
}

// The image's corners as they are, its edges stretched along the frame, its middle filled.
void CGroupFrameStyle::DrawFrame(QPainter* painter, const QRect& frame) const
{
    const int b = kFrameBorder;
    const int w = m_frame.width();
    const int h = m_frame.height();
    const int inW = frame.width() - 2 * b;
    const int inH = frame.height() - 2 * b;
    const int left = frame.left();
    const int top = frame.top();
    const int right = frame.right() + 1 - b;
    const int bottom = frame.bottom() + 1 - b;
    painter->drawPixmap(QRect(left, top, b, b), m_frame, QRect(0, 0, b, b));
    painter->drawPixmap(QRect(right, top, b, b), m_frame, QRect(w - b, 0, b, b));
    painter->drawPixmap(QRect(left, bottom, b, b), m_frame, QRect(0, h - b, b, b));
    painter->drawPixmap(QRect(right, bottom, b, b), m_frame, QRect(w - b, h - b, b, b));
    if (inW > 0) {
        painter->drawPixmap(QRect(left + b, top, inW, b), m_frame, QRect(b, 0, w - 2 * b, b));
        painter->drawPixmap(QRect(left + b, bottom, inW, b), m_frame, QRect(b, h - b, w - 2 * b, b));
    }
    if (inH > 0) {
        painter->drawPixmap(QRect(left, top + b, b, inH), m_frame, QRect(0, b, b, h - 2 * b));
        painter->drawPixmap(QRect(right, top + b, b, inH), m_frame, QRect(w - b, b, b, h - 2 * b));
    }
    if (inW > 0 && inH > 0)
        painter->fillRect(QRect(left + b, top + b, inW, inH), *m_middle);
}
