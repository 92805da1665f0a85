#pragma once

#include "gui/platform/Dialogs.h"
#include "gui/platform/FormColors.h"

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

// How a window speaks to the user: every message box of a window goes through one of these. A
// refusal beeps first; a message about one
// field marks that field while the box is on screen and gives it the focus afterwards.
class Reporter final {
public:
    Reporter(Dialogs& dialogs, QWidget* window);

    // Beep, then the message with OK and the warning icon (or the icon given).
    void refuse(const QString& text, const QString& title,
                Dialogs::Icon icon = Dialogs::Icon::Warning);
    // The message with OK and the warning icon (or the icon given), without a beep.
    void tell(const QString& text, const QString& title,
              Dialogs::Icon icon = Dialogs::Icon::Warning);
    // A question; returns the answer (only Yes consents).
    int ask(const QString& text, const QString& title,
            Dialogs::Buttons buttons = Dialogs::Buttons::YesNo);

    // Beep, the field in the marking colour, the message, then afterRead (e.g. clearing the
    // field), the field back in its normal colour (the entry colour unless given), and the focus
    // into it.
    void reportOnField(QWidget* field, const QString& text, const QString& title,
                       const std::function<void()>& afterRead = {},
                       const QColor& normal = FormColors::Entry);

private:
    Dialogs& m_dialogs;
    QWidget* m_window;
};
