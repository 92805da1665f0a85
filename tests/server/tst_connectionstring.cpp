// What reaches Qt's PostgreSQL driver from a connection string as an office writes it: the
// host, the database and the user through the driver's own quoting, every other option quoted
// here, a password never.

#include "core/server/ConnectionString.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class ConnectionStringTest final : public QObject {
    Q_OBJECT

private slots:
    void parsed_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("options");

        QTest::newRow("keywords") << u"host=db.example.jp dbname=miltona user=sato"_s
                                  << u"db.example.jp"_s << u"miltona"_s << u"sato"_s << QString();
        QTest::newRow("tls as given")
            << u"host=db.example.jp dbname=miltona sslmode=verify-full"_s << u"db.example.jp"_s
            << u"miltona"_s << QString() << u" sslmode='verify-full'"_s;
        QTest::newRow("uri") << u"postgresql://sato@db.example.jp:5433/miltona?sslmode=require"_s
                             << u"db.example.jp"_s << u"miltona"_s << u"sato"_s
                             << u" port='5433' sslmode='require'"_s;
        QTest::newRow("uri with escapes")
            << u"postgresql://%E4%BD%90%E8%97%A4@%2Fvar%2Frun%2Fpostgresql/%E5%8F%B0%E5%B8%B3"_s
            << u"/var/run/postgresql"_s << u"台帳"_s << u"佐藤"_s << QString();
        QTest::newRow("socket folder and port") << u"host=/tmp/pg port=54321"_s << u"/tmp/pg"_s
                                                << QString() << QString() << u" port='54321'"_s;
        // Quotes and backslashes reach libpq as the value they were.
        QTest::newRow("quoted value")
            << uR"(host='my host' application_name='O\'Brien \\ desk')"_s << u"my host"_s
            << QString() << QString() << uR"( application_name='O\'Brien \\ desk')"_s;
        QTest::newRow("service file")
            << u"service=office"_s << QString() << QString() << QString() << u" service='office'"_s;
        QTest::newRow("nothing: libpq's defaults")
            << QString() << QString() << QString() << QString() << QString();
    }

    void parsed()
    {
        QFETCH(QString, conninfo);
        const Result<ConnectionString::Options> options = ConnectionString::parse(conninfo);
        QVERIFY2(options.ok(), qPrintable(options.reason()));
        QTEST(options.value().host, "host");
        QTEST(options.value().database, "database");
        QTEST(options.value().user, "user");
        QTEST(options.value().connectOptions, "options");
    }

    void refused_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("message");

        QTest::newRow("password") << u"host=db dbname=miltona password=secret"_s
                                  << u"パスワードを書かないでください"_s;
        QTest::newRow("password in a uri")
            << u"postgresql://sato:secret@db/miltona"_s << u"パスワードを書かないでください"_s;
        // The driver would turn it into a space and connect with another value.
        QTest::newRow("semicolon in an option")
            << u"host=db application_name='a;b'"_s << u"「application_name」の値にセミコロン"_s;
        QTest::newRow("unterminated quote")
            << u"host='db dbname=miltona"_s << u"接続文字列として読めません"_s;
        QTest::newRow("unknown keyword") << u"hots=db"_s << u"接続文字列として読めません"_s;
        QTest::newRow("unknown uri parameter")
            << u"postgresql://db/x?colour=blue"_s << u"接続文字列として読めません"_s;
    }

    void refused()
    {
        QFETCH(QString, conninfo);
        QFETCH(QString, message);
        const Result<ConnectionString::Options> options = ConnectionString::parse(conninfo);
        QVERIFY(!options.ok());
        QVERIFY2(options.reason().contains(message), qPrintable(options.reason()));
    }
};

QTEST_GUILESS_MAIN(ConnectionStringTest)
#include "tst_connectionstring.moc"
