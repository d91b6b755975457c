// Accessible names of controls that show no text of their own (pictures, sliders, colours): the
// source text is kept on the control and translated again whenever the language changes.
#pragma once

#include <QString>

class QWidget;

namespace orn {

// Names the control prefix + Translate(source) + suffix, now and after every
// RetranslateAccessibleNames.
void SetAccessibleSource(QWidget* w, const char* source, const QString& suffix = {}, const QString& prefix = {});
// Names a control of a group Translate(group) + " " + Translate(source), both kept the same way.
void SetAccessibleGroupSource(QWidget* w, const char* group, const char* source);
// Every control below root: a kept source is translated again; a button or check box with a
// caption is named by its caption.
void RetranslateAccessibleNames(QWidget* root);

}  // namespace orn
