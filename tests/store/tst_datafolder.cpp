/*
 * Tests how DataFolder takes its folder from the command line, and which files it removes as
 * leftovers at start. resolve accepts --data-dir either with a separate argument or after an
 * equals sign, and drops a trailing slash. A missing, empty or option-like value is refused with a
 * reason that names the option. Leftover removal runs in a temporary folder holding an office
 * file, an unrelated notes file and one candidate file. Only a listed temporary of the program's
 * own form that is a real file, or the copy that a failed WholeFile::keepCopy leaves, may go; the
 * record of temporaries must be gone afterwards.
 */
#include "core/store/DataFolder.h"
#include "core/store/WholeFile.h"
#include "support/FailingDevice.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

class TestDataFolder final : public QObject {
    Q_OBJECT

private slots:
    void resolvesTheFolder_data();
    void resolvesTheFolder();
    void onlyTheProgramsOwnLeftoversGo_data();
    void onlyTheProgramsOwnLeftoversGo();
};

void TestDataFolder::resolvesTheFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // empty: refused
    QTest::newRow("--data-dir DIR")
        << QStringList{u"miltona"_s, u"--data-dir"_s, u"/srv/v"_s} << u"/srv/v"_s;
    // The trailing slash is dropped from the resolved path.
    QTest::newRow("--data-dir=DIR")
        << QStringList{u"miltona"_s, u"--data-dir=/srv/w/"_s} << u"/srv/w"_s;
    QTest::newRow("--data-dir at the end")
        << QStringList{u"miltona"_s, u"--data-dir"_s} << QString();
    QTest::newRow("--data-dir=") << QStringList{u"miltona"_s, u"--data-dir="_s} << QString();
    // A value that begins with -- is taken as a missing folder, not as a folder of that name.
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
        // Every refusal must name the option it came from.
        QVERIFY2(resolved.reason().contains(u"--data-dir"_s), qPrintable(resolved.reason()));
        return;
    }
    QVERIFY(resolved.ok());
    QCOMPARE(resolved.value().path(), folder);
}

void TestDataFolder::onlyTheProgramsOwnLeftoversGo_data()
{
    // A file the user keeps beside the ledger, named like one of its files, and old.
    QTest::addColumn<QString>("name");
    // How it came there: by the user, listed in the program's record of temporaries (as only
    // the program writes it), or left by a copy of the office file that a crash cut short.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("removed");
    // Each of these names stays as the user's file: names that only resemble the program's files,
    // or that share its temporary form without being listed, are never removed.
    for (const QString& name :
         {u"Vandrel01.dat.backup"_s, u"Vandrel01.dat.202403"_s, u"Vandrel_Bup.dat.R06end"_s,
          u"OfficeReg.csv.copy01"_s, u"OfficeReg.csv.aBcDeF"_s, u"Vandrel01.dat.fragment-1"_s,
          u"miltona.journal.damaged-1"_s, u".miltona-0123456789abcdef.tmp"_s})
        QTest::addRow("the user's %s", qPrintable(name)) << name << u"user"_s << false;
    // Being listed is not enough, since a name not of the program's temporary form stays.
    QTest::newRow("a user's file listed as a temporary")
        << u"Vandrel01.dat.backup"_s << u"listed"_s << false;
    QTest::newRow("a temporary of the program's form, listed")
        << u".miltona-0123456789abcdef.tmp"_s << u"listed"_s << true;
    // A listed name that is a symbolic link is not removed, and the file it points to, notes.txt,
    // survives too.
    QTest::newRow("a listed temporary that is a link")
        << u".miltona-fedcba9876543210.tmp"_s << u"listed link"_s << false;
    QTest::newRow("the copy of a damaged office file, cut off by a crash")
        << QString() << u"crash"_s << true;
}

void TestDataFolder::onlyTheProgramsOwnLeftoversGo()
{
    QFETCH(QString, name);
    QFETCH(QString, how);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    // Every file is dated 400 days back, so age alone cannot decide what gets removed.
    const QDateTime old = QDateTime::currentDateTime().addDays(-400);
    const auto write = [](const QString& path, const QByteArray& bytes, const QDateTime& time) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    write(folder.officeFile(), "office", old);
    write(dir.filePath(u"notes.txt"_s), "notes", old);

    if (how == u"crash"_s) {
        // Steps 0-3 put the temporary's name on record, 4 and 5 create it, 6 writes it.
        {
            // The device sits in its own block, so its failure plan ends before the leftovers are
            // counted.
            const FailingDevice device(FailingDevice::Plan{6, 2, EIO, true});
            QVERIFY(!WholeFile::keepCopy(folder.officeFile()).ok());
        }
        const QStringList made =
            QDir(dir.path()).entryList({u".miltona-*"_s}, QDir::Files | QDir::Hidden);
        // The failed copy leaves exactly one file of the temporary form, and the rest of the test
        // uses its generated name.
        QCOMPARE(made.size(), 1);
        name = made.first();
    } else if (how == u"listed link"_s) {
        QVERIFY(QFile::link(dir.filePath(u"notes.txt"_s), dir.filePath(name)));
    } else {
        write(dir.filePath(name), "kept by the user", old);
    }
    if (how.startsWith(u"listed"_s))
        write(dir.filePath(u"miltona.temporaries"_s), name.toUtf8() + '\n', old);

    QCOMPARE(folder.removeLeftoverTemporaries(), removed ? 1 : 0);
    // A link counts as present through isSymLink, because exists follows the link to its target.
    QCOMPARE(QFileInfo::exists(dir.filePath(name)) || QFileInfo(dir.filePath(name)).isSymLink(),
             !removed);
    if (!removed && how == u"user"_s) {
        QCOMPARE(bytesOfExisting(dir.filePath(name)), QByteArray("kept by the user"));
    }
    // The office file keeps its six bytes in every row.
    QCOMPARE(QFile(folder.officeFile()).size(), 6);
    QVERIFY(QFileInfo::exists(dir.filePath(u"notes.txt"_s)));
    // The record of temporaries must be absent afterwards, whether or not it named anything that
    // could be removed.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"miltona.temporaries"_s)));
    // The start after this one finds nothing more to do.
    QCOMPARE(folder.removeLeftoverTemporaries(), 0);
}

// Runs without a GUI application, since only files are touched.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
