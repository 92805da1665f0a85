/*
 * Decides where the ledger lives. resolve() looks through the command line for the first --server
 * option in either form and otherwise falls back to the saved connection string. savedServer() and
 * saveServer() keep that string under one settings key, trimmed on the way in and on the way out.
 */
#include "core/startup/LedgerLocation.h"

#include <QSettings>

using namespace Qt::Literals::StringLiterals;

Result<LedgerLocation> LedgerLocation::resolve(const QStringList& arguments, const QString& saved)
{
    const auto noServer = [] {
        return Result<LedgerLocation>::failure(
            u"--server には接続先（接続文字列）を指定して下さい。"_s);
    };
    // The first element is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // In the two-argument form the value is the next argument. A missing value, a blank one,
        // or one that starts with "--" (another option) is refused.
        if (argument == u"--server"_s) {
            if (i + 1 >= arguments.size() || arguments[i + 1].trimmed().isEmpty() ||
                arguments[i + 1].startsWith(u"--"_s))
                return noServer();
            // Only the first --server counts, because the loop returns on it and later ones are
            // never read.
            return Result<LedgerLocation>::success(LedgerLocation{arguments[i + 1].trimmed()});
        }
        if (argument.startsWith(u"--server="_s)) {
            // 9 is the length of "--server=". For example, "--server= host=db " gives "host=db".
            const QString value = argument.mid(9).trimmed();
            if (value.isEmpty())
                return noServer();
            return Result<LedgerLocation>::success(LedgerLocation{value});
        }
    }
    // With no option, the saved text decides, and an empty one means the data folder.
    return Result<LedgerLocation>::success(LedgerLocation{saved.trimmed()});
}

QString LedgerLocation::settingsKey()
{
    return u"ledger/server"_s;
}

QString LedgerLocation::savedServer(const QSettings& settings)
{
    return settings.value(settingsKey()).toString().trimmed();
}

Status LedgerLocation::saveServer(QSettings& settings, const QString& conninfo)
{
    const QString kept = conninfo.trimmed();
    // An empty text removes the key instead of storing "", so savedServer() gives the empty text.
    if (kept.isEmpty())
        settings.remove(settingsKey());
    else
        settings.setValue(settingsKey(), kept);
    // sync() writes at once, so status() reports a failed write while the user can still be told.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return Status::failure(u"接続先を設定ファイルに保存できません。\n"
                               u"設定ファイルの場所と書き込みの権限を確かめて下さい。\n"
                               u"設定ファイル: %1"_s.arg(settings.fileName()));
    return Status::success();
}
