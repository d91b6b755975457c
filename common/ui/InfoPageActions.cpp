#include "common/ui/InfoPageActions.h"

#include <QDesktopServices>

#include "common/storage/Paths.h"

namespace orn::ui {

namespace {

std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> f;
    return f;
}

bool open(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

}  // namespace

void setUrlOpener(std::function<bool(const QUrl&)> f) { opener() = std::move(f); }

bool OpenManual(const HelpFileList& helpFiles, const QString& languageId, bool allowBareValue,
                const std::filesystem::path& programFolder) {
    const std::filesystem::path folder =
        programFolder.empty() ? installationFile("config.ini").parent_path() : programFolder;
    const auto target = resolveManual(helpFiles, languageId.toStdString(), folder, allowBareValue);
    if (!target) return false;
    const QString text = QString::fromStdString(target->target);
    if (target->kind == ManualTarget::Kind::File) return open(QUrl::fromLocalFile(text));
    return OpenAddress(text);
}

bool OpenAddress(const QString& address) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) return false;
    return open(QUrl::fromUserInput(trimmed));
}

}  // namespace orn::ui
