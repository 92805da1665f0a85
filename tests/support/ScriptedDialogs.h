#pragma once

#include "gui/platform/Dialogs.h"
#include "support/DialogInteraction.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// Dialogs for tests: answers come from queues filled beforehand, and every interaction, beeps
// included, is recorded in the order it happened. Nothing ever waits for a user. A box for
// which no answer was queued is answered with the reply that lets nothing go on (No, Cancel,
// an empty text, a cancelled file dialog) and is reported in failures(), so a test sees it
// instead of hanging.
class ScriptedDialogs final : public Dialogs {
public:
    int messageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                   const QString& title) override;
    QString inputBox(QWidget* parent, const QString& prompt, const QString& title) override;
    void beep() override;
    FileDialogResult showOpen(QWidget* parent, const FileDialogRequest& request) override;
    FileDialogResult showSave(QWidget* parent, const FileDialogRequest& request) override;

    // Answers are used in the order queued, each kind from its own queue.
    void queueAnswer(int dialogAnswer) { m_answers.enqueue(dialogAnswer); }
    void queueInput(const QString& text) { m_inputs.enqueue(text); }
    void queueFileChosen(const QString& path) { m_files.enqueue(FileDialogResult::chosen(path)); }
    void queueFileCancelled() { m_files.enqueue(FileDialogResult::cancelled()); }

    // A box with only an OK button can answer nothing but OK. With auto-acknowledge on (the
    // default) such boxes are answered OK without taking an answer from the queue, so a script
    // only needs to list the answers to questions. With it off they need a queued OK too.
    void setAutoAcknowledge(bool on) { m_autoAcknowledge = on; }

    // Called for every interaction before it returns, while the box would be on screen: the
    // place to look at what the window shows at that moment.
    void setOnInteraction(std::function<void(const DialogInteraction&)> handler)
    {
        m_onInteraction = std::move(handler);
    }

    const QList<DialogInteraction>& interactions() const { return m_interactions; }
    QList<DialogInteraction> messageBoxes() const
    {
        return ofKind(DialogInteraction::Kind::MessageBox);
    }
    QList<DialogInteraction> fileDialogs() const;
    // The last message box; a default record of kind Beep when there was none.
    DialogInteraction lastMessageBox() const;
    int beepCount() const;
    // The kinds in the order they happened, e.g. to check that a beep came before its box.
    QList<DialogInteraction::Kind> sequence() const;

    const QStringList& failures() const { return m_failures; }
    bool hasFailures() const { return !m_failures.isEmpty(); }
    // Answers queued but never asked for.
    qsizetype pendingAnswers() const { return m_answers.size() + m_inputs.size() + m_files.size(); }

    // Forgets the record and the failures; the queues stay.
    void clearRecord();
    // Forgets everything: record, failures and queued answers.
    void clear();

private:
    QList<DialogInteraction> ofKind(DialogInteraction::Kind kind) const;
    FileDialogResult fileDialog(DialogInteraction::Kind kind, const FileDialogRequest& request);
    void record(const DialogInteraction& interaction);
    void fail(const QString& message);

    QQueue<int> m_answers;
    QQueue<QString> m_inputs;
    QQueue<FileDialogResult> m_files;
    bool m_autoAcknowledge = true;
    std::function<void(const DialogInteraction&)> m_onInteraction;
    QList<DialogInteraction> m_interactions;
    QStringList m_failures;
};
