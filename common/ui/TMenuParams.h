// The look of a popup menu level: fills, font, sizes and switches.
#pragma once

#include <QBrush>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QString>

namespace orn::ui {

struct TMenuParams {
    QBrush BGFill{Qt::black};
    QBrush ItemNormalFill{Qt::black};  // Qt::NoBrush = no fill (the style's "none")
    QBrush ItemOverFill{Qt::black};
    QBrush ItemDownFill{Qt::black};
    QBrush ItemCheckFill{Qt::black};
    QBrush ItemExtenderFill{Qt::black};
    QBrush ItemFontFill{Qt::black};
    QFont ItemFont;
    double ItemHeight = 30;
    double ItemWidth = 0;
    bool ItemShowCheck = true;
    bool ItemAutoSize = true;
    bool MenuShowCheckbox = false;
    bool MenuShowSelectedState = true;
    bool MenuShowSelectedCheckMark = true;
    QImage ItemCheckImage;
    QImage BGImage;
    QMargins BGMargins{0, 0, 0, 0};
    QMargins MenuTextPadding{3, 1, 3, 1};
    QString BGResource;
    double CustomWidth = 0;
    double CustomHeight = 0;
    QCursor ItemCursor{Qt::ArrowCursor};
};

// A colour written #AARRGGBB.
QColor argbColor(quint32 argb);

// The look of the button function menu, with the item font family of the current language.
TMenuParams buttonFunctionMenuParams(const QString& fontFamily = QStringLiteral("黑体"));
// The menu font family for a language: "Verdana" for "0409", 黑体 for "0804" and "0404", empty
// (keep the current one) for any other.
QString menuFontFamilyForLanguage(const QString& languageId);
// The font with fall-backs that exist on Linux desktops for the family (黑体 and Verdana are
// rarely installed there).
QFont menuFont(const QString& family, int pixelSize);

}  // namespace orn::ui
