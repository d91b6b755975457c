/*
 * Builds the monitor's about page and its icon. The constructor only lays out fixed-geometry
 * labels and an OK button that calls the given callback. It sets no text or pixmap, so retranslate
 * must run before the page shows anything. retranslate fills in the texts and images for a
 * language. paintEvent draws that language's background, or a flat dark fill when the image did
 * not load. monitorIcon falls back to a drawn shape when the skin's tray image is missing, so the
 * tray and the page always get a non-null pixmap.
 */
#include "monitor/AboutPage.h"

#include <QDesktopServices>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "common/ui/ProductInfo.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/Translate.h"

namespace orn {

namespace {
// Source texts are UTF-8 literals; they are converted to QString before the lookup so non-ASCII
// source text stays intact.
QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }

// languageId picks the image folder, so each language can carry its own design artwork under the
// same file names.
std::filesystem::path designImage(const std::string& languageId, const char* name) {
    return languageImageFolder(imagesFolder(), languageId) / "design" / name;
}

// A label that opens the update site when clicked.
class LinkLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Opens only when the left button is released inside the label, so a press dragged off the
        // label and released outside opens nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            QDesktopServices::openUrl(QUrl(QString::fromUtf8(kCompanyAddress)));
    }
};
}  // namespace

QIcon monitorIcon() {
    // The image is looked up for the UI language current at each call, so calling again after a
    // language change picks up that language's tray image.
    const auto file = designImage(ui::currentLanguageId(), "orn-tray.png");
    QPixmap pm(QString::fromStdString(file.string()));
    // A missing or unreadable file gives a null pixmap. The fallback draws a red rounded 48×56
    // shape at (8,4) on a transparent 64×64 canvas, which leaves 8 pixels on either side.
    if (pm.isNull()) {
        pm = QPixmap(64, 64);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 30, 40));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(8, 4, 48, 56), 22, 22);
    }
    return QIcon(pm);
}

AboutPage::AboutPage(QWidget* parent, std::function<void()> onOk) : QWidget(parent) {
    // The same fixed size as TOrnMonMain, so the page covers the whole window.
    setFixedSize(504, 400);
    image_ = new QLabel(this);
    image_->setGeometry(32, 36, 96, 96);
    image_->setScaledContents(true);
    title_ = new QLabel(this);
    title_->setGeometry(150, 48, 330, 24);
    hardware_ = new QLabel(this);
    hardware_->setGeometry(150, 88, 330, 22);
    software_ = new QLabel(this);
    software_->setGeometry(150, 114, 330, 22);
    updateSite_ = new QLabel(this);
    updateSite_->setGeometry(32, 180, 440, 22);
    address_ = new QLabel(this);
    address_->setGeometry(32, 206, 380, 22);
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    link_ = new LinkLabel(this);
    link_->setGeometry(420, 200, 32, 32);
    link_->setScaledContents(true);
    link_->setCursor(Qt::PointingHandCursor);
    ok_ = new QPushButton(this);
    ok_->setGeometry(202, 330, 100, 32);
    // onOk is moved into the lambda, so the callback lives as long as the connection; the button
    // does nothing else itself.
    connect(ok_, &QPushButton::clicked, this, [onOk = std::move(onOk)] { onOk(); });
    for (QLabel* l : {title_, hardware_, software_, updateSite_, address_}) l->setStyleSheet("color: #e8e8e8;");
    // Set after the loop so the bold white style replaces the grey one the loop gave the title.
    title_->setStyleSheet("color: #ffffff; font-weight: bold;");
}

void AboutPage::retranslate(const std::string& languageId) {
    // Reloaded for each language; a missing file leaves the pixmap null and paintEvent falls back
    // to the flat fill.
    background_ = QPixmap(QString::fromStdString(designImage(languageId, "about-back.png").string()));
    // monitorIcon reads ui::currentLanguageId rather than languageId, so both images follow the
    // active language.
    const QIcon icon = monitorIcon();
    image_->setPixmap(icon.pixmap(96, 96));
    link_->setPixmap(icon.pixmap(32, 32));
    link_->setToolTip(QString::fromUtf8(kCompanyAddress));
    title_->setText(tr8("Hardware & Software Information:"));
    // The version numbers sit inside the translatable text, so each translation has to carry them.
    hardware_->setText(tr8("Hardware Core:1.00.00"));
    software_->setText(tr8("Software Core:1.00.00"));
    updateSite_->setText(tr8("Software Update Website:"));
    address_->setText(QString::fromUtf8(kCompanyAddress));
    ok_->setText(tr8("OK"));
    // Schedules a repaint so the new background shows at once.
    update();
}

void AboutPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.isNull()) {
        p.fillRect(rect(), QColor(32, 34, 40));
    } else {
        // The background is stretched to the widget's whole rectangle.
        p.drawPixmap(rect(), background_);
    }
}

}  // namespace orn
