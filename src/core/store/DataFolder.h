#pragma once

#include "core/store/Result.h"

#include <QDateTime>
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

    bool ensureExists() const;
    // Creates the folder when it is missing; a failure says why.
    Status create() const;

    // Removes the temporary files that a whole-file replacement of one of the folder's files
    // (OfficeReg.csv.XXXXXX and the like) leaves when the program is killed in the middle.
    // Only regular files of exactly that pattern, last changed before startedAt, are removed.
    // Returns how many were.
    int removeLeftoverTemporaries(const QDateTime& startedAt) const;

private:
    QString m_path;
};
