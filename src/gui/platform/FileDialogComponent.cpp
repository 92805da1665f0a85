/*
 * Runs the component's open and save dialogs through the dialogs layer: each call sends title,
 * filter and file name as one request and keeps only the chosen path and an error number from the
 * result.
 */
#include "gui/platform/FileDialogComponent.h"

#include "gui/platform/Dialogs.h"

FileDialogComponent::FileDialogComponent(Dialogs& dialogs, QWidget* parent)
    : m_dialogs(dialogs), m_parent(parent)
{}

FileDialogComponent::Outcome FileDialogComponent::ShowOpen()
{
    return show(Mode::Open);
}

FileDialogComponent::Outcome FileDialogComponent::ShowSave()
{
    return show(Mode::Save);
}

FileDialogComponent::Outcome FileDialogComponent::show(Mode mode)
{
    const FileDialogRequest request{m_dialogTitle, m_filter, m_fileName};
    const FileDialogResult result = mode == Mode::Open ? m_dialogs.showOpen(m_parent, request)
                                                       : m_dialogs.showSave(m_parent, request);
    if (!result.accepted) {
        // The file name stays as it was on a cancel, so the next dialog offers the same initial
        // name.
        m_errorNumber = m_cancelError ? CancelErrorNumber : 0;
        return Outcome::Cancelled;
    }
    m_errorNumber = 0;
    m_fileName = result.path;
    return Outcome::Accepted;
}
