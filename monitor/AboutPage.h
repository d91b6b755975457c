// The about page of the monitor's main window: product image, version texts, the update web site
// and an OK button that hides the window again.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

namespace orn {

class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent, std::function<void()> onOk);
    // Sets every text in the current language and the images of the language's skin folder.
    void retranslate(const std::string& languageId);

    QPushButton* okButton() const { return ok_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap background_;
    QLabel* image_;
    QLabel* title_;
    QLabel* hardware_;
    QLabel* software_;
    QLabel* updateSite_;
    QLabel* address_;
    QLabel* link_;
    QPushButton* ok_;
};

// The monitor's icon from the skin; a drawn one when the skin lacks it.
QIcon monitorIcon();

}  // namespace orn
