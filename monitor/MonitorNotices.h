// The monitor's desktop notices: the profile the mouse switched to with its levels, and the
// microphone's state. Shown only while the user wants notices.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "common/records/Records.h"

namespace orn {

class TDesktopNotices;

class MonitorNotices : public QObject {
public:
    explicit MonitorNotices(QObject* parent);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Texts are translated at the time of showing; the action's caption when the language changes.
    void retranslate();
    // `stored`: the profile as this monitor loaded it; the mouse itself is never asked.
    void showProfile(int profile, const TMouseProfileInfo& stored);
    void showMicrophone(bool muted);

    // The user chose "Open settings" on a notice.
    std::function<void()> OnOpenSettings;

private:
    TDesktopNotices* notices_ = nullptr;
    bool enabled_ = false;
};

}  // namespace orn
