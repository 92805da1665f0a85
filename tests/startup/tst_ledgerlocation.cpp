#include "core/startup/LedgerLocation.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLedgerLocation final : public QObject {
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void settingsKeepOnlyTheConnectionString_data();
    void settingsKeepOnlyTheConnectionString();
};

void TestLedgerLocation::resolve_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("server"); // empty: the data folder

    const QString program = u"miltona"_s;
    const QString conninfo = u"host=db.example dbname=office sslmode=verify-full"_s;
    QTest::newRow("nothing: the data folder")
        << QStringList{program} << QString() << true << QString();
    QTest::newRow("saved string") << QStringList{program} << conninfo << true << conninfo;
    QTest::newRow("saved string of blanks: the data folder")
        << QStringList{program} << u"   "_s << true << QString();
    QTest::newRow("option and value")
        << QStringList{program, u"--server"_s, conninfo} << QString() << true << conninfo;
    QTest::newRow("option with =")
        << QStringList{program, u"--server="_s + conninfo} << QString() << true << conninfo;
    QTest::newRow("URI") << QStringList{program, u"--server"_s, u"postgresql://clerk@db/office"_s}
                         << QString() << true << u"postgresql://clerk@db/office"_s;
    QTest::newRow("option wins over the saved string")
        << QStringList{program, u"--server"_s, conninfo} << u"host=other"_s << true << conninfo;
    QTest::newRow("beside --data-dir")
        << QStringList{program, u"--data-dir"_s, u"/tmp/x"_s, u"--server=host=a"_s} << QString()
        << true << u"host=a"_s;
    QTest::newRow("option without a value")
        << QStringList{program, u"--server"_s} << QString() << false << QString();
    QTest::newRow("empty value") << QStringList{program, u"--server"_s, QString()} << conninfo
                                 << false << QString();
    QTest::newRow("next option taken for the value")
        << QStringList{program, u"--server"_s, u"--data-dir"_s, u"/tmp/x"_s} << QString() << false
        << QString();
    QTest::newRow("empty value after =")
        << QStringList{program, u"--server="_s} << conninfo << false << QString();
    // The program's own name is never read as an option.
    QTest::newRow("program name") << QStringList{u"--server=host=a"_s} << QString() << true
                                  << QString();
}

void TestLedgerLocation::resolve()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, saved);
    QFETCH(bool, ok);
    QFETCH(QString, server);

    const Result<LedgerLocation> location = LedgerLocation::resolve(arguments, saved);
    QCOMPARE(location.ok(), ok);
    if (!ok) {
        QCOMPARE(location.reason(), u"--server には接続先（接続文字列）を指定して下さい。"_s);
        return;
    }
    QCOMPARE(location.value().server, server);
    QCOMPARE(location.value().onServer(), !server.isEmpty());
}

void TestLedgerLocation::settingsKeepOnlyTheConnectionString_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept"); // empty: nothing in the settings

    QTest::newRow("string") << u"host=db dbname=office"_s << u"host=db dbname=office"_s;
    QTest::newRow("blanks around it") << u"  host=db  "_s << u"host=db"_s;
    QTest::newRow("empty takes it away") << QString() << QString();
    QTest::newRow("blanks take it away") << u"   "_s << QString();
}

void TestLedgerLocation::settingsKeepOnlyTheConnectionString()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"miltona.conf"_s);
    {
        QSettings settings(path, QSettings::IniFormat);
        QVERIFY(LedgerLocation::saveServer(settings, u"host=earlier"_s).ok());
        QVERIFY(LedgerLocation::saveServer(settings, typed).ok());
    }
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(LedgerLocation::savedServer(settings), kept);
    QCOMPARE(settings.allKeys(),
             kept.isEmpty() ? QStringList() : QStringList{LedgerLocation::settingsKey()});
    // What the next start reads from it.
    const Result<LedgerLocation> next =
        LedgerLocation::resolve({u"miltona"_s}, LedgerLocation::savedServer(settings));
    QVERIFY(next.ok());
    QCOMPARE(next.value().server, kept);
}

QTEST_GUILESS_MAIN(TestLedgerLocation)
#include "tst_ledgerlocation.moc"
