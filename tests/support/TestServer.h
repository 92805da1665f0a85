#pragma once

#include <QString>

#include <memory>

class ServerConnection;

// A PostgreSQL cluster of the tests' own, made and removed by tests/support/pg-cluster.sh: a
// folder under /tmp, a Unix socket there, no TCP, trust authentication.
class TestCluster final {
public:
    // Starts a new cluster. Nothing when it could not be started; reason says why, and missing
    // whether that is because PostgreSQL is not installed.
    static std::unique_ptr<TestCluster> start(QString& reason, bool& missing);
    ~TestCluster(); // stops the server and removes the folder
    TestCluster(const TestCluster&) = delete;
    TestCluster& operator=(const TestCluster&) = delete;

    // The superuser's connection string, to the database "postgres".
    const QString& conninfo() const { return m_conninfo; }

    // Stops the server at once, as a power cut would (pg_ctl -m immediate), and starts it again.
    bool halt();
    bool resume();

private:
    TestCluster(QString folder, QString conninfo);
    QString m_folder;
    QString m_conninfo;
};

// The server the tests of a run share: the one scripts/test.sh started (its connection string
// in MILTONA_TEST_PG), else a cluster started for this test program alone. Every test works in
// a database of its own (Database), and logs in as a clerk through a role of its own (Clerk).
class TestServer final {
public:
    // The shared server; nothing when there is none, with the reason. missing: PostgreSQL is not
    // installed here, the one case in which the server tests are skipped.
    static TestServer* instance(QString& reason, bool& missing);

    // The superuser's connection string to the database "postgres".
    const QString& conninfo() const { return m_conninfo; }

    // A database made for one test and dropped when it goes.
    class Database final {
    public:
        Database(const TestServer& server, QString name);
        ~Database();
        Database(const Database&) = delete;
        Database& operator=(const Database&) = delete;
        const QString& name() const { return m_name; }
        // As the superuser (who owns the ledger after server init).
        QString conninfo() const;
        // As another role.
        QString conninfoAs(const QString& role) const;

    private:
        const TestServer& m_server;
        QString m_name;
    };
    // Nothing when it could not be made; reason says why.
    std::unique_ptr<Database> newDatabase(QString& reason) const;

    // A login role that is a member of miltona_clerk (made by server init), dropped when it
    // goes.
    class Clerk final {
    public:
        Clerk(const TestServer& server, QString name);
        ~Clerk();
        Clerk(const Clerk&) = delete;
        Clerk& operator=(const Clerk&) = delete;
        const QString& name() const { return m_name; }

    private:
        const TestServer& m_server;
        QString m_name;
    };
    std::unique_ptr<Clerk> newClerk(QString& reason) const;

    // Runs a statement as the superuser on the database "postgres"; the reason on failure.
    QString runAsAdmin(const QString& sql) const;

private:
    explicit TestServer(QString conninfo) : m_conninfo(std::move(conninfo)) {}
    QString uniqueName(const QString& prefix) const;

    QString m_conninfo;
    std::unique_ptr<TestCluster> m_own;
};
