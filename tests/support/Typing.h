#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

// Types into a box as a user does: ASCII key by key, other text as an input method commits it.
// The box is emptied first.
namespace Typing {
void type(QLineEdit* box, const QString& text);
void type(QComboBox* list, const QString& text);
} // namespace Typing
