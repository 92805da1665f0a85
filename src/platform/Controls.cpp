/*
 * Small helpers that put stored ledger values into Qt controls and read them back, converting line
 * breaks between stored CR LF and Qt's LF.
 */
#include "platform/Controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace Controls {

void setOption(QRadioButton* option, bool selected)
{
    // No change is needed, and this also skips the exclusivity toggling below.
    if (option->isChecked() == selected)
        return;
    if (selected) {
        option->setChecked(true);
        return;
    }
    // An exclusive option refuses to be cleared while exclusivity holds.
    const bool exclusive = option->autoExclusive();
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(exclusive);
}

void setComboText(QComboBox* combo, const QString& text)
{
    if (combo->lineEdit()) {
        combo->lineEdit()->setText(text);
        // Stored texts end in pad spaces; show their beginning, not the spaces.
        combo->lineEdit()->setCursorPosition(0);
        return;
    }
    // A non-editable combo box has no line edit; setCurrentText then selects a matching item, if
    // any.
    combo->setCurrentText(text);
}

QString multiLineText(const QPlainTextEdit* box)
{
    QString text = box->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void setLineText(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

void setMultiLineText(QPlainTextEdit* box, const QString& text)
{
    QString shown = text;
    // Only CR LF pairs become LF: "a\r\nb" shows as two lines, and a lone CR stays.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box->setPlainText(shown);
}

} // namespace Controls
