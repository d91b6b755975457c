/*
 * Lays out the information page at fixed positions: version, product data, help links and contact
 * details. Three buttons open the user manual, the support address and the company address. The
 * manual's location comes from the help file list for the current language, and every failure is
 * reported through ShowMessage, which the constructor sets to a warning dialog. The background and
 * the logo are loaded from the language's image folder only once the page is visible.
 */
#include "config/InfoPage.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include "common/storage/Paths.h"
#include "common/storage/ProgramVersion.h"
#include "common/ui/InfoPageActions.h"
#include "common/ui/ProductInfo.h"
#include "common/ui/SkinPaths.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/Translate.h"
#include "common/ui/WarningDialog.h"
#include "config/AccessibleNames.h"

namespace orn {

namespace {

// Every label gets the "mylabel" style unless another one is given.
QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& where, const char* style = "mylabel") {
    auto* l = new QLabel(text, parent);
    l->setGeometry(where);
    ui::setStyleName(l, style);
    return l;
}

// The accessible description tells which target the button opens, since every button made here
// reads "OPEN".
QPushButton* makeOpen(QWidget* parent, const QRect& where, const QString& what) {
    auto* b = new QPushButton(QStringLiteral("OPEN"), parent);
    b->setGeometry(where);
    b->setAccessibleDescription(what);
    b->setFocusPolicy(Qt::StrongFocus);
    ui::setStyleName(b, "MyStateBtn");
    return b;
}

// The address is shown whole, whatever font the desktop gives: smaller rather than cut off.
void fitTextToWidth(QLabel* label) {
    // The font shrinks in 0.5-point steps and stops at 6 points. A 9-point text that fits at 7.5
    // is set to 7.5, and one that never fits ends at 6. A font sized in pixels reports a point
    // size of -1 and is left unchanged.
    QFont font = label->font();
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
    // The tool tip holds the whole text, which still matters if the text is cut off at 6 points.
    label->setToolTip(label->text());
}

// A value that is meant as a web or mail address rather than a file of the installation.
bool looksLikeAddress(const std::string& v) {
    const QUrl url(QString::fromStdString(v));
    // The scheme must be at least two letters long, because a one-letter scheme is the drive
    // letter of a path such as C:\. File URLs count as local too.
    return url.isValid() && url.scheme().size() > 1 && url.scheme() != QLatin1String("file");
}

}  // namespace

TInfoPage::TInfoPage(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    // Every message on this page goes through ShowMessage. By default it shows a warning dialog
    // over the page's window.
    ShowMessage = [this](const QString& title, const QString& text) {
        ui::ShowWarningDialog(title, text, {}, window());
    };
    TextVersion = makeLabel(this, QString::fromUtf8(kVersionPrefix) + QString::fromUtf8(ProgramVersion()),
                            QRect(40, 30, 400, 24), "mytitle");
    TextVersion->setFont(QFont(QStringLiteral("Verdana"), 12));

    makeLabel(this, QStringLiteral("Product Info"), QRect(40, 80, 300, 22), "pagetitle");
    makeLabel(this, QStringLiteral("Product Name:"), QRect(40, 108, 130, 20));
    makeLabel(this, QString::fromUtf8(kProductName), QRect(175, 108, 220, 20));
    makeLabel(this, QStringLiteral("Model:"), QRect(40, 132, 130, 20));
    makeLabel(this, QString::fromUtf8(kProductModel), QRect(175, 132, 220, 20));
    makeLabel(this, QStringLiteral("Product Class:"), QRect(40, 156, 130, 20));
    makeLabel(this, QString::fromUtf8(kProductClass), QRect(175, 156, 220, 20));
    makeLabel(this, QStringLiteral("Version Info"), QRect(40, 200, 300, 22), "pagetitle");
    makeLabel(this, QStringLiteral("Hardware Core:1.00.00"), QRect(40, 228, 300, 20));
    makeLabel(this, QStringLiteral("Software Core:1.00.00"), QRect(40, 252, 300, 20));

    makeLabel(this, QStringLiteral("Help Info"), QRect(420, 80, 300, 22), "pagetitle");
    makeLabel(this, QStringLiteral("user manual"), QRect(420, 110, 220, 24));
    BSBTNOPENMANUAL = makeOpen(this, QRect(650, 108, 94, 28), QStringLiteral("user manual"));
    BSBTNOPENMANUAL->setObjectName("BSBTNOPENMANUAL");
    SetAccessibleSource(BSBTNOPENMANUAL, "user manual");
    LabelSupportAddress = makeLabel(this, QString::fromUtf8(kSupportAddress), QRect(420, 146, 226, 24));
    LabelSupportAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fitTextToWidth(LabelSupportAddress);
    BSBTNOPENWEBSITE = makeOpen(this, QRect(650, 144, 94, 28), QString::fromUtf8(kSupportAddress));
    BSBTNOPENWEBSITE->setObjectName("BSBTNOPENWEBSITE");
    SetAccessibleSource(BSBTNOPENWEBSITE, "OPEN", QStringLiteral(" ") + QString::fromUtf8(kSupportAddress));
    makeLabel(this, QStringLiteral("Contact Info"), QRect(420, 200, 300, 22), "pagetitle");
    makeLabel(this, QStringLiteral("E-mail:"), QRect(420, 228, 100, 20));
    makeLabel(this, QString::fromUtf8(kSupportMail), QRect(525, 228, 220, 20))
        ->setTextInteractionFlags(Qt::TextSelectableByMouse);
    makeLabel(this, QStringLiteral("Telephone:"), QRect(420, 252, 100, 20));
    makeLabel(this, QString::fromUtf8(kSupportPhone), QRect(525, 252, 220, 20))
        ->setTextInteractionFlags(Qt::TextSelectableByMouse);
    makeLabel(this, QStringLiteral("Help & Support:"), QRect(420, 300, 300, 22), "pagetitle");
    LabelCompanyAddress = makeLabel(this, QString::fromUtf8(kCompanyAddress), QRect(420, 330, 260, 24));
    Image10 = new QPushButton(this);
    Image10->setObjectName("Image10");
    Image10->setGeometry(690, 322, 40, 40);
    SetAccessibleSource(Image10, "Help & Support:", QStringLiteral(" ") + QString::fromUtf8(kCompanyAddress));
    Image10->setFocusPolicy(Qt::StrongFocus);
    Image10->setFlat(true);

    // Only this button passes true, which lets a help file value that looks like an address be
    // opened as an address.
    connect(BSBTNOPENMANUAL, &QPushButton::clicked, this, [this] { OpenManual(true); });
    // The open buttons read the labels' current texts, so each one opens whatever address its
    // label shows.
    connect(BSBTNOPENWEBSITE, &QPushButton::clicked, this, [this] { ui::OpenAddress(LabelSupportAddress->text()); });
    connect(Image10, &QPushButton::clicked, this, [this] { ui::OpenAddress(LabelCompanyAddress->text()); });
}

void TInfoPage::AssignImages() {
    // A hidden page only clears the flag; showEvent loads the pictures when the page first
    // appears.
    if (!isVisible()) {
        imagesLoaded_ = false;  // the start-up does not wait for pictures of a hidden page
        return;
    }
    imagesLoaded_ = true;
    const QString lang = QString::fromStdString(ui::currentLanguageId());
    // The pictures come from the design folder inside the current language's image folder:
    // info-back.png for the background and orn-tray.png for the logo button.
    const auto folder = languageImageFolder(imagesFolder(), lang.toStdString()) / "design";
    background_ = QPixmap(QString::fromStdString((folder / "info-back.png").string()));
    const QPixmap logo(QString::fromStdString((folder / "orn-tray.png").string()));
    Image10->setIcon(QIcon(logo));
    Image10->setIconSize(QSize(36, 36));
    // The page is repainted so the new background shows at once.
    update();
}

void TInfoPage::OpenManual(bool allowBareValue) {
    const HelpFileList& files = dm_.FOtherConfig.HelpFile;
    const std::string lang = ui::currentLanguageId();
    const auto value = helpFileValue(files, lang);
    // A missing or empty entry for the language means no manual is installed, and no path is
    // tried.
    if (!value || value->empty()) {
        ShowMessage(ui::Translate(QStringLiteral("Warning")), ui::Translate(QStringLiteral("No user manual is installed.")));
        return;
    }
    const std::filesystem::path folder = installationFile("config.ini").parent_path();
    // The value counts as an address only when the caller allows it and it looks like one.
    // Otherwise it is resolved as a file against the folder that holds config.ini.
    const auto target = resolveManual(files, lang, folder, allowBareValue && looksLikeAddress(*value));
    if (!target) {
        ShowMessage(ui::Translate(QStringLiteral("Warning")),
                    ui::Translate(QStringLiteral("The user manual was not found:")) + "\n" +
                        QString::fromStdString((folder / *value).lexically_normal().string()));
        return;
    }
    const QString where = QString::fromStdString(target->target);
    // The page is held through a QPointer, so a callback that runs after the page is gone shows
    // nothing.
    const auto noProgram = [page = QPointer<TInfoPage>(this), where] {
        if (page)
            page->ShowMessage(
                ui::Translate(QStringLiteral("Warning")),
                ui::Translate(QStringLiteral("No program to open the user manual is installed. The manual is at:")) +
                    "\n" + where);
    };
    // noProgram is handed to ui::OpenManual and is also run here when that call returns false.
    if (!ui::OpenManual(files, QString::fromStdString(lang), allowBareValue && looksLikeAddress(*value), folder,
                        noProgram))
        noProgram();
}

void TInfoPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The pictures are loaded on the first show after a hidden start. Once loaded, later shows
    // keep them.
    if (!imagesLoaded_) AssignImages();
}

void TInfoPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is stretched over the whole page; until it is loaded, nothing is drawn.
    if (!background_.isNull()) p.drawPixmap(rect(), background_);
}

}  // namespace orn
