// Draws the frame of the window's group boxes as Fusion does, without what makes Fusion's first
// frame slow. Fusion reads its frame image each time without naming the format, so the first
// frame loads every image-format plugin installed (GIF, ICO, JPEG with libjpeg) to ask whether it
// reads PNG; and it stretches the image's one-colour middle over the whole box, which Qt's raster
// engine splits over the thread pool, starting its threads in the first paint. This style reads
// the image once as PNG and fills the middle with its colour, to the same pixels. Every other
// element, and the frame under any other style, is the application style's.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QProxyStyle>

#include <optional>

class CGroupFrameStyle : public QProxyStyle {
public:
    // Over a new instance of the application's style.
    CGroupFrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // One style for all the window's group boxes, made on first use and owned by the application.
    static CGroupFrameStyle* Shared();

private:
    bool DrawsFrames() const;
    void DrawFrame(QPainter* painter, const QRect& frame) const;

    QPixmap m_frame;
    std::optional<QColor> m_middle;   // the middle's one colour; none where it has more
};
