/*
 * Settings page for automatic profile switching and on-screen notices, shown from the monitor
 * settings in the store. Each user change is applied to the shown copy at once and written to the
 * store on a background ApplyController as a read-modify-write. The stored result replaces the
 * shown copy once no further change is pending. A timer refills the running-application list only
 * while the page is visible. Rules are listed in the order of settings_.Rules, so list rows index
 * that vector.
 */
#include "config/AutoProfilePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "common/ui/ControlAccessible.h"
#include "common/ui/SkinStyle.h"
#include "common/ui/Translate.h"
#include "common/ui/TuiLanguage.h"
#include "common/ui/WarningDialog.h"
#include "config/AccessibleNames.h"
#include "config/ApplyController.h"
#include "common/desktop/FocusSourceChoice.h"
#include "common/desktop/GnomeExtension.h"
#include "common/desktop/qt/GnomeExtensionQuery.h"
#include "common/desktop/RunningApplications.h"

namespace orn {

namespace {

QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }
// Slot 0 becomes the translation of "Profile1".
QString profileName(int slot) { return tr8(("Profile" + std::to_string(slot + 1)).c_str()); }

QLabel* makeLabel(QWidget* parent, const char* text, const QRect& where, const char* style) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(where);
    ui::setStyleName(l, style);
    return l;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const char* text, const QRect& where) {
    auto* c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setGeometry(where);
    c->setFocusPolicy(Qt::StrongFocus);
    ui::setStyleName(c, "MyCheckBox");
    return c;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* text, const QRect& where) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(where);
    b->setFocusPolicy(Qt::StrongFocus);
    ui::setStyleName(b, "MyStateBtn");
    return b;
}

}  // namespace

TAutoProfilePage::TAutoProfilePage(TDM& dm, std::function<void()> settingsChanged, QWidget* parent)
    : QWidget(parent), dm_(dm), settingsChanged_(std::move(settingsChanged)), storer_(new ApplyController(this)) {
    setObjectName("AutoProfilePage");
    // The error dialog is parented to the top-level window, not to the page.
    ShowError = [this](const QString& text) { ui::ShowWarningDialog(tr8("Error"), text, {}, window()); };

    makeLabel(this, "Automatic profiles", QRect(40, 24, 420, 22), "pagetitle");
    CheckAutoProfile =
        makeCheck(this, "CheckAutoProfile", "Use a profile while an application is focused", QRect(40, 54, 440, 24));

    ListRules = new QTreeWidget(this);
    ListRules->setObjectName("ListRules");
    ListRules->setGeometry(40, 86, 440, 222);
    ListRules->setColumnCount(2);
    ListRules->setHeaderLabels({QStringLiteral("Application"), QStringLiteral("Profile")});
    ListRules->setRootIsDecorated(false);
    ListRules->setAllColumnsShowFocus(true);
    ListRules->header()->setStretchLastSection(false);
    ListRules->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListRules->header()->resizeSection(1, 120);
    ListRules->setFocusPolicy(Qt::StrongFocus);
    ui::setStyleName(ListRules, "myrulelist");
    SetAccessibleSource(ListRules, "Automatic profiles");

    BoxApplication = new ui::NamedComboBox(this);
    BoxApplication->setObjectName("BoxApplication");
    BoxApplication->setGeometry(40, 318, 210, 28);
    BoxApplication->setEditable(true);
    BoxApplication->setInsertPolicy(QComboBox::NoInsert);
    BoxApplication->setFocusPolicy(Qt::StrongFocus);
    ui::setStyleName(BoxApplication, "languagebox");
    SetAccessibleSource(BoxApplication, "Running applications");

    BoxProfile = new ui::NamedComboBox(this);
    BoxProfile->setObjectName("BoxProfile");
    BoxProfile->setGeometry(258, 318, 110, 28);
    BoxProfile->setFocusPolicy(Qt::StrongFocus);
    ui::setStyleName(BoxProfile, "languagebox");
    // The combo index is the profile slot that addRule stores; retranslate replaces these item
    // texts with translated names.
    for (int k = 0; k < 5; ++k) BoxProfile->addItem(QStringLiteral("Profile%1").arg(k + 1));
    SetAccessibleSource(BoxProfile, "Profile");

    BtnAddRule = makeButton(this, "BtnAddRule", "Add rule", QRect(376, 318, 104, 28));
    BtnRemoveRule = makeButton(this, "BtnRemoveRule", "Remove rule", QRect(376, 354, 104, 28));

    LabelStatus = makeLabel(this, "", QRect(40, 394, 700, 44), "mylabel");
    LabelStatus->setObjectName("LabelStatus");
    LabelStatus->setWordWrap(true);
    LabelStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    makeLabel(this, "On-screen notices", QRect(530, 24, 240, 22), "pagetitle");
    CheckNotices = makeCheck(this, "CheckNotices", "Show on-screen notices", QRect(530, 54, 240, 24));

    Reload();
    // Connected after the first load: filling the controls is no change of the user's.
    connect(CheckAutoProfile, &QCheckBox::toggled, this,
            [this](bool on) { store([on](TMonitorSettings& s) { s.AutoProfile = on; }); });
    connect(CheckNotices, &QCheckBox::toggled, this,
            [this](bool on) { store([on](TMonitorSettings& s) { s.ShowNotices = on; }); });
    connect(BtnAddRule, &QPushButton::clicked, this, &TAutoProfilePage::addRule);
    connect(BtnRemoveRule, &QPushButton::clicked, this, &TAutoProfilePage::removeRule);
    connect(ListRules, &QTreeWidget::itemSelectionChanged, this, &TAutoProfilePage::ruleSelected);
    connect(BoxApplication, &QComboBox::editTextChanged, this, &TAutoProfilePage::updateButtons);
    // Applications start and end while the page is shown.
    applicationsTimer_ = new QTimer(this);
    applicationsTimer_->setInterval(kApplicationsRefreshMs);
    connect(applicationsTimer_, &QTimer::timeout, this, &TAutoProfilePage::fillApplications);
}

void TAutoProfilePage::Reload() {
    try {
        // A failed load is reported and leaves the previous settings_, which are shown again.
        settings_ = LoadMonitorSettings(dm_.Store(), dm_.FOptionsFromConfigFile.ProfileRegFolder);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    showSettings();
}

void TAutoProfilePage::showSettings() {
    {
        // The blockers keep the toggled handlers from storing values that were only just loaded;
        // they end before fillRules.
        const QSignalBlocker a(CheckAutoProfile), n(CheckNotices);
        CheckAutoProfile->setChecked(settings_.AutoProfile);
        CheckNotices->setChecked(settings_.ShowNotices);
    }
    fillRules();
    retranslate();
}

// Asked of the desktop only while the page is shown: the window starts without walking it.
void TAutoProfilePage::fillApplications() {
    if (BoxApplication->view()->isVisible()) return;  // the user is choosing from the list
    QStringList apps;
    for (const std::string& app : RunningApplications()) apps << QString::fromStdString(app);
    QStringList shown;
    for (int i = 0; i < BoxApplication->count(); ++i) shown << BoxApplication->itemText(i);
    // When the list is unchanged there is no refill, so the typed text and cursor are left alone.
    if (apps == shown) return;
    // Clearing and refilling would emit editTextChanged; the typed text is restored afterwards.
    const QSignalBlocker quiet(BoxApplication);
    const QString typed = BoxApplication->currentText();
    BoxApplication->clear();
    BoxApplication->addItems(apps);
    BoxApplication->setEditText(typed);
}

void TAutoProfilePage::showEvent(QShowEvent* e) {
    // The language can change while the page is shown: its own texts follow.
    if (!languageHooked_) {
        // The connection is made once; until a language control is found, each show tries again.
        if (auto* language = window()->findChild<ui::TuiLanguage*>()) {
            connect(language, &ui::TuiLanguage::languageChanged, this, &TAutoProfilePage::retranslate);
            languageHooked_ = true;
        }
    }
    // Every show reloads, so changes that other programs stored while the page was hidden appear.
    Reload();
    fillApplications();
    showGnomeExtensionState();
    applicationsTimer_->start();
    QWidget::showEvent(e);
}

void TAutoProfilePage::hideEvent(QHideEvent* e) {
    applicationsTimer_->stop();
    QWidget::hideEvent(e);
}

// The chosen rule stays chosen when the list is filled again.
void TAutoProfilePage::fillRules() {
    const QSignalBlocker quiet(ListRules);
    // The selection is kept by application name rather than by row, because rows shift when rules
    // are added or removed.
    const QString chosen = ListRules->currentItem() ? ListRules->currentItem()->text(0) : QString();
    ListRules->clear();
    for (const AutoProfileRule& r : settings_.Rules) {
        auto* item = new QTreeWidgetItem(ListRules, {QString::fromStdString(r.Application), profileName(r.Profile)});
        if (!chosen.isEmpty() && SameApplication(r.Application, chosen.toStdString())) ListRules->setCurrentItem(item);
    }
    updateButtons();
}

void TAutoProfilePage::retranslate() {
    for (int i = 0; i < ListRules->topLevelItemCount(); ++i)
        ListRules->topLevelItem(i)->setText(1, profileName(settings_.Rules[static_cast<std::size_t>(i)].Profile));
    for (int k = 0; k < BoxProfile->count(); ++k) BoxProfile->setItemText(k, profileName(k));
    LabelStatus->setText(tr8(ActiveFocusSourceStatus()));
    showGnomeExtensionState();
    BoxApplication->lineEdit()->setPlaceholderText(tr8("Running applications"));
}

// On GNOME on Wayland only the shell knows whether its extension is enabled; it is asked, not waited for.
void TAutoProfilePage::showGnomeExtensionState() {
    // Only on GNOME on Wayland with the extension installed; elsewhere the label keeps the
    // ActiveFocusSourceStatus text.
    if (ChooseFocusSource(FocusSourceEnvironment::FromProcess()) != FocusSourceKind::GnomeWayland ||
        !GnomeExtensionInstalled())
        return;
    QueryGnomeExtensionEnabled(this, [this](std::optional<bool> enabled) {
        // An empty answer leaves the label as it is. The answer can arrive after retranslate has
        // set the label and then overrides it.
        if (enabled) LabelStatus->setText(tr8(GnomeExtensionStatus(*enabled)));
    });
}

// Only the user's change is written, over what is stored now: rules and switches that another
// program stored meanwhile stay, and the page shows them. Stored off the window's thread: a store
// another program holds locked waits there.
void TAutoProfilePage::store(std::function<void(TMonitorSettings&)> change) {
    // Shown at once; what is stored (other programs' changes included) follows when it is written.
    change(settings_);
    // The change is applied to settings_ synchronously, so the rows are refilled before the caller
    // continues.
    showSettings();
    const std::filesystem::path file = dm_.Store().file();
    const std::string key = dm_.FOptionsFromConfigFile.ProfileRegFolder;
    // Shared so that the worker's results and the done callback use the same objects; the
    // controller's queue hands them from one thread to the other.
    auto error = std::make_shared<std::string>();
    auto stored = std::make_shared<TMonitorSettings>();
    // Every change is its own job: a later one must not replace one that has not run yet.
    storer_->queue(
        "settings" + std::to_string(++changes_),
        [file, key, change = std::move(change), error, stored] {
            try {
                // The worker opens its own store on the file path instead of using dm_'s.
                RegistryStore store(file);
                *stored = UpdateMonitorSettings(store, key, change);
            } catch (const std::exception& e) {
                *error = e.what();
            }
        },
        [this, error, stored] {
            if (!error->empty()) {
                ShowError(QString::fromStdString(*error));
                // The controls show what is stored, unless a newer change is on its way.
                if (storer_->idle()) Reload();
                return;
            }
            // The last change to finish shows the stored result, which also holds other programs'
            // changes.
            if (storer_->idle()) {
                settings_ = *stored;
                showSettings();
            }
            // Called after each successful write, even when the display was left to a newer
            // change.
            if (settingsChanged_) settingsChanged_();
        });
}

bool TAutoProfilePage::storing() const { return !storer_->idle(); }

void TAutoProfilePage::addRule() {
    const std::string app = BoxApplication->currentText().trimmed().toStdString();
    const int profile = BoxProfile->currentIndex();
    // A true result from CheckApplicationName rejects the name; updateButtons uses the same test
    // to disable Add.
    if (CheckApplicationName(app)) return;
    store([app, profile](TMonitorSettings& s) { SetAutoProfileRule(s.Rules, app, profile); });
    // store has already changed settings_ and refilled the list, so the new or changed rule's row
    // can be selected now. The selection signal then fills the boxes through ruleSelected.
    for (std::size_t i = 0; i < settings_.Rules.size(); ++i)
        if (SameApplication(settings_.Rules[i].Application, app))
            ListRules->setCurrentItem(ListRules->topLevelItem(static_cast<int>(i)));
}

void TAutoProfilePage::removeRule() {
    QTreeWidgetItem* item = ListRules->currentItem();
    if (!item) return;
    // The rule is named by the text in column 0, and RemoveAutoProfileRule matches it in the
    // stored rules.
    const std::string app = item->text(0).toStdString();
    store([app](TMonitorSettings& s) { RemoveAutoProfileRule(s.Rules, app); });
}

// A chosen rule fills the boxes, so that Add changes its profile.
void TAutoProfilePage::ruleSelected() {
    const int row = ListRules->indexOfTopLevelItem(ListRules->currentItem());
    // The bounds check skips a current item with no matching rule, such as no selection (row -1).
    if (row >= 0 && row < static_cast<int>(settings_.Rules.size())) {
        const AutoProfileRule& r = settings_.Rules[static_cast<std::size_t>(row)];
        BoxApplication->setEditText(QString::fromStdString(r.Application));
        BoxProfile->setCurrentIndex(r.Profile);
    }
    updateButtons();
}

void TAutoProfilePage::updateButtons() {
    BtnAddRule->setEnabled(!CheckApplicationName(BoxApplication->currentText().trimmed().toStdString()));
    BtnRemoveRule->setEnabled(ListRules->currentItem() != nullptr);
}

}  // namespace orn
