// The style files (Qt style sheets) and cursor files of the skin.
//
// A control takes a style of the style files by its style name, a dynamic property that the
// style sheets select on: *[vgStyle="MYDPIBTNA"] { ... }. setStyleName sets it and re-applies
// the sheet, so a control can change its style at run time (the DPI level buttons do).
#pragma once

#include <QCursor>
#include <QString>

#include <optional>
#include <string_view>

class QWidget;

namespace orn::ui {

inline constexpr char kStyleNameProperty[] = "vgStyle";

// The text of images/<fileName>, empty when the file is missing or unreadable; %IMAGES% in it
// stands for the images folder.
QString loadStyleFile(std::string_view fileName);
// Loads images/<fileName> into the widget's style sheet; false (nothing changed) when missing.
bool applyStyleFile(QWidget* widget, std::string_view fileName);
void setStyleName(QWidget* widget, const QString& styleName);

// The desktop's standard dialogs, and the sheet that gives them back the desktop's own text
// colour and font when they open over a skinned window (done for every such dialog once a style
// file was applied).
bool IsDesktopDialog(const QWidget* widget);
QString DesktopStyleSheet();
QString styleName(const QWidget* widget);

// A cursor from a Windows .cur file (image through Qt's ICO reader, hot spot from the file's
// directory entry); nullopt when the file is missing or cannot be read.
std::optional<QCursor> loadCursorFile(const QString& path);
// images/hand.cur and images/attack.cur of the installation.
std::optional<QCursor> skinHandCursor();
std::optional<QCursor> skinArrowCursor();

}  // namespace orn::ui
