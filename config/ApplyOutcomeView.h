// What the window shows of an apply's read-back: a warning when the mouse holds other bytes than
// were sent, and a line under the progress bar when the apply was verified or could not be, with
// what the desktop took of the pointer settings and what it does not take.
#pragma once

#include <QWidget>

#include "common/apply/ApplySequence.h"

namespace orn {

// `window` is the configuration window; the line is its child "LabelApplyState", made on first use.
// Returns the line's text.
QString ShowApplyVerification(QWidget* window, const ApplyResult& result);

}  // namespace orn
