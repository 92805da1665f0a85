#pragma once

#include "core/maintenance/SavePath.h"
#include "core/store/DataFolder.h"

#include <QString>

#include <optional>

class FileDialogComponent;
class Reporter;

// One command that writes a file the user names: its save dialog's settings and the folder it
// last saved in. Each command keeps its own, so a name chosen for one never turns up in another
// command's dialog; only the folder is remembered, the name is proposed afresh every time.
class SaveCommand final {
public:
    struct Settings {
        QString dialogTitle;
        QString filter;    // "csvﾃﾞｰﾀ(*.csv)|*.csv"
        QString extension; // added to a name typed without one: "csv"
        SavePath::Kind kind = SavePath::Kind::Document;
        QString target; // what the file is to become, for the refusals: "CSVファイル"
    };

    explicit SaveCommand(Settings settings);

    // Shows the save dialog in the folder where this command last saved (else the user's
    // documents folder) with proposedName, adds the extension to a name typed without one and
    // checks the path (SavePath::check): refused with the reason, or asked about when another
    // file is there. The path to write, or nothing after a cancel, a refusal or a No; then
    // nothing was written.
    std::optional<QString> ask(FileDialogComponent& dialog, Reporter& report,
                               const DataFolder& folder, const QString& proposedName) const;

    // The command has written path: its next dialog starts in that folder.
    void saved(const QString& path);

    // Where the next dialog starts.
    QString startFolder() const;
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    QString m_lastFolder;
};
