#include "config/ApplyOutcomeView.h"

#include <QLabel>

#include "common/ui/Translate.h"
#include "common/ui/WarningDialog.h"

namespace orn {

namespace {

QString tr8(const char* text) { return ui::Translate(QString::fromUtf8(text)); }

QLabel* stateLine(QWidget* window) {
    if (auto* l = window->findChild<QLabel*>("LabelApplyState", Qt::FindDirectChildrenOnly)) return l;
    auto* l = new QLabel(window);
    l->setObjectName("LabelApplyState");
    // Under the pages, room for two lines down to the buttons, across the thin progress bar.
    l->setGeometry(60, 535, 680, 32);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

}  // namespace

QString ShowApplyVerification(QWidget* window, const ApplyResult& r) {
    QLabel* line = stateLine(window);
    switch (r.verification) {
        case ApplyVerification::Verified:
            line->setText(tr8("Applied and verified."));
            line->setToolTip({});
            break;
        case ApplyVerification::NotVerified:
            // Not a failure: the mouse took every report, it only could not be asked what it holds.
            line->setText(tr8("Applied, not verified: the mouse did not answer a read."));
            line->setToolTip(QString::fromStdString(r.unverifiedReason));
            break;
        case ApplyVerification::Differs:
            line->setText(tr8("The mouse holds different settings than were applied."));
            line->setToolTip(QString::fromStdString(r.mismatches.front()));
            // The profile stays marked changed, so the next apply sends it again.
            if (r.outcome == ApplyOutcome::Mismatch)
                ui::ShowWarningDialog2(tr8("Warning"), tr8("The mouse holds different settings than were applied."),
                                       tr8("Blocks that differ:") + QStringLiteral(" %1").arg(r.mismatches.size()),
                                       window);
            break;
        case ApplyVerification::NotRun: line->clear(); break;
    }
    // What the desktop took is told even when the mouse was not written.
    if (const std::string desktop = DescribePointerOutcome(r.pointer); !desktop.empty()) {
        QString d = QString::fromStdString(desktop) + QLatin1Char('.');
        d[0] = d[0].toUpper();  // it starts a sentence: "The X server took ..."
        line->setText(line->text().isEmpty() ? d : line->text() + QLatin1Char(' ') + d);
    }
    line->setVisible(!line->text().isEmpty());
    return line->text();
}

}  // namespace orn
