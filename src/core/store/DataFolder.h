#pragma once

#include "core/base/Result.h"

#include <QString>
#include <QStringList>

// The one folder that holds the ledger data file, the backup file and the office file. The
// file names are those of the offices' existing folders, so files can be moved over as they are.
class DataFolder final {
public:
    explicit DataFolder(QString path);

    // --data-dir DIR (or --data-dir=DIR) on the command line, else MILTONA_DATA_DIR, else
    // Vandrel in the user's data location. --data-dir without a folder is an error, never the
    // default folder.
    static Result<DataFolder> resolve(const QStringList& arguments);
    static QString defaultPath();

    const QString& path() const { return m_path; }
    QString dataFile() const;   // Vandrel01.dat
    QString backupFile() const; // Vandrel_Bup.dat
    QString officeFile() const; // OfficeReg.csv
    // Vandrel_Changes.dat, the change history (ChangeFile): the program's own, beside the
    // offices' files
    QString changesFile() const;

    bool ensureExists() const;
    // Creates the folder when it is missing; a failure says why.
    Status create() const;

    // Removes the temporary files that the program put on record in the folder before it
    // made them (see WholeFile::removeRecordedTemporaries) and that a crash left behind. A file
    // is never removed for its name alone: a copy the user keeps beside the ledger
    // (Vandrel01.dat.backup, Vandrel01.dat.202403) stays whatever its name or age. Returns how
    // many were removed.
    int removeLeftoverTemporaries() const;

private:
    QString m_path;
};
