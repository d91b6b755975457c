// The INFO page: background, version text, product and version panels, and the help actions
// (user manual, support site, company site).
#pragma once

#include <QPushButton>
#include <QWidget>

#include <functional>

#include "common/storage/DMUnit.h"

class QLabel;

namespace orn {

class TInfoPage : public QWidget {
    Q_OBJECT
public:
    TInfoPage(TDM& dm, QWidget* parent);

    QLabel* TextVersion;
    QPushButton* BSBTNOPENMANUAL;
    QPushButton* BSBTNOPENWEBSITE;
    QPushButton* Image10;  // the company site
    QLabel* LabelSupportAddress;
    QLabel* LabelCompanyAddress;

    // Open manual; allowBareValue false is the help button's variant. A value that names a file
    // that is not there opens nothing and tells the user so.
    void OpenManual(bool allowBareValue = true);
    // The page's pictures in the current language; loaded when the page is first shown.
    void AssignImages();

    // Where messages go; default: the skinned warning dialog.
    std::function<void(const QString& title, const QString& text)> ShowMessage;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    bool imagesLoaded_ = false;
    TDM& dm_;
    QPixmap background_;
};

}  // namespace orn
