// The group boxes' frame is drawn to the same pixels as Fusion draws it, without Fusion loading
// the image-format plugins.
#include "ui/common/WindowFont.h"
#include "ui/controls/GroupFrameStyle.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QPointer>
#include <QStyle>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct FrameCase {
    const char* name;
    QString title;
    QSize size;
    qreal pixelRatio;
    bool windowFont;
};

void PrintTo(const FrameCase& c, std::ostream* out)
{
    *out << c.name;
}

// What the boxes are drawn on.
QImage Background(QSize size, qreal pixelRatio)
{
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(QColor(0xf0, 0xf0, 0xf0));
    return image;
}

QImage Rendered(QGroupBox& box, qreal pixelRatio)
{
    QImage image = Background(box.size(), pixelRatio);
    box.render(&image);
    return image;
}

// The first pixel that differs, or "" when the images are the same.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixel(x, y)) +
                       " against " + std::to_string(b.pixel(x, y));
        }
    }
    return "";
}

class GroupFrameStylePixels : public ::testing::TestWithParam<FrameCase> {};

TEST_P(GroupFrameStylePixels, TheFrameIsFusionsToThePixel)
{
    ASSERT_EQ(QApplication::style()->name(), QLatin1String("fusion"));
    const FrameCase& c = GetParam();
    QFont font;
    if (c.windowFont)
        font = WindowFont();
    QGroupBox fusion(c.title);
    fusion.setFont(font);
    fusion.resize(c.size);
    QGroupBox ours(c.title);
    ours.setFont(font);
    ours.setStyle(CGroupFrameStyle::Shared());
    ours.resize(c.size);

    const QImage expected = Rendered(fusion, c.pixelRatio);
    const QImage drawn = Rendered(ours, c.pixelRatio);
    EXPECT_EQ(FirstDifference(drawn, expected), "");
    // the frame is there: the box differs from the background it was drawn on
    EXPECT_NE(FirstDifference(drawn, Background(c.size, c.pixelRatio)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, GroupFrameStylePixels,
    ::testing::Values(FrameCase{"TitledLarge", QStringLiteral("Compressor"), QSize(600, 320), 1.0, false},
                      FrameCase{"TitledWindowFont", QStringLiteral("Noise Gate"), QSize(283, 148), 1.0, true},
                      FrameCase{"ChineseTitle", QStringLiteral("压缩器"), QSize(283, 148), 1.0, true},
                      FrameCase{"Untitled", QString(), QSize(200, 90), 1.0, false},
                      FrameCase{"Small", QStringLiteral("A"), QSize(14, 30), 1.0, false},
                      FrameCase{"TwiceTheDensity", QStringLiteral("Compressor"), QSize(283, 148), 2.0, true}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// The shared style goes with the application that owns it; asked for again, it is made again.
TEST(GroupFrameStyle, TheSharedStyleGoneIsMadeAgain)
{
    QPointer<CGroupFrameStyle> first = CGroupFrameStyle::Shared();
    EXPECT_EQ(first->parent(), QCoreApplication::instance());
    delete first.data();
    ASSERT_TRUE(first.isNull());

    CGroupFrameStyle* again = CGroupFrameStyle::Shared();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CGroupFrameStyle::Shared(), again);
    QGroupBox ours(QStringLiteral("Compressor"));
    ours.setStyle(again);
    ours.resize(283, 148);
    QGroupBox fusion(QStringLiteral("Compressor"));
    fusion.resize(283, 148);
    EXPECT_EQ(FirstDifference(Rendered(ours, 1.0), Rendered(fusion, 1.0)), "");
}

// Whether any of Qt's image-format plugins is loaded in this process.
bool ImagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/imageformats/");
}

TEST(GroupFrameStyle, DrawingTheFrameLoadsNoImagePlugin)
{
    if (ImagePluginLoaded())
        GTEST_SKIP() << "an image-format plugin was loaded before the test";
    QGroupBox ours(QStringLiteral("Compressor"));
    ours.setStyle(CGroupFrameStyle::Shared());
    ours.resize(283, 148);
    (void)Rendered(ours, 1.0);
    EXPECT_FALSE(ImagePluginLoaded());

    // Fusion's own frame does load them, where any is installed
    QGroupBox fusion(QStringLiteral("Compressor"));
    fusion.resize(283, 148);
    (void)Rendered(fusion, 1.0);
    if (!ImagePluginLoaded())
        GTEST_SKIP() << "no image-format plugin is installed";
}

}  // namespace
