#include "core/store/DataFolder.h"

#include "core/store/SystemFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

DataFolder::DataFolder(QString path) : m_path(QDir::cleanPath(std::move(path))) {}

Result<DataFolder> DataFolder::resolve(const QStringList& arguments)
{
    const auto noFolder = [] {
        return Result<DataFolder>::failure(
            QStringLiteral("--data-dir にはデータフォルダーを指定して下さい。"));
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--data-dir")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty() ||
                arguments[i + 1].startsWith(QLatin1String("--")))
                return noFolder();
            return Result<DataFolder>::success(DataFolder(arguments[i + 1]));
        }
        if (argument.startsWith(QLatin1String("--data-dir="))) {
            if (argument.size() == 11)
                return noFolder();
            return Result<DataFolder>::success(DataFolder(argument.mid(11)));
        }
    }
    const QString fromEnvironment = qEnvironmentVariable("MILTONA_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return Result<DataFolder>::success(DataFolder(fromEnvironment));
    return Result<DataFolder>::success(DataFolder(defaultPath()));
}

QString DataFolder::defaultPath()
{
#ifdef Q_OS_WIN
    const QString roaming = qEnvironmentVariable("APPDATA");
    if (!roaming.isEmpty())
        return roaming + QLatin1String("/Vandrel");
#endif
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1String("/Vandrel");
}

QString DataFolder::dataFile() const
{
    return m_path + QLatin1String("/Vandrel01.dat");
}

QString DataFolder::backupFile() const
{
    return m_path + QLatin1String("/Vandrel_Bup.dat");
}

QString DataFolder::officeFile() const
{
    return m_path + QLatin1String("/OfficeReg.csv");
}

bool DataFolder::ensureExists() const
{
    return create().ok();
}

Status DataFolder::create() const
{
    return SystemFile::makeFolder(m_path);
}

int DataFolder::removeLeftoverTemporaries(const QDateTime& startedAt) const
{
    // QSaveFile names its temporary file after the file it replaces, with a dot and six
    // letters.
    static const QRegularExpression pattern(
        QStringLiteral("^(OfficeReg\\.csv|Vandrel01\\.dat|Vandrel_Bup\\.dat)\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QFileInfoList entries =
        QDir(m_path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (!pattern.match(entry.fileName()).hasMatch() || !entry.isFile() || entry.isSymLink() ||
            entry.lastModified() >= startedAt)
            continue;
        if (SystemFile::remove(entry.absoluteFilePath()).ok())
            ++removed;
    }
    return removed;
}
