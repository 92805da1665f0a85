#include "core/store/WholeFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWholeFile final : public QObject {
    Q_OBJECT

private slots:
    void replacesAWholeFile();
    void failedWriteKeepsTheOldFile();
    void reportsAPathThatCannotBeWritten();
};

void TestWholeFile::replacesAWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out"_qs);
    QVERIFY(WholeFile::replace(path, QByteArray(1000, 'x')).ok());
    QVERIFY(WholeFile::replace(path, QByteArray("short")).ok());
    QCOMPARE(contents(path), QByteArray("short"));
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
    QCOMPARE(contents(path), QByteArray("old contents"));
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

QTEST_APPLESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
