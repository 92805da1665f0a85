#include "core/store/WholeFile.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {} // namespace

class TestWholeFile final : public QObject {
    Q_OBJECT

private slots:
    void replacesAWholeFile();
    void failedWriteKeepsTheOldFile();
    void reportsAPathThatCannotBeWritten();
    void keepsCopiesUnderNewNames();
    void copyThatCannotBeMadeLeavesNothing();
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

QTEST_APPLESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
