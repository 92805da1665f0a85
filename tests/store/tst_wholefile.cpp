#include "core/store/WholeFile.h"
#include "support/FailingDevice.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <memory>

namespace {

// Every name in the folder, hidden ones too, so that a temporary left behind shows.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

Q_DECLARE_METATYPE(FailingDevice::Kind)

class TestWholeFile final : public QObject {
    Q_OBJECT

private slots:
    void replacesAWholeFile();
    void replacementKeepsWhatTheOldFileWas_data();
    void replacementKeepsWhatTheOldFileWas();
    void failedWriteKeepsTheOldFile();
    void everyFailingStepKeepsTheOldFile_data();
    void everyFailingStepKeepsTheOldFile();
    void reportsAPathThatCannotBeWritten();
    void keepsCopiesUnderNewNames();
    void copyThatCannotBeMadeLeavesNothing();
    void failingDeviceIsOnlyItsOwnThreads();
};

void TestWholeFile::replacesAWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out"_qs);
    QVERIFY(WholeFile::replace(path, QByteArray(1000, 'x')).ok());
    QVERIFY(WholeFile::replace(path, QByteArray("short")).ok());
    QCOMPARE(bytesOf(path), QByteArray("short"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"out"_qs});
}

void TestWholeFile::replacementKeepsWhatTheOldFileWas_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("its permissions") << u"permissions"_qs;
    QTest::newRow("a link to it") << u"link"_qs;
}

void TestWholeFile::replacementKeepsWhatTheOldFileWas()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"OfficeReg.csv"_qs);
    const QString real = dir.filePath(u"real.csv"_qs);
    const QFileDevice::Permissions kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadUser | QFileDevice::WriteUser |
                                          QFileDevice::ReadGroup;
    if (what == u"permissions"_qs) {
        QVERIFY(writeBytes(path, "old"));
        QVERIFY(QFile::setPermissions(path, kept));
    } else {
        QVERIFY(writeBytes(real, "old"));
        QVERIFY(QFile::link(real, path));
    }

    const Status replaced = WholeFile::replace(path, QByteArray("new"));
    QVERIFY2(replaced.ok(), qPrintable(replaced.reason()));

    QCOMPARE(bytesOf(path), QByteArray("new"));
    if (what == u"permissions"_qs) {
        QCOMPARE(QFile::permissions(path), kept);
    } else {
        // The link stays a link, and the file it leads to has the new bytes.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(bytesOf(real), QByteArray("new"));
        QCOMPARE(namesIn(dir.path()), (QStringList{u"OfficeReg.csv"_qs, u"real.csv"_qs}));
    }
#else
    QSKIP("permissions and links of this kind are the POSIX systems'");
#endif
}

void TestWholeFile::failedWriteKeepsTheOldFile()
{
#ifdef Q_OS_LINUX
    QTemporaryDir dir;
    const QString path = dir.filePath(u"OfficeReg.csv"_qs);
    QVERIFY(WholeFile::replace(path, QByteArray("old contents")).ok());

    // The system takes only part of the new bytes, as a full disk would.
    Status replaced = Status::success();
    {
        const FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        replaced = WholeFile::replace(path, QByteArray(100000, 'n'));
    }

    QVERIFY(!replaced.ok());
    QVERIFY(replaced.reason().contains(QDir::toNativeSeparators(path)));
    QCOMPARE(bytesOf(path), QByteArray("old contents"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"OfficeReg.csv"_qs});
#else
    QSKIP("needs a file size limit");
#endif
}

void TestWholeFile::everyFailingStepKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("existing"); // whether there is a file to replace
    QTest::addColumn<int>("step");
    QTest::addColumn<FailingDevice::Kind>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("told"); // the system's cause in the message

    // The steps of a replacement in their order: the new bytes are synced before they take the
    // old file's name, and the folder after that.
    using Kind = FailingDevice::Kind;
    const QList<Kind> order{Kind::Write, Kind::Sync, Kind::Rename, Kind::FolderSync};
    for (const bool existing : {true, false}) {
        for (int step = 0; step < order.size(); ++step) {
            for (const int error : {EIO, ENOSPC})
                QTest::addRow("%s, step %d (%d), %s", existing ? "a file there" : "no file yet",
                              step, int(order[step]), error == EIO ? "EIO" : "ENOSPC")
                    << existing << step << order[step] << error
                    << (error == EIO ? u"ディスクの読み書きでエラーが発生しました"_qs
                                     : u"ディスクの空き容量が足りません"_qs);
        }
    }
}

void TestWholeFile::everyFailingStepKeepsTheOldFile()
{
    QFETCH(bool, existing);
    QFETCH(int, step);
    QFETCH(FailingDevice::Kind, kind);
    QFETCH(int, error);
    QFETCH(QString, told);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"OfficeReg.csv"_qs);
    const QByteArray old = "15\r\n16\r\nold file\r\n";
    const QByteArray fresh = QByteArray("15\r\n16\r\n") + QByteArray(5000, 'n');
    if (existing)
        QVERIFY(writeBytes(path, old));

    // The replacement that goes through takes these steps and no others.
    {
        QTemporaryDir other;
        const FailingDevice counting;
        QVERIFY(WholeFile::replace(other.filePath(u"OfficeReg.csv"_qs), fresh).ok());
        QCOMPARE(counting.kinds().value(step), kind);
        QCOMPARE(counting.steps(), 4);
    }

    Status replaced = Status::success();
    {
        // A failing write lets some of its bytes through first, as a disk filling up does.
        const FailingDevice device(FailingDevice::Plan{step, 100, error, false});
        replaced = WholeFile::replace(path, fresh);
        QCOMPARE(device.steps(), step + 1);
    }

    QVERIFY(!replaced.ok());
    QVERIFY2(replaced.reason().contains(told), qPrintable(replaced.reason()));
    // The file, or the folder whose sync failed.
    const QString named = kind == FailingDevice::Kind::FolderSync ? dir.path() : path;
    QVERIFY2(replaced.reason().contains(QDir::toNativeSeparators(named)),
             qPrintable(replaced.reason()));
    if (kind == FailingDevice::Kind::FolderSync) {
        // Only the folder's sync failed: the new file is in place, whole, and the failure is
        // told all the same, since its name may not outlast a power cut.
        QCOMPARE(bytesOf(path), fresh);
    } else if (existing) {
        QCOMPARE(bytesOf(path), old);
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
    // No temporary is left beside it.
    QCOMPARE(namesIn(dir.path()), existing || kind == FailingDevice::Kind::FolderSync
                                      ? QStringList{u"OfficeReg.csv"_qs}
                                      : QStringList());
}

void TestWholeFile::reportsAPathThatCannotBeWritten()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_qs));
    const Status intoFolder = WholeFile::replace(dir.filePath(u"folder"_qs), QByteArray("x"));
    QVERIFY(!intoFolder.ok());
    const Status missing = WholeFile::replace(dir.filePath(u"none/out.csv"_qs), QByteArray("x"));
    QVERIFY(!missing.ok());
    QVERIFY(missing.reason().contains(u"out.csv"_qs));
}

void TestWholeFile::keepsCopiesUnderNewNames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"OfficeReg.csv"_qs);
    const QStringList names{u"OfficeReg.csv.bak"_qs, u"OfficeReg.csv.2.bak"_qs,
                            u"OfficeReg.csv.3.bak"_qs};
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray bytes = "version " + QByteArray::number(i);
        QVERIFY(WholeFile::replace(path, bytes).ok());
        const Result<QString> kept = WholeFile::keepCopy(path);
        QVERIFY2(kept.ok(), qPrintable(kept.reason()));
        QCOMPARE(kept.value(), dir.filePath(names[i]));
        QCOMPARE(bytesOf(kept.value()), bytes);
    }
    // Every earlier copy is still as it was; nothing else was left behind.
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(bytesOf(dir.filePath(names[i])), "version " + QByteArray::number(i));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

void TestWholeFile::copyThatCannotBeMadeLeavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"OfficeReg.csv"_qs));
    const Result<QString> ofFolder = WholeFile::keepCopy(dir.filePath(u"OfficeReg.csv"_qs));
    QVERIFY(!ofFolder.ok());
    QVERIFY2(ofFolder.reason().contains(u"OfficeReg.csv"_qs), qPrintable(ofFolder.reason()));
    const Result<QString> missing = WholeFile::keepCopy(dir.filePath(u"none.csv"_qs));
    QVERIFY(!missing.ok());
#ifdef Q_OS_LINUX
    // A disk too full for the copy: no copy, not even a part of one.
    const QString path = dir.filePath(u"big.csv"_qs);
    QVERIFY(WholeFile::replace(path, QByteArray(100000, 'b')).ok());
    Result<QString> kept = Result<QString>::failure(QString());
    {
        const FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        kept = WholeFile::keepCopy(path);
    }
    QVERIFY(!kept.ok());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"big.csv"_qs});
#endif
}

void TestWholeFile::failingDeviceIsOnlyItsOwnThreads()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"OfficeReg.csv"_qs);
    QVERIFY(WholeFile::replace(path, QByteArray("old")).ok());
    Status here = Status::success();
    Status there = Status::failure(QString());
    {
        // Every step fails, as on a disk that is gone, but only on this thread.
        const FailingDevice device(FailingDevice::Plan{0, 0, EIO, true});
        here = WholeFile::replace(path, QByteArray("from here"));
        std::unique_ptr<QThread> other(
            QThread::create([&] { there = WholeFile::replace(path, QByteArray("from there")); }));
        other->start();
        QVERIFY(other->wait(60000));
        QVERIFY(device.steps() > 0);
    }
    QVERIFY(!here.ok());
    QVERIFY2(here.reason().contains(u"ディスクの読み書きでエラーが発生しました"_qs),
             qPrintable(here.reason()));
    QVERIFY2(there.ok(), qPrintable(there.reason()));
    QCOMPARE(bytesOf(path), QByteArray("from there"));
    // Gone with its scope: the steps are the system's again.
    QVERIFY(WholeFile::replace(path, QByteArray("after")).ok());
    QCOMPARE(bytesOf(path), QByteArray("after"));
}

QTEST_APPLESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
