#include "core/startup/InstanceLock.h"
#include "core/store/DataFolder.h"
#include "support/FileBytes.h"
#include "support/ReadOnlyPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <iostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Another copy of the program, as far as the lock is concerned: this test executable started
// with --hold-lock FOLDER takes the folder's lock, says "locked" and keeps it until its
// standard input closes.
int holdLock(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    InstanceLock lock{DataFolder(QString::fromLocal8Bit(argv[2]))};
    if (!lock.tryLock()) {
        std::cout << "refused" << std::endl;
        return 1;
    }
    std::cout << "locked" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

const QString AlreadyRunning = u"Miltona は既にこのデータフォルダーで起動しています。"_s;

} // namespace

class TestInstanceLock final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondCopyOnTheSameFolderIsRefused();
    void otherFolderIsFine();
    void lockGoesWithItsHolder();
    void lockOfAKilledCopyDoesNotBlock();
    void heldTwiceInOneCopyIsStillHeld();
    void lockNamingNoRunningCopyIsTakenOver_data();
    void lockNamingNoRunningCopyIsTakenOver();
    void folderThatCannotBeWrittenIsToldAsReadOnly();

private:
    // Starts the holding copy and waits until it holds the folder.
    bool startHolder(const QString& folder);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folderA;
    QString m_folderB;
    QProcess m_holder;
};

void TestInstanceLock::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folderA = m_dir->filePath(u"A"_s);
    m_folderB = m_dir->filePath(u"B"_s);
    QVERIFY(QDir().mkpath(m_folderA));
    QVERIFY(QDir().mkpath(m_folderB));
}

void TestInstanceLock::cleanup()
{
    if (m_holder.state() != QProcess::NotRunning) {
        m_holder.kill();
        m_holder.waitForFinished();
    }
    m_dir.reset();
}

bool TestInstanceLock::startHolder(const QString& folder)
{
    m_holder.start(QCoreApplication::applicationFilePath(), {u"--hold-lock"_s, folder});
    if (!m_holder.waitForStarted())
        return false;
    while (!m_holder.canReadLine()) {
        if (!m_holder.waitForReadyRead(10000))
            return false;
    }
    return m_holder.readLine().trimmed() == "locked";
}

void TestInstanceLock::secondCopyOnTheSameFolderIsRefused()
{
    QVERIFY(startHolder(m_folderA));
    InstanceLock lock{DataFolder(m_folderA)};
    QVERIFY(!lock.tryLock());
    QVERIFY(!lock.isLocked());
    QVERIFY2(lock.refusal().startsWith(AlreadyRunning), qPrintable(lock.refusal()));
    QVERIFY(lock.refusal().contains(QDir::toNativeSeparators(m_folderA)));
}

void TestInstanceLock::otherFolderIsFine()
{
    QVERIFY(startHolder(m_folderA));
    InstanceLock lock{DataFolder(m_folderB)};
    QVERIFY(lock.tryLock());
    QVERIFY(lock.refusal().isEmpty());
}

void TestInstanceLock::lockGoesWithItsHolder()
{
    const QString lockFile = QDir(m_folderA).filePath(InstanceLock::fileName());
    QVERIFY(startHolder(m_folderA));
    QVERIFY(QFile::exists(lockFile));
    m_holder.closeWriteChannel();
    QVERIFY(m_holder.waitForFinished());
    QCOMPARE(m_holder.exitCode(), 0);
    QVERIFY(!QFile::exists(lockFile));

    InstanceLock lock{DataFolder(m_folderA)};
    QVERIFY(lock.tryLock());
    {
        InstanceLock second{DataFolder(m_folderA)};
        QVERIFY(!second.tryLock());
    }
    QVERIFY(QFile::exists(lockFile));
}

void TestInstanceLock::lockOfAKilledCopyDoesNotBlock()
{
    const QString lockFile = QDir(m_folderA).filePath(InstanceLock::fileName());
    QVERIFY(startHolder(m_folderA));
    m_holder.kill();
    QVERIFY(m_holder.waitForFinished());
    // A copy that did not end properly leaves its lock file behind ...
    QVERIFY(QFile::exists(lockFile));
    // ... which must not keep the office out of its own data.
    InstanceLock lock{DataFolder(m_folderA)};
    QVERIFY2(lock.tryLock(), qPrintable(lock.refusal()));
}

void TestInstanceLock::heldTwiceInOneCopyIsStillHeld()
{
    InstanceLock lock{DataFolder(m_folderA)};
    QVERIFY(lock.tryLock());
    QVERIFY(lock.tryLock());
    QVERIFY(lock.isLocked());
}

void TestInstanceLock::lockNamingNoRunningCopyIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("lock"); // the lock file as a copy left it
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("asked"); // refused as another computer's, for the user to decide
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    QTest::newRow("empty, as a kill while it was created leaves it")
        << QByteArray() << true << false;
    QTest::newRow("garbage") << QByteArray("\x01\x02 not a lock\n") << true << false;
    QTest::newRow("a process number and nothing else") << QByteArray("12") << true << false;
    QTest::newRow("no such process on this computer")
        << QByteArray("2147483000\nmiltona\n" + host + "\n") << true << false;
    QTest::newRow("a running process of another program on this computer")
        << QByteArray("1\nmiltona\n" + host + "\n") << true << false;
    // Left before a restart by a copy whose process number this one got again.
    QTest::newRow("this process's own number")
        << QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
               QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\n" +
               host + "\n"
        << true << false;
    QTest::newRow("another computer")
        << QByteArray("4000000\nmiltona\nold-office-pc\n") << false << true;
}

void TestInstanceLock::lockNamingNoRunningCopyIsTakenOver()
{
    QFETCH(QByteArray, lock);
    QFETCH(bool, taken);
    QFETCH(bool, asked);
    const QString lockFile = QDir(m_folderA).filePath(InstanceLock::fileName());
    QVERIFY(writeBytes(lockFile, lock));

    InstanceLock instance{DataFolder(m_folderA)};
    QCOMPARE(instance.tryLock(), taken);
    QCOMPARE(instance.isHeldByAnotherComputer(), asked);
    QVERIFY(!instance.isFolderReadOnly());
    if (taken) {
        // Held now: a second copy is refused.
        InstanceLock second{DataFolder(m_folderA)};
        QVERIFY(!second.tryLock());
        QVERIFY2(second.refusal().startsWith(AlreadyRunning), qPrintable(second.refusal()));
    } else {
        QVERIFY(QFile::exists(lockFile));
    }
}

void TestInstanceLock::folderThatCannotBeWrittenIsToldAsReadOnly()
{
    const ReadOnlyPath locked(m_folderA);
    if (!locked.active())
        QSKIP("this system cannot make it read-only");
    InstanceLock lock{DataFolder(m_folderA)};
    QVERIFY(!lock.tryLock());
    QVERIFY(lock.isFolderReadOnly());
    QVERIFY(!lock.isHeldByAnotherComputer());
    QVERIFY2(lock.readOnlyNotice().contains(QDir::toNativeSeparators(m_folderA)),
             qPrintable(lock.readOnlyNotice()));
}

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0)
        return holdLock(argc, argv);
    QCoreApplication app(argc, argv);
    TestInstanceLock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instancelock.moc"
