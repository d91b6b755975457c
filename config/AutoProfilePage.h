// The AUTO page: automatic profiles per application (the rules, picked from the running
// applications or typed, and the switch for them), the on-screen notices switch, and the status
// line of the focus source. Settings are stored when changed and the monitor is told at once;
// they are the monitor's, not a profile's, so the profile bar's apply and cancel do not touch them.
#pragma once

#include <QWidget>

#include <functional>

#include "common/storage/DMUnit.h"
#include "common/storage/MonitorSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace orn {

class ApplyController;

class TAutoProfilePage : public QWidget {
    Q_OBJECT
public:
    // settingsChanged: tells the monitor (0x1B7B); called after every stored change.
    TAutoProfilePage(TDM& dm, std::function<void()> settingsChanged, QWidget* parent);

    QCheckBox* CheckAutoProfile;
    QCheckBox* CheckNotices;
    QTreeWidget* ListRules;
    QComboBox* BoxApplication;  // running applications; any name can be typed
    QComboBox* BoxProfile;
    QPushButton* BtnAddRule;
    QPushButton* BtnRemoveRule;
    QLabel* LabelStatus;

    // Reads the stored settings again (the command line may have changed them); done whenever
    // the page is shown and whenever another program tells that it stored.
    void Reload();
    // While the page is shown, the running applications are asked for this often.
    static constexpr int kApplicationsRefreshMs = 3000;
    const TMonitorSettings& settings() const { return settings_; }
    // A change is being stored (tests wait for the end).
    bool storing() const;

    // Where errors go; default: the skinned warning dialog.
    std::function<void(const QString& text)> ShowError;

protected:
    void showEvent(QShowEvent* e) override;
    void showGnomeExtensionState();
    void hideEvent(QHideEvent* e) override;

private:
    void fillRules();
    void fillApplications();
    void retranslate();
    void showSettings();
    // Applies `change` to the stored settings, shows the result and tells the monitor.
    void store(std::function<void(TMonitorSettings&)> change);
    void addRule();
    void removeRule();
    void ruleSelected();
    void updateButtons();

    TDM& dm_;
    std::function<void()> settingsChanged_;
    TMonitorSettings settings_;
    bool languageHooked_ = false;
    // Stores off the window's thread: a store another program holds locked waits there.
    ApplyController* storer_;
    QTimer* applicationsTimer_ = nullptr;
    unsigned changes_ = 0;
};

}  // namespace orn
