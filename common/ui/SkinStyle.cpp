#include "common/ui/SkinStyle.h"

#include <QFile>

#include <algorithm>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QWidget>

#include "common/ui/SkinPaths.h"

namespace orn::ui {

namespace {

QString imagesPath(std::string_view fileName) {
    return QString::fromStdString((imagesFolder() / std::string(fileName)).string());
}

}  // namespace

QString loadStyleFile(std::string_view fileName) {
    QFile file(imagesPath(fileName));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

bool applyStyleFile(QWidget* widget, std::string_view fileName) {
    const QString sheet = loadStyleFile(fileName);
    if (sheet.isEmpty() || widget == nullptr) return false;
    widget->setStyleSheet(sheet);
    return true;
}

void setStyleName(QWidget* widget, const QString& name) {
    if (widget == nullptr) return;
    widget->setProperty(kStyleNameProperty, name);
    // Property selectors are evaluated at polish time only.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString styleName(const QWidget* widget) {
    return widget ? widget->property(kStyleNameProperty).toString() : QString();
}

std::optional<QCursor> loadCursorFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // ICONDIR (reserved 0, type 2 = cursor, count) then the first ICONDIRENTRY, whose planes and
    // bit-count words hold the hot spot in a cursor file.
    if (bytes.size() < 22) return std::nullopt;
    auto u16 = [&](int at) {
        return static_cast<int>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    };
    if (u16(0) != 0 || u16(2) != 2 || u16(4) < 1) return std::nullopt;
    const QImage image = QImage::fromData(bytes, "ICO");
    if (image.isNull()) return std::nullopt;
    const int hotX = std::min(u16(10), image.width() - 1);
    const int hotY = std::min(u16(12), image.height() - 1);
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

std::optional<QCursor> skinHandCursor() { return loadCursorFile(imagesPath(kHandCursorFile)); }
std::optional<QCursor> skinArrowCursor() { return loadCursorFile(imagesPath(kArrowCursorFile)); }

}  // namespace orn::ui
