/*
 * Routes the hook library's error reports into a modal critical message box, with caption and text
 * passed through Translate.
 */
#include "common/ui/HookErrorBox.h"

#include <QMessageBox>

#include "common/input/HookLibrary.h"
#include "common/ui/Translate.h"

namespace orn::ui {

void ShowHookLibraryErrorsInMessageBox() {
    HookLibrary::SetErrorReporter([](const std::string& text, const std::string& caption) {
        QMessageBox box(QMessageBox::Critical, Translate(QString::fromStdString(caption)),
                        Translate(QString::fromStdString(text)), QMessageBox::Ok);
        box.setObjectName("HookLibraryError");
        // exec blocks the reporting caller until the user closes the box.
        box.exec();
    });
}

}  // namespace orn::ui
