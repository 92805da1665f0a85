/*
 * Decides which folder the store uses and builds its file paths as that folder, a slash and a
 * fixed name; the path is cleaned once in the constructor. resolve() looks at the command line
 * first, then the environment, then defaultPath(), and a later source is used only when the
 * earlier ones name no folder.
 */
#include "core/store/DataFolder.h"

#include "core/history/ChangeFile.h"
#include "core/os/SystemPlaces.h"
#include "core/store/SystemFile.h"
#include "core/store/WholeFile.h"

#include <QDir>
#include <QStandardPaths>

DataFolder::DataFolder(QString path) : m_path(QDir::cleanPath(std::move(path))) {}

Result<DataFolder> DataFolder::resolve(const QStringList& arguments)
{
    const auto noFolder = [] {
        return Result<DataFolder>::failure(
            QStringLiteral("--data-dir にはデータフォルダーを指定して下さい。"));
    };
    // The first --data-dir met decides; later ones are ignored.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--data-dir")) {
            // The folder must follow as its own argument and not be another option, so a trailing
            // --data-dir or --data-dir --other is refused instead of falling back to the default.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty() ||
                arguments[i + 1].startsWith(QLatin1String("--")))
                return noFolder();
            return Result<DataFolder>::success(DataFolder(arguments[i + 1]));
        }
        if (argument.startsWith(QLatin1String("--data-dir="))) {
            // 11 is the length of "--data-dir=", so nothing after the equals sign is the same
            // error, and mid(11) takes the folder after it.
            if (argument.size() == 11)
                return noFolder();
            return Result<DataFolder>::success(DataFolder(argument.mid(11)));
        }
    }
    const QString fromEnvironment = qEnvironmentVariable("MILTONA_DATA_DIR");
    // An empty variable counts as unset.
    if (!fromEnvironment.isEmpty())
        return Result<DataFolder>::success(DataFolder(fromEnvironment));
    return Result<DataFolder>::success(DataFolder(defaultPath()));
}

QString DataFolder::defaultPath()
{
    // The system's roaming data folder when it has one, otherwise Qt's generic data location, each
    // with Vandrel appended.
    if (const std::optional<std::filesystem::path> roaming = SystemPlaces::roamingData())
        return SystemFile::fromSystemPath(*roaming) + QLatin1String("/Vandrel");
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

QString DataFolder::changesFile() const
{
    return m_path + QLatin1Char('/') + ChangeFile::fileName();
}

bool DataFolder::ensureExists() const
{
    // Keeps only whether creation worked; create() gives the reason.
    return create().ok();
}

Status DataFolder::create() const
{
    return SystemFile::makeFolder(m_path);
}

int DataFolder::removeLeftoverTemporaries() const
{
    // Whole-file replacements leave nothing of their own: WholeFile writes an unnamed file
    // where the system has them, and where it must name one (Windows), nothing on disk says the
    // file is ours, so it stays.
    return WholeFile::removeRecordedTemporaries(m_path);
}
