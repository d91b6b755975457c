/*
 * Loads Qt style sheets and Windows cursor files from the installation's images folder. It also
 * manages the dynamic style-name property that the sheets select on. Applying a sheet installs an
 * application-wide event filter once per process. When a standard desktop dialog without a sheet
 * of its own is shown, the filter gives it a small sheet with the desktop's text colour and font.
 */
#include "common/ui/SkinStyle.h"

#include <QApplication>
#include <QEvent>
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

// The desktop's own dialogs (colour, file, message, input) opened over a skinned window would
// take the skin's text rule from it; they get the desktop's text colour and font back.
class DesktopDialogStyle : public QObject {
public:
    using QObject::QObject;
    // Returns false in every case, so the event still reaches its target. Once a dialog has a
    // sheet, later shows leave it alone.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && IsDesktopDialog(w) && w->styleSheet().isEmpty()) w->setStyleSheet(DesktopStyleSheet());
        }
        return false;
    }
};

}  // namespace

bool IsDesktopDialog(const QWidget* w) {
    // inherits() also matches subclasses, so a class derived from QMessageBox counts as a desktop
    // dialog.
    for (const char* c : {"QColorDialog", "QFileDialog", "QMessageBox", "QInputDialog", "QFontDialog",
                          "QProgressDialog", "QErrorMessage"})
        if (w->inherits(c)) return true;
    return false;
}

QString DesktopStyleSheet() {
    // Read on every call, so the sheet follows the palette and font the application has at that
    // moment.
    const QPalette p = QGuiApplication::palette();
    return QStringLiteral("QWidget { color: %1; font-family: \"%2\"; }\n"
                          "QWidget:disabled { color: %3; }\n")
        .arg(p.color(QPalette::Active, QPalette::WindowText).name(), QApplication::font().family(),
             p.color(QPalette::Disabled, QPalette::WindowText).name());
}

namespace {

void watchDesktopDialogs() {
    // The lambda runs on the first call only, so at most one filter is installed. The filter is
    // parented to the application object.
    static const bool installed = [] {
        if (qApp) qApp->installEventFilter(new DesktopDialogStyle(qApp));
        return qApp != nullptr;
    }();
    (void)installed;
}

}  // namespace

QString loadStyleFile(std::string_view fileName) {
    QFile file(imagesPath(fileName));
    // A missing or unreadable file gives an empty string. applyStyleFile treats that, like an
    // empty file, as nothing to apply.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Images the sheet names lie beside it.
    return QString::fromUtf8(file.readAll())
        .replace(QLatin1String("%IMAGES%"), QString::fromStdString(imagesFolder().string()));
}

bool applyStyleFile(QWidget* widget, std::string_view fileName) {
    const QString sheet = loadStyleFile(fileName);
    if (sheet.isEmpty() || widget == nullptr) return false;
    // The dialog filter is installed only once a sheet is actually applied.
    watchDesktopDialogs();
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
    // Reads a little-endian 16-bit word at a byte offset. The 22-byte minimum keeps every offset
    // read here, up to byte 13, in range.
    auto u16 = [&](int at) {
        return static_cast<int>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    };
    if (u16(0) != 0 || u16(2) != 2 || u16(4) < 1) return std::nullopt;
    const QImage image = QImage::fromData(bytes, "ICO");
    if (image.isNull()) return std::nullopt;
    // The hot spot is clamped into the decoded image, e.g. x 40 on a 32-pixel-wide image gives 31.
    const int hotX = std::min(u16(10), image.width() - 1);
    const int hotY = std::min(u16(12), image.height() - 1);
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

std::optional<QCursor> skinHandCursor() { return loadCursorFile(imagesPath(kHandCursorFile)); }
std::optional<QCursor> skinArrowCursor() { return loadCursorFile(imagesPath(kArrowCursorFile)); }

}  // namespace orn::ui
