// The window follows what other programs store while it runs: profiles it has not edited are
// reloaded, a profile it has edited keeps its edits until the user chooses, and the current
// profile becomes the stored one.
#include "config/OrnCfgMain.h"

#include <QMessageBox>

#include "common/storage/DMUnit.h"
#include "common/ui/Translate.h"
#include "config/AutoProfilePage.h"

namespace orn {

namespace {

QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }

constexpr const char* kNewerStoredText =
    "Another program stored a newer copy of a profile you are editing here. Take the stored copy? "
    "(No keeps your edits; Apply then stores them over it.)";

}  // namespace

void TOrnCfgMain::refreshCurrentProfile() {
    state_->LoadFromCurrentProfile();
    loadPaths();
    if (RebuildMacroMenu) RebuildMacroMenu();
    RefreshAllPages();
    RefreshProfileButtons();
}

void TOrnCfgMain::FollowStore() {
    guarded([&] {
        bool current = storeFollower_->followCurrent();
        const StoreFollower::Plan plan = storeFollower_->plan();
        for (int s = 0; s < kProfileSlots; ++s) {
            const auto i = static_cast<std::size_t>(s);
            if (plan.actions[i] == FollowAction::Reload) {
                storeFollower_->take(s, plan.stored[i]);
                current = current || s == dm_.FProfileIndex;
            } else if (plan.actions[i] == FollowAction::Ask) {
                // Window-modal, answered later: the window's loop keeps running meanwhile.
                auto* box = new QMessageBox(QMessageBox::Question, tr8("Warning"),
                                            tr8(kNewerStoredText) + QStringLiteral(" (Profile%1)").arg(s + 1),
                                            QMessageBox::Yes | QMessageBox::No, this);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->setWindowModality(Qt::WindowModal);
                const std::vector<std::uint8_t> stored = plan.stored[i];
                connect(box, &QMessageBox::finished, this, [this, s, stored](int answer) {
                    guarded([&] {
                        if (answer != QMessageBox::Yes) {
                            storeFollower_->keep(s, stored);
                            return;
                        }
                        storeFollower_->take(s, stored);
                        if (s == dm_.FProfileIndex) refreshCurrentProfile();
                    });
                });
                box->open();
            }
        }
        if (current) refreshCurrentProfile();
    });
    // The monitor's settings (the AUTO page's rules and switches) may be what was stored.
    AutoPage->Reload();
}

}  // namespace orn
