/*
 * Sends all of a window's messages through the shared Dialogs object with that window as parent,
 * so each box is modal to it. refuse and reportOnField beep before showing the box; tell and ask
 * do not.
 */
#include "gui/platform/Reporter.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormColors.h"

#include <QWidget>

Reporter::Reporter(Dialogs& dialogs, QWidget* window) : m_dialogs(dialogs), m_window(window) {}

void Reporter::refuse(const QString& text, const QString& title, Dialogs::Icon icon)
{
    m_dialogs.beep();
    tell(text, title, icon);
}

void Reporter::tell(const QString& text, const QString& title, Dialogs::Icon icon)
{
    m_dialogs.messageBox(m_window, text, Dialogs::Buttons::Ok, icon, title);
}

int Reporter::ask(const QString& text, const QString& title, Dialogs::Buttons buttons)
{
    return m_dialogs.messageBox(m_window, text, buttons, Dialogs::Icon::Warning, title);
}

void Reporter::reportOnField(QWidget* field, const QString& text, const QString& title,
                             const std::function<void()>& afterRead, const QColor& normal)
{
    // Without a field there is nothing to mark or focus, so this becomes a plain refusal.
    if (field == nullptr) {
        refuse(text, title);
        return;
    }
    m_dialogs.beep();
    Controls::setBackground(field, FormColors::Marking);
    tell(text, title);
    if (afterRead)
        afterRead();
    // Runs only after the modal box has returned, so the marking colour stays for as long as the
    // message is read. afterRead runs before the colour is restored and the focus is given back.
    Controls::setBackground(field, normal);
    field->setFocus(Qt::OtherFocusReason);
}
