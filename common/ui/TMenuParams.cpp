/*
 * Builds popup menu looks. argbColor unpacks #AARRGGBB words, and a local helper turns colour
 * stops into vertical gradients that scale to each filled shape. menuFont adds fall-back families.
 * buttonFunctionMenuParams combines these into the button function menu's TMenuParams, starting
 * from the struct defaults. menuFontFamilyForLanguage chooses the family to pass in.
 */
#include "common/ui/TMenuParams.h"

#include <QLinearGradient>

namespace orn::ui {

QColor argbColor(quint32 argb) {
    // 0xFA000000 gives red 0, green 0, blue 0 and alpha 250.
    return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

namespace {

// Gradients run from the top centre to the bottom centre of the filled shape.
QBrush verticalGradient(std::initializer_list<std::pair<double, quint32>> stops) {
    QLinearGradient g(0.5, 0.0, 0.5, 1.0);
    // In object bounding mode 0..1 spans each filled rectangle, so one brush fits items of any
    // height.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    for (const auto& [at, colour] : stops) g.setColorAt(at, argbColor(colour));
    return QBrush(g);
}

}  // namespace

QFont menuFont(const QString& family, int pixelSize) {
    QFont font;
    QStringList families;
    if (!family.isEmpty()) families << family;
    if (family == QStringLiteral("黑体")) families << QStringLiteral("Noto Sans CJK SC");
    // These are appended last, so the requested family is still tried first.
    families << QStringLiteral("DejaVu Sans") << QStringLiteral("Noto Sans CJK SC");
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);  // "without ClearType"
    return font;
}

TMenuParams buttonFunctionMenuParams(const QString& fontFamily) {
    TMenuParams p;
    p.BGFill = QBrush(argbColor(0xFA000000));
    p.MenuTextPadding.setLeft(15);
    p.ItemNormalFill = QBrush(Qt::NoBrush);
    p.ItemOverFill = verticalGradient(
        {{0.0, 0x1ED70404}, {0.487, 0xFFAF0E00}, {0.509, 0xFFAF0E00}, {1.0, 0x1EAF0000}});
    p.ItemDownFill = verticalGradient(
        {{0.0, 0x31AA0000}, {0.498, 0xFFF71703}, {0.505, 0xFFF71703}, {1.0, 0x46AA0000}});
    p.ItemCheckFill = QBrush(argbColor(0xFF0093AA));
    p.ItemExtenderFill = QBrush(argbColor(0xFFFFFFFF));
    p.ItemFontFill = QBrush(argbColor(0xFFFFFFFF));
    p.ItemFont = menuFont(fontFamily, 13);
    p.ItemHeight = 25;
    p.ItemShowCheck = false;
    p.MenuShowCheckbox = true;
    p.MenuShowSelectedState = true;
    p.MenuShowSelectedCheckMark = true;
    return p;
}

QString menuFontFamilyForLanguage(const QString& languageId) {
    if (languageId == QLatin1String("0409")) return QStringLiteral("Verdana");
    if (languageId == QLatin1String("0804") || languageId == QLatin1String("0404"))
        return QStringLiteral("黑体");
    return {};
}

}  // namespace orn::ui
