#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

// What the window code needs of Qt's controls beyond their own API, in the terms the ledger
// uses: option buttons that code can clear, combo boxes whose text is set freely, multi-line
// boxes whose line breaks are CR LF as they are stored, and background colours that read back
// as they were set.
namespace Controls {

// Selects or clears an option. Clearing works even where the user could not clear it (both
// options of a group can be cleared by the code). Runs no click behaviour.
void setOption(QRadioButton* option, bool selected);

// Sets the text of an editable combo box without picking or adding a list item.
void setComboText(QComboBox* combo, const QString& text);

// Replaces the items of an editable combo box, then sets its text as setComboText does.
void fillCombo(QComboBox* combo, const QStringList& items, const QString& text);

// "1" to last, the items of the month and day lists.
QStringList numberItems(int last);

// The wheel changes a list or a spin box only while it has the focus: a wheel turned to scroll
// past it would otherwise change a value the user never chose. Clicking or Tab gives it the
// focus, the wheel does not.
void ignoreWheelUnlessFocused(QWidget* control);

// Sets a one-line box's text so that its beginning shows, however long the text is.
void setLineText(QLineEdit* box, const QString& text);

// The text of a multi-line box with CR LF line breaks, and the reverse.
QString multiLineText(const QPlainTextEdit* box);
void setMultiLineText(QPlainTextEdit* box, const QString& text);

// The background of one control. Works for line edits, plain text edits, editable combo
// boxes (their edit field too), labels, check boxes, option buttons, frames and command
// buttons; the control needs its object name, which scopes the style sheet to it alone.
void setBackground(QWidget* control, const QColor& color);
void setBackground(std::initializer_list<QWidget*> controls, const QColor& color);
// The colour last given by setBackground, else what the control's palette paints.
QColor background(const QWidget* control);

// A window paints its own background by palette: a style sheet on the window would reach
// into every control on it.
void setWindowBackground(QWidget* window, const QColor& color);

} // namespace Controls
