// The tool writes a record's list row straight from its bytes where it can and through the list's
// texts where it must. Both ways must give what the window's export and list give for the same
// bytes: CsvExport::build over ListTexts::rowTexts. So must the records it writes as JSON: from
// the bytes, as the decoded record gives them. The cases are bytes at the edges of code page 932
// in a text field.
#include "core/ledger/ListTexts.h"
#include "core/maintenance/CsvExport.h"
#include "core/maintenance/LedgerJson.h"
#include "core/maintenance/ListRowBytes.h"
#include "core/store/LedgerRecord.h"
#include "support/SampleRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestStreamedRows final : public QObject {
    Q_OBJECT

private slots:
    void rowsMatchTheListTexts_data();
    void rowsMatchTheListTexts();
    void recordsMatchTheDecodedRecord_data() { rowsMatchTheListTexts_data(); }
    void recordsMatchTheDecodedRecord();
};

namespace {

// A sample record with the bytes of EntrustName replaced by name, padded with spaces, and the
// same record deleted.
QList<QByteArray> recordsWithName(const QByteArray& name)
{
    const LedgerField& field = ledgerField("EntrustName");
    QByteArray bytes = SampleRecords::record(12).toBytes().value();
    bytes.replace(field.offset, field.size, name + QByteArray(field.size - name.size(), ' '));
    QByteArray deleted = bytes;
    deleted[ledgerField("Deleted").offset] = 1;
    return {bytes, deleted};
}

} // namespace

void TestStreamedRows::rowsMatchTheListTexts_data()
{
    QTest::addColumn<QByteArray>("name"); // the bytes of EntrustName, padded with spaces
    QTest::addColumn<bool>("undecodable");

    const auto row = [](const char* tag, const char* hex, bool undecodable) {
        QTest::newRow(tag) << QByteArray::fromHex(hex) << undecodable;
    };
    row("ascii with quote and backslash", "41225c42", false);
    row("control characters", "0a0d09011f7f", false);
    row("zero bytes", "00000041", false);
    row("half-width katakana", "b1b2b3", false);
    row("trail byte 5C (ソ)", "835c8340", false);
    row("NEC special and IBM extension", "8740ed40fa40fbfc", false);
    row("single bytes 80 A0 FD", "80a0fd", false);
    row("lone lead byte at the end",
        "4142"
        "81",
        true);
    row("lead byte before a space", "8120", true);
    row("byte FF", "41ff42", true);
    row("unassigned pair", "85408540", true);
}

void TestStreamedRows::rowsMatchTheListTexts()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, undecodable);
    // A deleted record as well, which the live-only export leaves out.
    for (const QByteArray& record : recordsWithName(name)) {
        const QList<QStringList> rows{ListTexts::headerTexts(),
                                      ListTexts::rowTexts(LedgerRecord::fromBytes(record))};
        for (const CsvExport::Variant variant :
             {CsvExport::Variant::WithDeleted, CsvExport::Variant::LiveOnly}) {
            CsvExport::Lines lines(variant);
            QByteArray streamed = lines.header().value();
            QList<Undecodable::Place> places;
            QVERIFY(lines.append(record, 1, streamed, places).ok());
            QCOMPARE(streamed, CsvExport::build(rows, variant).value());
            QCOMPARE(places.size(), CsvExport::undecodableExported(record, rows, variant).size());
        }

        ListRowBytes json(ListRowBytes::Format::Json);
        QByteArray out;
        // Bytes the converter must decide (all undecodable ones, and characters that do not come
        // back as the same bytes) are left to the caller, with nothing written.
        const bool direct = json.append(record, out);
        QVERIFY(!(direct && undecodable));
        if (!direct) {
            QCOMPARE(out, QByteArray());
            continue;
        }
        QJsonParseError error;
        const QJsonArray array = QJsonDocument::fromJson(out, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QStringList texts;
        for (const QJsonValue& value : array)
            texts << value.toString();
        QCOMPARE(texts, rows.at(1));
    }
}

void TestStreamedRows::recordsMatchTheDecodedRecord()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, undecodable);
    for (const QByteArray& record : recordsWithName(name)) {
        const LedgerRecord decoded = LedgerRecord::fromBytes(record);
        Cp932Table table;
        QByteArray out("[\n");
        // As with the rows, what the converter must decide is left to the caller.
        const bool direct = LedgerJson::appendRecord(table, record, out);
        QVERIFY(!(direct && undecodable));
        if (!direct) {
            QCOMPARE(out, QByteArray("[\n"));
            continue;
        }
        QCOMPARE(out, "[\n" + LedgerJson::record(decoded).toUtf8());
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(out.sliced(2), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object.value(u"EntrustName"_s).toString(), decoded.EntrustName);
        QCOMPARE(object.value(u"Deleted"_s).toInt(), int(decoded.Deleted));
    }
}

QTEST_GUILESS_MAIN(TestStreamedRows)
#include "tst_streamedrows.moc"
