#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// What the window code needs of Qt's controls beyond their own API, in the terms the ledger
// uses: option buttons that code can clear, combo boxes whose text is set freely, and
// multi-line boxes whose line breaks are CR LF as they are stored.
namespace Controls {

// Selects or clears an option. Clearing works even where the user could not clear it (both
// options of a group can be cleared by the code). Runs no click behaviour.
void setOption(QRadioButton* option, bool selected);

// Sets the text of an editable combo box without picking or adding a list item.
void setComboText(QComboBox* combo, const QString& text);

// Sets a one-line box's text so that its beginning shows, however many pad spaces follow.
void setLineText(QLineEdit* box, const QString& text);

// The text of a multi-line box with CR LF line breaks, and the reverse.
QString multiLineText(const QPlainTextEdit* box);
void setMultiLineText(QPlainTextEdit* box, const QString& text);

} // namespace Controls
