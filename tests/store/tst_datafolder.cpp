#include "core/store/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestDataFolder final : public QObject {
    Q_OBJECT

private slots:
    void resolvesTheFolder_data();
    void resolvesTheFolder();
    void leftoverTemporaryFilesAreRemoved();
};

void TestDataFolder::resolvesTheFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // empty: refused
    QTest::newRow("--data-dir DIR")
        << QStringList{u"miltona"_s, u"--data-dir"_s, u"/srv/v"_s} << u"/srv/v"_s;
    QTest::newRow("--data-dir=DIR")
        << QStringList{u"miltona"_s, u"--data-dir=/srv/w/"_s} << u"/srv/w"_s;
    QTest::newRow("--data-dir at the end")
        << QStringList{u"miltona"_s, u"--data-dir"_s} << QString();
    QTest::newRow("--data-dir=") << QStringList{u"miltona"_s, u"--data-dir="_s} << QString();
    QTest::newRow("--data-dir then an option")
        << QStringList{u"miltona"_s, u"--data-dir"_s, u"--help"_s} << QString();
    QTest::newRow("--data-dir with an empty folder")
        << QStringList{u"miltona"_s, u"--data-dir"_s, QString()} << QString();
}

void TestDataFolder::resolvesTheFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    const Result<DataFolder> resolved = DataFolder::resolve(arguments);
    if (folder.isEmpty()) {
        QVERIFY(!resolved.ok());
        QVERIFY2(resolved.reason().contains(u"--data-dir"_s), qPrintable(resolved.reason()));
        return;
    }
    QVERIFY(resolved.ok());
    QCOMPARE(resolved.value().path(), folder);
}

void TestDataFolder::leftoverTemporaryFilesAreRemoved()
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime earlier = start.addSecs(-60);
    const QStringList ours{u"OfficeReg.csv.aBcDeF"_s, u"Vandrel_Bup.dat.QwErTy"_s};
    const QStringList others{u"OfficeReg.csv.abc"_s, u"OfficeReg.csv.aBcDeF.bak"_s,
                             u"Other.csv.aBcDeF"_s, u"OfficeReg.csv"_s, u"notes.txt"_s};
    for (const QString& name : ours + others) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    // One of ours written after the program started (by this run) stays.
    QFile recent(dir.filePath(u"OfficeReg.csv.NeWeR1"_s));
    QVERIFY(recent.open(QIODevice::WriteOnly));
    QVERIFY(recent.setFileTime(start.addSecs(5), QFileDevice::FileModificationTime));
    recent.close();
    // A link with our pattern is not ours.
    QVERIFY(QFile::link(dir.filePath(u"notes.txt"_s), dir.filePath(u"Vandrel01.dat.LiNkEd"_s)));

    QCOMPARE(folder.removeLeftoverTemporaries(start), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System);
    left.sort();
    QStringList expected =
        others + QStringList{u"OfficeReg.csv.NeWeR1"_s, u"Vandrel01.dat.LiNkEd"_s};
    expected.sort();
    QCOMPARE(left, expected);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
