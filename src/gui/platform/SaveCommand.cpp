/*
 * Runs one save command's dialog and checks the path chosen there, returning it only when it is
 * fit to write. The caller writes the file itself and then calls saved, which is the only thing
 * that moves the folder the next dialog starts in.
 */
#include "gui/platform/SaveCommand.h"

#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/MessageTitles.h"
#include "gui/platform/Reporter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

SaveCommand::SaveCommand(Settings settings) : m_settings(std::move(settings)) {}

QString SaveCommand::startFolder() const
{
    if (!m_lastFolder.isEmpty())
        return m_lastFolder;
    // Fallback order: the folder this command last saved in, then the writable documents location,
    // then the home directory if Qt reports no documents location.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

std::optional<QString> SaveCommand::ask(FileDialogComponent& dialog, Reporter& report,
                                        const DataFolder& folder, const QString& proposedName) const
{
    dialog.setDialogTitle(m_settings.dialogTitle);
    dialog.setFilter(m_settings.filter);
    // Joining the folder and the name gives the dialog a full path, so it opens in that folder
    // with proposedName already filled in.
    dialog.setFileName(QDir(startFolder()).filePath(proposedName));
    if (dialog.ShowSave() == FileDialogComponent::Outcome::Cancelled)
        return std::nullopt;
    // A name typed without an extension gets the command's extension before it is checked.
    const QString path = SavePath::withExtension(dialog.fileName(), m_settings.extension);

    const SavePath::Verdict verdict =
        SavePath::check(path, folder, m_settings.kind, m_settings.target);
    switch (verdict.action) {
    case SavePath::Verdict::Action::Write:
        return path;
    // The question defaults to No, so Enter keeps the existing file. Any answer other than Yes,
    // Esc included, writes nothing.
    case SavePath::Verdict::Action::AskReplace:
        if (report.ask(verdict.message, MessageTitles::Confirm, Dialogs::Buttons::YesNoDefaultNo) ==
            DialogAnswer::Yes)
            return path;
        return std::nullopt;
    case SavePath::Verdict::Action::Refuse:
        break;
    }
    // Only Refuse reaches this point, because the other cases return inside the switch.
    report.refuse(verdict.message, MessageTitles::OperationError);
    return std::nullopt;
}

void SaveCommand::saved(const QString& path)
{
    // The folder is stored as an absolute path, so the next startFolder does not depend on the
    // working directory.
    m_lastFolder = QFileInfo(path).absolutePath();
}
