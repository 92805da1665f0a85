#include "core/startup/InstanceLock.h"
#include "core/store/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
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
