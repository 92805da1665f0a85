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

class TestWholeFile final : public QObject {
    Q_OBJECT

private slots:
    void replacesAWholeFile();
    void failedWriteKeepsTheOldFile();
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
