#include "core/store/DataFolder.h"

#include <QDir>
#include <QStandardPaths>

DataFolder::DataFolder(QString path) : m_path(QDir::cleanPath(std::move(path))) {}

DataFolder DataFolder::resolve(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return DataFolder(arguments[i + 1]);
        if (argument.startsWith(QLatin1String("--data-dir=")))
            return DataFolder(argument.mid(11));
    }
    const QString fromEnvironment = qEnvironmentVariable("MILTONA_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return DataFolder(fromEnvironment);
    return DataFolder(defaultPath());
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
    return QDir().mkpath(m_path);
}
