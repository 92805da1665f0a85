/*
 * Implements the dialog interface for tests. Each call builds a DialogInteraction and takes its
 * answer from the queue for its kind: message boxes, input boxes and file dialogs each have one.
 * When the queue is empty or the answer does not fit, it uses a refusing reply, logs a failure and
 * marks the interaction unexpected. record stores every interaction and calls the optional hook;
 * beeps record only their kind. The query methods only filter or count the stored list.
 */
#include "support/ScriptedDialogs.h"

#include "gui/platform/DialogAnswer.h"

#include <QDebug>

namespace {

// Whether a queued answer is one of the buttons the box shows; for example, Cancel queued for a
// YesNo box gives false.
bool offers(Dialogs::Buttons buttons, int answer)
{
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return answer == DialogAnswer::Ok;
    case Dialogs::Buttons::YesNo:
    case Dialogs::Buttons::YesNoDefaultNo:
        return answer == DialogAnswer::Yes || answer == DialogAnswer::No;
    case Dialogs::Buttons::YesNoCancel:
        return answer == DialogAnswer::Yes || answer == DialogAnswer::No ||
               answer == DialogAnswer::Cancel;
    }
    // Reached only for a Buttons value outside the listed cases, and no answer matches one.
    return false;
}

// The reply of a box nobody answered: never one that lets an operation go on.
int refusal(Dialogs::Buttons buttons)
{
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        return DialogAnswer::Ok;
    case Dialogs::Buttons::YesNo:
    case Dialogs::Buttons::YesNoDefaultNo:
        return DialogAnswer::No;
    case Dialogs::Buttons::YesNoCancel:
        // YesNoCancel falls through to the shared Cancel return, which also covers values outside
        // the listed cases.
        break;
    }
    return DialogAnswer::Cancel;
}

} // namespace

int ScriptedDialogs::messageBox(QWidget* /*parent*/, const QString& text, Buttons buttons,
                                Icon icon, const QString& title)
{
    DialogInteraction interaction;
    interaction.kind = DialogInteraction::Kind::MessageBox;
    interaction.title = title;
    interaction.text = text;
    interaction.buttons = buttons;
    interaction.icon = icon;

    // Auto-acknowledge applies only to OK-only boxes and takes nothing from the queue, so a queued
    // answer stays for the next question.
    if (buttons == Buttons::Ok && m_autoAcknowledge) {
        interaction.answer = DialogAnswer::Ok;
    } else if (m_answers.isEmpty()) {
        interaction.answer = refusal(buttons);
        interaction.unexpected = true;
        fail(QStringLiteral("unexpected message box \"%1\": %2").arg(title, text));
    } else {
        // The answer is dequeued even when it does not fit, so a wrong entry is used up and the
        // next box takes the one after it.
        const int queued = m_answers.dequeue();
        if (offers(buttons, queued)) {
            interaction.answer = queued;
        } else {
            interaction.answer = refusal(buttons);
            interaction.unexpected = true;
            fail(QStringLiteral("queued answer %1 is not a button of message box \"%2\": %3")
                     .arg(queued)
                     .arg(title, text));
        }
    }
    record(interaction);
    return interaction.answer;
}

QString ScriptedDialogs::inputBox(QWidget* /*parent*/, const QString& prompt, const QString& title)
{
    DialogInteraction interaction;
    interaction.kind = DialogInteraction::Kind::InputBox;
    interaction.title = title;
    interaction.text = prompt;
    // With an empty queue, inputText stays default-constructed and the caller gets an empty
    // string.
    if (m_inputs.isEmpty()) {
        interaction.unexpected = true;
        fail(QStringLiteral("unexpected input box \"%1\": %2").arg(title, prompt));
    } else {
        interaction.inputText = m_inputs.dequeue();
    }
    record(interaction);
    return interaction.inputText;
}

void ScriptedDialogs::beep()
{
    DialogInteraction interaction;
    interaction.kind = DialogInteraction::Kind::Beep;
    record(interaction);
}

FileDialogResult ScriptedDialogs::showOpen(QWidget* /*parent*/, const FileDialogRequest& request)
{
    return fileDialog(DialogInteraction::Kind::OpenFile, request);
}

FileDialogResult ScriptedDialogs::showSave(QWidget* /*parent*/, const FileDialogRequest& request)
{
    return fileDialog(DialogInteraction::Kind::SaveFile, request);
}

FileDialogResult ScriptedDialogs::fileDialog(DialogInteraction::Kind kind,
                                             const FileDialogRequest& request)
{
    DialogInteraction interaction;
    interaction.kind = kind;
    interaction.title = request.dialogTitle;
    interaction.filter = request.filter;
    interaction.fileName = request.fileName;
    // Open and save dialogs share one queue, so their results must be queued in the order the
    // dialogs appear.
    if (m_files.isEmpty()) {
        interaction.unexpected = true;
        fail(QStringLiteral("unexpected file dialog \"%1\"").arg(request.dialogTitle));
    } else {
        interaction.fileResult = m_files.dequeue();
    }
    record(interaction);
    return interaction.fileResult;
}

QList<DialogInteraction> ScriptedDialogs::fileDialogs() const
{
    QList<DialogInteraction> result;
    for (const DialogInteraction& interaction : m_interactions) {
        if (interaction.kind == DialogInteraction::Kind::OpenFile ||
            interaction.kind == DialogInteraction::Kind::SaveFile)
            result.append(interaction);
    }
    return result;
}

DialogInteraction ScriptedDialogs::lastMessageBox() const
{
    // Walks backward so that the newest message box is found first.
    for (auto it = m_interactions.crbegin(); it != m_interactions.crend(); ++it) {
        if (it->kind == DialogInteraction::Kind::MessageBox)
            return *it;
    }
    // When no message box was recorded, a default-constructed interaction comes back.
    return DialogInteraction();
}

int ScriptedDialogs::beepCount() const
{
    int count = 0;
    for (const DialogInteraction& interaction : m_interactions) {
        if (interaction.kind == DialogInteraction::Kind::Beep)
            ++count;
    }
    return count;
}

QList<DialogInteraction::Kind> ScriptedDialogs::sequence() const
{
    QList<DialogInteraction::Kind> kinds;
    kinds.reserve(m_interactions.size());
    for (const DialogInteraction& interaction : m_interactions)
        kinds.append(interaction.kind);
    return kinds;
}

void ScriptedDialogs::clearRecord()
{
    m_interactions.clear();
    m_failures.clear();
}

void ScriptedDialogs::clear()
{
    clearRecord();
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
}

QList<DialogInteraction> ScriptedDialogs::ofKind(DialogInteraction::Kind kind) const
{
    QList<DialogInteraction> result;
    for (const DialogInteraction& interaction : m_interactions) {
        if (interaction.kind == kind)
            result.append(interaction);
    }
    return result;
}

void ScriptedDialogs::record(const DialogInteraction& interaction)
{
    // The interaction is stored before the hook runs, so the handler already sees it in
    // interactions().
    m_interactions.append(interaction);
    if (m_onInteraction)
        m_onInteraction(interaction);
}

void ScriptedDialogs::fail(const QString& message)
{
    m_failures.append(message);
    // The prefix matches the pattern LedgerFixture passes to failOnWarning, so under that fixture
    // an unscripted box fails the test at once.
    qWarning().noquote() << "ScriptedDialogs:" << message;
}
