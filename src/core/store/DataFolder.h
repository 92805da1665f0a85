#pragma once

#include <QString>
#include <QStringList>

// The one folder that holds the ledger data file, the backup file and the office file. The
// file names are those of the offices' existing folders, so files can be moved over as they are.
class DataFolder final {
public:
    explicit DataFolder(QString path);

    // --data-dir DIR on the command line, else MILTONA_DATA_DIR, else Vandrel in the user's
    // data location.
    static DataFolder resolve(const QStringList& arguments);
    static QString defaultPath();

    const QString& path() const { return m_path; }
    QString dataFile() const;   // Vandrel01.dat
    QString backupFile() const; // Vandrel_Bup.dat
    QString officeFile() const; // OfficeReg.csv

    bool ensureExists() const;

private:
    QString m_path;
};
