// A connection string as an office writes it, read as libpq reads it (the connection is made
// from the same text), and a password never taken.

#include "core/server/ConnectionString.h"

#include <QStringList>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Checks ConnectionString::parse both ways: accepted texts become a keyword map, and refused texts
// fail with a reason.
class ConnectionStringTest final : public QObject {
    Q_OBJECT

private slots:
    // The expected options are listed in keyword order, because the QMap that parse returns
    // iterates by key. For example, "host=… dbname=… user=…" comes back as "dbname=… host=…
    // user=…".
    void parsed_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("options"); // keyword=value, by keyword

        QTest::newRow("keywords") << u"host=db.example.jp dbname=miltona user=sato"_s
                                  << u"dbname=miltona host=db.example.jp user=sato"_s;
        QTest::newRow("tls as given") << u"host=db.example.jp dbname=miltona sslmode=verify-full"_s
                                      << u"dbname=miltona host=db.example.jp sslmode=verify-full"_s;
        // A URI's parts become keywords: the user before @, the host, the port, the path as
        // dbname, and each query parameter as its own keyword.
        QTest::newRow("uri") << u"postgresql://sato@db.example.jp:5433/miltona?sslmode=require"_s
                             << u"dbname=miltona host=db.example.jp port=5433 sslmode=require "
                                u"user=sato"_s;
        // Percent escapes are decoded into the host, user and database name. An escaped slash lets
        // the host be a socket folder.
        QTest::newRow("uri with escapes")
            << u"postgresql://%E4%BD%90%E8%97%A4@%2Fvar%2Frun%2Fpostgresql/%E5%8F%B0%E5%B8%B3"_s
            << u"dbname=台帳 host=/var/run/postgresql user=佐藤"_s;
        // Quotes and backslashes are libpq's: the value is what they stand for.
        QTest::newRow("quoted value")
            << uR"(host='my host' application_name='O\'Brien \\ desk; x')"_s
            << uR"(application_name=O'Brien \ desk; x host=my host)"_s;
        QTest::newRow("service file") << u"service=office"_s << u"service=office"_s;
        // An empty text parses to an empty map, and parsing still succeeds.
        QTest::newRow("nothing: libpq's defaults") << QString() << QString();
    }

    void parsed()
    {
        QFETCH(QString, conninfo);
        const Result<QMap<QString, QString>> options = ConnectionString::parse(conninfo);
        QVERIFY2(options.ok(), qPrintable(options.reason()));
        QStringList pairs;
        // Each entry becomes keyword=value, and the pairs are joined with single spaces to compare
        // against the options column.
        for (auto i = options.value().cbegin(); i != options.value().cend(); ++i)
            pairs << i.key() + u'=' + i.value();
        QTEST(pairs.join(u' '), "options");
    }

    void refused_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("message");

        QTest::newRow("password") << u"host=db dbname=miltona password=secret"_s
                                  << u"パスワードを書かないでください"_s;
        QTest::newRow("password in a uri")
            << u"postgresql://sato:secret@db/miltona"_s << u"パスワードを書かないでください"_s;
        // The _s literal keeps the embedded NUL, so the text reaches parse whole. The NUL reason
        // is expected here, not the password one.
        QTest::newRow("nul") << u"host=db\0 password=x"_s << u"NUL文字"_s;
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
        const Result<QMap<QString, QString>> options = ConnectionString::parse(conninfo);
        QVERIFY(!options.ok());
        // Only part of the reason is matched, so the rest of the message may change without
        // breaking the test.
        QVERIFY2(options.reason().contains(message), qPrintable(options.reason()));
    }
};

QTEST_GUILESS_MAIN(ConnectionStringTest)
#include "tst_connectionstring.moc"
