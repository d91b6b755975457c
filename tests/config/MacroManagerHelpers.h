// Test helpers around the macro manager and the skinned dialogs it leads to.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "common/ui/WarningDialog.h"
#include "macros/ui/FrmMacro.h"

namespace orn::test {

// Answers every skinned dialog with OK while it lives, keeping each one's texts joined by "|".
class AnswerEach {
public:
    AnswerEach() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<ui::TFrmDialog*>(QApplication::activeModalWidget());
            if (!d || d == last_) return;
            last_ = d;
            QStringList texts;
            for (QLabel* l : d->findChildren<QLabel*>())
                if (!l->text().isEmpty()) texts << l->text();
            shown << texts.join(QLatin1Char('|'));
            d->BTNOK->click();
        });
        timer_.start();
    }
    QStringList shown;

private:
    QTimer timer_;
    QPointer<QWidget> last_;
};

// Runs `act` on the macro manager once it is shown modally.
inline void whenManagerShown(std::function<void(ui::TFrmMacro*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* f = qobject_cast<ui::TFrmMacro*>(QApplication::activeModalWidget());
        if (!f) return;
        timer->stop();
        timer->deleteLater();
        act(f);
    });
    timer->start();
}

}  // namespace orn::test
