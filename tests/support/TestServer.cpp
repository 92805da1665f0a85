/*
 * Drives pg-cluster.sh through bash to start, query, halt, resume and stop a PostgreSQL cluster,
 * and hands the tests one server per process. TestServer::instance uses the connection string in
 * MILTONA_TEST_PG when set; otherwise it starts a TestCluster and keeps it in m_own. The server or
 * the failure is cached in statics, so only the first call does the work. Database and Clerk get a
 * name from uniqueName, are created and dropped through runAsAdmin, and keep a reference to their
 * TestServer.
 */
#include "support/TestServer.h"

#include "core/server/ServerConnection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtGlobal>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace {

// Exit status of pg-cluster.sh start when initdb and pg_ctl are not installed.
constexpr int ProgramsMissing = 3;

// Gives trimmed stdout on success and trimmed stderr on failure; exitCode is -1 after a crash or
// after 180 seconds without finishing.
QString runScript(const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(u"bash"_s, QStringList{QStringLiteral(MILTONA_PG_CLUSTER_SCRIPT)} + arguments);
    if (!process.waitForFinished(180'000)) {
        // The process is killed and then waited for, so it is not left running after the timeout.
        process.kill();
        process.waitForFinished();
        *exitCode = -1;
        return u"pg-cluster.sh did not finish"_s;
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (*exitCode != 0)
        return QString::fromUtf8(process.readAllStandardError()).trimmed();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

TestCluster::TestCluster(QString folder, QString conninfo)
    : m_folder(std::move(folder)), m_conninfo(std::move(conninfo))
{}

std::unique_ptr<TestCluster> TestCluster::start(QString& reason, bool& missing)
{
    int code = 0;
    // On success the script prints the cluster's folder, which the later conninfo and stop calls
    // take as their argument.
    const QString folder = runScript({u"start"_s}, &code);
    // Set before the error check, so a successful start reports missing as false.
    missing = code == ProgramsMissing;
    if (code != 0) {
        reason = folder;
        return nullptr;
    }
    const QString conninfo = runScript({u"conninfo"_s, folder}, &code);
    if (code != 0) {
        reason = conninfo;
        // No TestCluster owns this cluster yet, so it is stopped here or it would keep running.
        runScript({u"stop"_s, folder}, &code);
        return nullptr;
    }
    return std::unique_ptr<TestCluster>(new TestCluster(folder, conninfo));
}

TestCluster::~TestCluster()
{
    int code = 0;
    runScript({u"stop"_s, m_folder}, &code);
}

bool TestCluster::halt()
{
    int code = 0;
    runScript({u"halt"_s, m_folder}, &code);
    return code == 0;
}

bool TestCluster::resume()
{
    int code = 0;
    runScript({u"resume"_s, m_folder}, &code);
    return code == 0;
}

TestServer* TestServer::instance(QString& reason, bool& missing)
{
    static std::unique_ptr<TestServer> server;
    static QString failure;
    static bool notInstalled = false;
    // A non-empty failure marks an earlier failed attempt, which is not retried. A server taken
    // from MILTONA_TEST_PG has no m_own, so nothing is stopped for it.
    if (!server && failure.isEmpty()) {
        const QString given = qEnvironmentVariable("MILTONA_TEST_PG");
        if (!given.isEmpty()) {
            server.reset(new TestServer(given));
        } else {
            std::unique_ptr<TestCluster> own = TestCluster::start(failure, notInstalled);
            if (own) {
                server.reset(new TestServer(own->conninfo()));
                server->m_own = std::move(own);
                // Stopped before the program ends, even when a test fails.
                qAddPostRoutine([] { server.reset(); });
            } else if (failure.isEmpty()) {
                // Keeps failure non-empty, so callers get a reason and the start is not tried
                // again.
                failure = u"the test cluster could not be started"_s;
            }
        }
    }
    reason = failure;
    missing = notInstalled;
    return server.get();
}

QString TestServer::uniqueName(const QString& prefix) const
{
    static std::atomic<int> counter{0};
    // With prefix miltona_test, pid 4242 and a third call, this gives miltona_test_4242_3; the pid
    // keeps names apart between test programs that share one server.
    return u"%1_%2_%3"_s.arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
}

QString TestServer::runAsAdmin(const QString& sql) const
{
    // A new connection is opened for each statement.
    Result<std::unique_ptr<ServerConnection>> admin = ServerConnection::open(m_conninfo);
    if (!admin.ok())
        return admin.reason();
    const Status done = admin.value()->execute(sql, {}, u"test setup: "_s);
    return done.ok() ? QString() : done.reason();
}

std::unique_ptr<TestServer::Database> TestServer::newDatabase(QString& reason) const
{
    const QString name = uniqueName(u"miltona_test"_s);
    reason = runAsAdmin(u"CREATE DATABASE "_s + name);
    if (!reason.isEmpty())
        return nullptr;
    return std::make_unique<Database>(*this, name);
}

TestServer::Database::Database(const TestServer& server, QString name)
    : m_server(server), m_name(std::move(name))
{}

TestServer::Database::~Database()
{
    // WITH (FORCE) ends any sessions a test left open, which would otherwise keep the drop from
    // going through.
    const QString failed = m_server.runAsAdmin(u"DROP DATABASE "_s + m_name + u" WITH (FORCE)"_s);
    if (!failed.isEmpty())
        qWarning("could not drop the test database: %s", qPrintable(failed));
}

QString TestServer::Database::conninfo() const
{
    return m_server.conninfo() + u" dbname="_s + m_name;
}

QString TestServer::Database::conninfoAs(const QString& role) const
{
    return conninfo() + u" user="_s + role;
}

std::unique_ptr<TestServer::Clerk> TestServer::newClerk(QString& reason) const
{
    const QString name = uniqueName(u"miltona_test_clerk"_s);
    reason = runAsAdmin(u"CREATE ROLE "_s + name + u" LOGIN IN ROLE miltona_clerk"_s);
    if (!reason.isEmpty())
        return nullptr;
    return std::make_unique<Clerk>(*this, name);
}

TestServer::Clerk::Clerk(const TestServer& server, QString name)
    : m_server(server), m_name(std::move(name))
{}

TestServer::Clerk::~Clerk()
{
    const QString failed = m_server.runAsAdmin(u"DROP ROLE "_s + m_name);
    if (!failed.isEmpty())
        qWarning("could not drop the test role: %s", qPrintable(failed));
}
