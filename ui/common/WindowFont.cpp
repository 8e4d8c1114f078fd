#include "ui/common/WindowFont.h"

#include <QStringList>

namespace {

constexpr int kFontPixels = 12;

}  // namespace

QFont WindowFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(kFontPixels);
    return font;
}
