#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// Types into a box as a user does: ASCII key by key, other text as an input method commits it.
// The box is emptied first.
namespace Typing {
void type(QLineEdit* box, const QString& text);
void type(QComboBox* list, const QString& text);

// One notch of the mouse wheel (towards the user) over a combo box's arrow, delivered as the
// window system delivers it: Qt hands it on to the parents and gives the focus by it.
void turnWheel(QWidget* control);
} // namespace Typing
