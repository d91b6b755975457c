/*
 * Opens the manual or a web address through a replaceable opener. By default it runs xdg-open as
 * its own process, so that a failing exit status can call `failed` asynchronously. Without
 * xdg-open or a callback, it falls back to QDesktopServices.
 */
#include "common/ui/InfoPageActions.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include "common/storage/Paths.h"

namespace orn::ui {

namespace {

std::function<bool(const QUrl&)>& opener() {
    // A function-local static, shared by every open call, so a replaced opener stays in effect
    // until it is reset.
    static std::function<bool(const QUrl&)> f;
    return f;
}

// Qt's opener reports success as soon as xdg-open starts, also when xdg-open then finds no
// program for the file; run here, its exit status tells, and `failed` hears of it later.
bool open(const QUrl& url, const std::function<void()>& failed) {
    if (!url.isValid() || url.isEmpty()) return false;
    // A replaced opener decides the result alone, and `failed` is never called.
    if (opener()) return opener()(url);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty() || !failed) return QDesktopServices::openUrl(url);
    // The process deletes itself from its handlers, so nothing else owns it.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) failed();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
        // Only FailedToStart is handled here, because a start failure emits no finished signal
        // while a crash does.
        if (e != QProcess::FailedToStart) return;
        failed();
        process->deleteLater();
    });
    process->start(xdgOpen, {url.toString(QUrl::FullyEncoded)});
    // true means only that xdg-open was started, not that a program was found.
    return true;
}

}  // namespace

void setUrlOpener(std::function<bool(const QUrl&)> f) { opener() = std::move(f); }

bool OpenManual(const HelpFileList& helpFiles, const QString& languageId, bool allowBareValue,
                const std::filesystem::path& programFolder, const std::function<void()>& failed) {
    const std::filesystem::path folder =
        programFolder.empty() ? installationFile("config.ini").parent_path() : programFolder;
    const auto target = resolveManual(helpFiles, languageId.toStdString(), folder, allowBareValue);
    if (!target) return false;
    const QString text = QString::fromStdString(target->target);
    if (target->kind == ManualTarget::Kind::File) return open(QUrl::fromLocalFile(text), failed);
    return OpenAddress(text, failed);
}

bool OpenAddress(const QString& address, const std::function<void()>& failed) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) return false;
    return open(QUrl::fromUserInput(trimmed), failed);
}

}  // namespace orn::ui
