// history and check run as processes on a data folder whose change history (Vandrel_Changes.dat)
// is built here byte by byte from the written layout of its header and entries, so that what the
// tests expect comes from that layout and from tables, not from the code that writes the file.

#include "cli/ToolFixtures.h"
#include "support/FileBytes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QtEndian>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// One entry of the change history before it is chained.
struct Entry {
    quint8 kind = 1;       // 1 登録, 2 修正, 3 削除, 4 復元, 5 年度更新
    quint8 file = 1;       // 1 data file, 2 history file, 3 year file
    quint8 timeliness = 0; // 0 in time, 1 late, 2 no date, 3 none
    // 0 for the 年度更新 entry in renewedLife, which names no record.
    qint32 record = 1;
    QDateTime when; // with the offset it was made at
    QByteArray user = "tanaka";
    QByteArray computer = "OFFICE-PC";
    QByteArray note;
    QByteArray before; // 296 bytes or none
    QByteArray after;  // 296 bytes or none
    // A SHA-256 of a closed year's ledger. Only the 年度更新 entry carries one, and it sets bit 4 of
    // the entry's parts.
    QByteArray yearDigest;
};

// Writes the value's bytes least significant first, so every multi-byte field of the change
// history is little-endian whatever the host's byte order.
template <typename T> void append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// "MLCH", version 1, header length 16, eight zero bytes.
QByteArray changeHeader()
{
    return QByteArray("MLCH") + hx("0100") + hx("1000") + QByteArray(8, '\0');
}

// The entry's bytes at its place in the chain, its own digest last.
QByteArray entryBytes(const Entry& e, quint32 sequence, const QByteArray& previous)
{
    // Bit 1 marks a before image, bit 2 an after image and bit 4 a year digest, so a registration
    // gives 2, an amendment 3 and the 年度更新 entry 4.
    const quint8 parts = (e.before.isEmpty() ? 0 : 1) | (e.after.isEmpty() ? 0 : 2) |
                         (e.yearDigest.isEmpty() ? 0 : 4);
    // The 72 covers the fixed fields up to and including the previous entry's 32-byte digest, and
    // the final 32 is the entry's own digest. For example, registerA has a 6-byte user, a 9-byte
    // computer and a 296-byte after image, so 72 + 6 + 9 + 296 + 32 = 415.
    const qsizetype length = 72 + e.user.size() + e.computer.size() + e.note.size() +
                             e.before.size() + e.after.size() + e.yearDigest.size() + 32;
    QByteArray out("MLCE");
    append<quint32>(out, quint32(length));
    append<quint32>(out, sequence);
    append<quint8>(out, e.kind);
    append<quint8>(out, e.file);
    append<quint8>(out, e.timeliness);
    append<quint8>(out, parts);
    append<qint32>(out, e.record);
    // The instant in UTC milliseconds. The offset that follows is what lets history print the
    // local time, for example 10:00 at +09:00 is stored as 01:00 UTC plus 32400.
    append<qint64>(out, e.when.toMSecsSinceEpoch());
    append<qint32>(out, e.when.offsetFromUtc());
    append<quint16>(out, quint16(e.user.size()));
    append<quint16>(out, quint16(e.computer.size()));
    append<quint16>(out, quint16(e.note.size()));
    // Two zero bytes close the fixed part, which brings it to the 40 bytes before the previous
    // digest.
    append<quint16>(out, 0);
    // The previous entry's digest comes first and the variable parts follow in a fixed order. The
    // three text lengths and the parts bits above are what let a reader find where each part ends.
    out += previous + e.user + e.computer + e.note + e.before + e.after + e.yearDigest;
    // The own digest covers every byte before it, including the previous digest, so changing any
    // earlier byte of the entry or of the chain breaks it.
    out += sha256(out);
    // Checks that the declared length agrees with the bytes actually written.
    Q_ASSERT(out.size() == length);
    return out;
}

// Each entry's bytes, numbered from 1 and chained to the one before.
QList<QByteArray> chained(const QList<Entry>& entries)
{
    QList<QByteArray> all;
    // The first entry chains to 32 zero bytes, because it has no entry before it.
    QByteArray previous(32, '\0');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        all << entryBytes(entries[i], quint32(i + 1), previous);
        // The next entry's previous digest is this entry's own digest, which is its last 32 bytes.
        previous = all.last().right(32);
    }
    return all;
}

// Reads the text as a wall-clock time with no offset and then places it in a fixed UTC-offset
// zone. For example, "2018-06-01T08:15:00" with -12600 prints as 08:15:00-03:30.
QDateTime at(const char* localTime, int offsetSeconds)
{
    QDateTime when = QDateTime::fromString(QString::fromLatin1(localTime), Qt::ISODate);
    when.setTimeZone(QTimeZone(offsetSeconds));
    return when;
}

// 32400 seconds, which history prints as +09:00.
constexpr int Japan = 9 * 3600;

// The records of the life below: A registered, then amended (業務処理 and 摘要); B registered,
// deleted and restored.
Rec recordA()
{
    Rec r;
    r.TurnNum = 1;
    r.EntrustName = hx("8e529363814091be9859"); // 山田　太郎
    r.DoneYear = 30;
    r.DoneMonth = 4;
    r.DoneDay = 15;
    return r;
}

Rec recordA1()
{
    Rec r = recordA();
    // The fields are padded when they are stored: JSON shows "refiled" filled out to 30 characters
    // and "corrected" to 80.
    r.WorkDisposal = "refiled";
    r.Remarks = "corrected";
    return r;
}

// Built from individual() rather than recordA, so its EntrustName is the padded "Ito" that
// historyAsJson expects.
Rec recordB(qint16 deleted)
{
    Rec r = individual();
    r.TurnNum = 2;
    r.Deleted = deleted;
    r.DoneYear = 30;
    r.DoneMonth = 4;
    r.DoneDay = 20;
    return r;
}

// Five changes to two records of the data file, with the times, users and marks that history
// must print (the table in historyAsCsv_data()).
QList<Entry> life()
{
    // The images are the records as onDisk lays them out. An entry holding an image is 296 bytes
    // longer for each one it holds.
    const QByteArray a = onDisk(recordA());
    const QByteArray a1 = onDisk(recordA1());
    const QByteArray b = onDisk(recordB(0));
    const QByteArray deletedB = onDisk(recordB(1));
    Entry registerA;
    registerA.record = 1;
    registerA.after = a;
    registerA.when = at("2018-04-16T10:00:00", Japan);
    Entry registerB;
    registerB.record = 2;
    registerB.after = b;
    registerB.when = at("2018-04-20T18:05:09", Japan);
    // Left at the default record 1, user tanaka and timeliness 0 except where set, so it reports
    // as 遅延 with another user and computer.
    Entry amendA;
    amendA.kind = 2;
    amendA.timeliness = 1;
    amendA.before = a;
    amendA.after = a1;
    amendA.when = at("2018-06-04T09:30:05", Japan);
    amendA.user = "鈴木";
    amendA.computer = "受付PC";
    // Its time is earlier than the amendment's, yet it stays fourth. History lists entries in
    // chain order, not by time.
    Entry deleteB;
    deleteB.kind = 3;
    deleteB.record = 2;
    deleteB.before = b;
    deleteB.after = deletedB;
    deleteB.when = at("2018-05-31T23:59:59", Japan);
    Entry restoreB;
    restoreB.kind = 4;
    restoreB.timeliness = 1;
    restoreB.record = 2;
    restoreB.before = deletedB;
    restoreB.after = b;
    // An offset of -12600 seconds is -03:30. It shows that each entry keeps its own offset rather
    // than the Japan one used elsewhere.
    restoreB.when = at("2018-06-01T08:15:00", -(3 * 3600 + 1800));
    return {registerA, registerB, amendA, deleteB, restoreB};
}

// The data file and the history file as the five changes leave them.
std::vector<Rec> lifeData()
{
    // After all five changes, record 1 holds the amendment and record 2 is restored, so neither
    // shows as deleted.
    return {recordA1(), recordB(0)};
}

// A period closed by 年度更新 after record 1 was registered, and a new record 1 after it.
QList<Entry> renewedLife()
{
    // Record 1 before the renewal is recordA. After the renewal, record 1 is recordB, so the two
    // share a number but are different records.
    Entry before;
    before.record = 1;
    before.after = onDisk(recordA());
    before.when = at("2019-03-29T11:00:00", Japan);
    Entry renewal;
    renewal.kind = 5;
    // Timeliness 3 makes both the CSV 期限 column and the JSON Timeliness empty, as
    // historyOfOneRecordAfterARenewal checks.
    renewal.timeliness = 3;
    renewal.record = 0;
    renewal.note = "/home/office/処理簿_平成30年度.dat";
    // The digest is of the closed year's whole ledger holding recordA, not of a single record
    // image.
    renewal.yearDigest = sha256(ledger({recordA()}));
    renewal.when = at("2019-04-01T09:00:00", Japan);
    Entry after;
    after.record = 1;
    after.after = onDisk(recordB(0));
    after.when = at("2019-04-02T09:00:00", Japan);
    return {before, renewal, after};
}

// Returns an empty list when the output is not valid JSON or is not an array, so the caller's
// count or sequence comparison fails instead of crashing. An element that is not an object becomes
// an empty object.
QList<QJsonObject> objects(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<QJsonObject> found;
    for (const QJsonValue& value : document.array())
        found << value.toObject();
    return found;
}

// A value that is not an array gives an empty list, which matches the empty changed list of a
// registration.
QStringList strings(const QJsonValue& value)
{
    QStringList texts;
    for (const QJsonValue& item : value.toArray())
        texts << item.toString();
    return texts;
}

} // namespace

// Runs the tool as a separate process on a fresh data folder. Most tests also record each file's
// name and digest before the run, to show that history and check change nothing.
class TestToolHistory final : public QObject {
    Q_OBJECT

private slots:
    void init();

    void historyAsCsv_data();
    void historyAsCsv();
    void historyAsJson();
    void historyOfOneRecordAfterARenewal_data();
    void historyOfOneRecordAfterARenewal();
    void historyOfAFolderWithoutChanges();
    void historyShowsWhatCanBeReadOfADamagedFile();
    void historyRefusesBadArguments_data();
    void historyRefusesBadArguments();
    void checkVerifiesTheChain_data();
    void checkVerifiesTheChain();
    void checkOfAFolderAfterARenewal();
    void checkRefusesTheHistoryOptionForAFolder();
    void historyOutputThatCannotBeWrittenFails();

private:
    // The data folder is a subfolder of the temporary folder, so that an "empty" folder can sit
    // beside it.
    QString folder() const { return m_dir->filePath(u"data"_s); }
    QString data(const QString& name) const { return folder() + u'/' + name; }
    void writeFile(const QString& name, const QByteArray& bytes) const;
    // The data folder: data file and history file holding records, the change history its
    // entries' bytes after the header.
    void writeFolder(const std::vector<Rec>& records, const QList<QByteArray>& entries) const;
    QStringList folderFiles() const;

    // Replaced by init before each test function and data row. Resetting the pointer destroys the
    // previous folder together with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestToolHistory::init()
{
    // A fresh folder each time keeps one row's damaged files out of the next row.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(u"data"_s));
}

void TestToolHistory::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile out(data(name));
    // A fixture that cannot be written stops the whole test run, instead of leaving a test to
    // report on files that were never written.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(name));
}

void TestToolHistory::writeFolder(const std::vector<Rec>& records,
                                  const QList<QByteArray>& entries) const
{
    writeFile(u"Vandrel01.dat"_s, ledger(records));
    // The history file gets a copy of the records with Deleted cleared. The data file keeps the
    // records as given.
    std::vector<Rec> kept = records;
    for (Rec& r : kept)
        r.Deleted = 0; // the history file takes no deletion
    writeFile(u"Vandrel_Bup.dat"_s, ledger(kept));
    // The entries are joined directly after the 16-byte header, with nothing between them. The
    // header states that 16-byte length.
    writeFile(u"Vandrel_Changes.dat"_s, changeHeader() + entries.join());
}

QStringList TestToolHistory::folderFiles() const
{
    // Lists each file, hidden ones included, sorted by name with the SHA-256 of its bytes.
    // Comparing two lists therefore catches any write, any new file and any removed file.
    QStringList files;
    for (const QFileInfo& file :
         QDir(folder()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        files << file.fileName() + u' ' +
                     QString::fromLatin1(sha256(bytesOf(file.filePath())).toHex());
    return files;
}

void TestToolHistory::historyAsCsv_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("lines"); // after the header, CR LF each

    const QString registerA = u"\"1\",\"2018-04-16T10:00:00+09:00\",\"tanaka\",\"OFFICE-PC\","
                              u"\"登録\",\"データファイル\",\"1\",\"期限内\",\"\",\"\""_s;
    const QString registerB = u"\"2\",\"2018-04-20T18:05:09+09:00\",\"tanaka\",\"OFFICE-PC\","
                              u"\"登録\",\"データファイル\",\"2\",\"期限内\",\"\",\"\""_s;
    const QString amendA = u"\"3\",\"2018-06-04T09:30:05+09:00\",\"鈴木\",\"受付PC\",\"修正\","
                           u"\"データファイル\",\"1\",\"遅延\",\"業務処理、摘要\",\"\""_s;
    const QString deleteB = u"\"4\",\"2018-05-31T23:59:59+09:00\",\"tanaka\",\"OFFICE-PC\","
                            u"\"削除\",\"データファイル\",\"2\",\"期限内\",\"削除\",\"\""_s;
    const QString restoreB = u"\"5\",\"2018-06-01T08:15:00-03:30\",\"tanaka\",\"OFFICE-PC\","
                             u"\"復元\",\"データファイル\",\"2\",\"遅延\",\"削除\",\"\""_s;
    // The rows appear in sequence order even though entry 4 is dated before entry 3.
    QTest::newRow("every change") << QStringList()
                                  << QStringList{registerA, registerB, amendA, deleteB, restoreB};
    QTest::newRow("record 1") << QStringList{u"--record"_s, u"1"_s}
                              << QStringList{registerA, amendA};
    // The full-width ２ must be read as record 2.
    QTest::newRow("record 2, typed in full-width digits")
        << QStringList{u"--record"_s, u"２"_s} << QStringList{registerB, deleteB, restoreB};
}

void TestToolHistory::historyAsCsv()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    writeFolder(lifeData(), chained(life()));
    // Taken after the fixture is written, so that any write made by history itself shows up in the
    // comparison at the end.
    const QStringList before = folderFiles();

    const Outcome run =
        runTool(QStringList{u"history"_s, folder(), u"--format"_s, u"csv"_s} + options);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.err, QByteArray());
    const QString header =
        u"\"通し番号\",\"日時\",\"ユーザー\",\"コンピューター\",\"種類\","
        u"\"ファイル\",\"レコード\",\"期限\",\"変更した項目\",\"年度ファイル\""_s;
    // CSV lines end in CR LF, the last one included, and the header comes first even when a filter
    // leaves few rows.
    QCOMPARE(QString::fromUtf8(run.out), (QStringList{header} + lines).join(u"\r\n"_s) + u"\r\n"_s);
    // Reading the history must not create, change or remove any file in the folder.
    QCOMPARE(folderFiles(), before);
}

void TestToolHistory::historyAsJson()
{
    writeFolder(lifeData(), chained(life()));

    const Outcome run = runTool({u"history"_s, folder()});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.err, QByteArray());
    const QList<QJsonObject> entries = objects(run.out);
    QCOMPARE(entries.size(), 5);

    // One row per entry, in sequence order. A registration has no before image, so nameBefore is
    // empty for it.
    struct Expected {
        int sequence;
        QString time, user, computer, kind;
        int record;
        QString timeliness;
        bool late;
        QStringList changed;
        QString nameBefore, nameAfter; // EntrustName; empty: no record
        int deletedAfter;
    };
    // The field's 30 bytes as 30 characters: the name's 5, then spaces.
    const QString yamada = u"山田　太郎"_s + QString(25, u' ');
    // individual's name padded to the field's 30 characters: 3 letters and 27 spaces.
    const QString ito = u"Ito"_s + QString(27, u' ');
    const QList<Expected> table{
        {1,
         u"2018-04-16T10:00:00+09:00"_s,
         u"tanaka"_s,
         u"OFFICE-PC"_s,
         u"登録"_s,
         1,
         u"期限内"_s,
         false,
         {},
         {},
         yamada,
         0},
        {2,
         u"2018-04-20T18:05:09+09:00"_s,
         u"tanaka"_s,
         u"OFFICE-PC"_s,
         u"登録"_s,
         2,
         u"期限内"_s,
         false,
         {},
         {},
         ito,
         0},
        {3,
         u"2018-06-04T09:30:05+09:00"_s,
         u"鈴木"_s,
         u"受付PC"_s,
         u"修正"_s,
         1,
         u"遅延"_s,
         true,
         {u"業務処理"_s, u"摘要"_s},
         yamada,
         yamada,
         0},
        {4,
         u"2018-05-31T23:59:59+09:00"_s,
         u"tanaka"_s,
         u"OFFICE-PC"_s,
         u"削除"_s,
         2,
         u"期限内"_s,
         false,
         {u"削除"_s},
         ito,
         ito,
         1},
        {5,
         u"2018-06-01T08:15:00-03:30"_s,
         u"tanaka"_s,
         u"OFFICE-PC"_s,
         u"復元"_s,
         2,
         u"遅延"_s,
         true,
         {u"削除"_s},
         ito,
         ito,
         0},
    };
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Expected& e = table[i];
        const QJsonObject& entry = entries[i];
        QCOMPARE(entry.value(u"Sequence"_s).toInt(), e.sequence);
        QCOMPARE(entry.value(u"Time"_s).toString(), e.time);
        QCOMPARE(entry.value(u"User"_s).toString(), e.user);
        QCOMPARE(entry.value(u"Computer"_s).toString(), e.computer);
        QCOMPARE(entry.value(u"Kind"_s).toString(), e.kind);
        QCOMPARE(entry.value(u"File"_s).toString(), u"データファイル"_s);
        QCOMPARE(entry.value(u"Record"_s).toInt(), e.record);
        QCOMPARE(entry.value(u"Timeliness"_s).toString(), e.timeliness);
        // The default passed to toBool is the opposite of the expected value, so a missing Late
        // key fails the comparison instead of passing by chance.
        QCOMPARE(entry.value(u"Late"_s).toBool(!e.late), e.late);
        QCOMPARE(strings(entry.value(u"ChangedFields"_s)), e.changed);
        QVERIFY(entry.value(u"YearFile"_s).isNull());
        if (e.nameBefore.isEmpty())
            QVERIFY(entry.value(u"Before"_s).isNull());
        else
            QCOMPARE(entry.value(u"Before"_s).toObject().value(u"EntrustName"_s).toString(),
                     e.nameBefore);
        const QJsonObject after = entry.value(u"After"_s).toObject();
        QCOMPARE(after.value(u"EntrustName"_s).toString(), e.nameAfter);
        // The -1 default makes a missing Deleted field fail, because every expected value is 0 or
        // 1.
        QCOMPARE(after.value(u"Deleted"_s).toInt(-1), e.deletedAfter);
    }
    // The record after the amendment carries the fields as records prints them.
    const QJsonObject amended = entries[2].value(u"After"_s).toObject();
    // 7 letters and 23 spaces make the 30-character field. Likewise 9 letters and 71 spaces make
    // the 80-character 摘要.
    QCOMPARE(amended.value(u"WorkDisposal"_s).toString(), u"refiled"_s + QString(23, u' '));
    QCOMPARE(amended.value(u"Remarks"_s).toString(), u"corrected"_s + QString(71, u' '));
    QCOMPARE(amended.value(u"TurnNum"_s).toInt(), 1);
}

void TestToolHistory::historyOfOneRecordAfterARenewal_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<int>>("sequences");
    QTest::addColumn<QString>("yearFile"); // of the 年度更新 entry, when it is shown
    QTest::newRow("every entry, the renewal with its year file")
        << QStringList() << QList<int>{1, 2, 3} << u"/home/office/処理簿_平成30年度.dat"_s;
    // The data file starts again at record 1: the record before the renewal is another one.
    QTest::newRow("record 1 of the period after the renewal")
        << QStringList{u"--record"_s, u"1"_s} << QList<int>{3} << QString();
}

void TestToolHistory::historyOfOneRecordAfterARenewal()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, sequences);
    QFETCH(QString, yearFile);
    // The data file holds only the new period's record 1, which is recordB.
    writeFolder({recordB(0)}, chained(renewedLife()));
    // The history file is overwritten to hold both records, the one from before the renewal and
    // the one from after it.
    writeFile(u"Vandrel_Bup.dat"_s, ledger({recordA(), recordB(0)}));

    const Outcome run = runTool(QStringList{u"history"_s, folder()} + options);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QList<int> shown;
    for (const QJsonObject& entry : objects(run.out)) {
        shown << entry.value(u"Sequence"_s).toInt();
        // Only the 年度更新 entry is checked in detail. The entries for ordinary records only
        // contribute their sequence numbers.
        if (entry.value(u"Kind"_s).toString() != u"年度更新"_s)
            continue;
        QCOMPARE(entry.value(u"YearFile"_s).toString(), yearFile);
        // The -1 default makes a missing Record fail, because the renewal must report 0.
        QCOMPARE(entry.value(u"Record"_s).toInt(-1), 0);
        QVERIFY(entry.value(u"Timeliness"_s).isNull());
        QVERIFY(entry.value(u"Before"_s).isNull() && entry.value(u"After"_s).isNull());
    }
    QCOMPARE(shown, sequences);

    // Its CSV line names the year file in the last column and has no timeliness.
    const Outcome csv = runTool({u"history"_s, folder(), u"--format"_s, u"csv"_s});
    // The CSV run has no --record, so the renewal, sequence 2, must be among its rows.
    QVERIFY2(
        QString::fromUtf8(csv.out).contains(
            u"\"2\",\"2019-04-01T09:00:00+09:00\",\"tanaka\",\"OFFICE-PC\",\"年度更新\","
            u"\"データファイル\",\"0\",\"\",\"\",\"/home/office/処理簿_平成30年度.dat\"\r\n"_s),
        csv.out.constData());
}

void TestToolHistory::historyOfAFolderWithoutChanges()
{
    // An office that has not changed anything since it began keeping the history has none, and
    // reading it makes none.
    writeFile(u"Vandrel01.dat"_s, ledger({recordA()}));
    // No Vandrel_Changes.dat is written, and the folder files comparison at the end shows that
    // neither history nor check creates one.
    writeFile(u"Vandrel_Bup.dat"_s, ledger({recordA()}));
    const QStringList before = folderFiles();

    for (const QString& format : {u"json"_s, u"csv"_s}) {
        const Outcome run = runTool({u"history"_s, folder(), u"--format"_s, format});
        QCOMPARE(run.exitCode, 0);
        // An empty history prints an empty JSON array, or the CSV header alone, and exits 0.
        QCOMPARE(run.out, format == u"json"_s
                              ? QByteArray("[]\n")
                              : u"\"通し番号\",\"日時\",\"ユーザー\",\"コンピューター\","
                                u"\"種類\",\"ファイル\",\"レコード\",\"期限\","
                                u"\"変更した項目\",\"年度ファイル\"\r\n"_s.toUtf8());
        // The one line on stderr names the missing change history, while the exit code stays 0.
        QVERIFY2(isOneLine(run.err), run.err.constData());
        QVERIFY2(QString::fromUtf8(run.err).contains(u"Vandrel_Changes.dat"_s),
                 run.err.constData());
    }
    // check also reports nothing wrong when the change history is absent.
    const Outcome checked = runTool({u"check"_s, folder()});
    QCOMPARE(checked.exitCode, 0);
    QCOMPARE(checked.out, u"異常はありません。\n"_s.toUtf8());
    QCOMPARE(folderFiles(), before);
}

void TestToolHistory::historyShowsWhatCanBeReadOfADamagedFile()
{
    QList<QByteArray> entries = chained(life());
    // Offset 80 lies past the 72-byte fixed part of entry 3, so the digest stored at its end no
    // longer matches the bytes before it.
    entries[2][80] = 'X'; // a letter of the amendment's user: its digest no longer holds
    writeFolder(lifeData(), entries);

    const Outcome run = runTool({u"history"_s, folder()});
    // Exit code 1 means damage was found, yet the entries that can still be read are printed,
    // which skips sequence 3 and keeps 4 and 5.
    QCOMPARE(run.exitCode, 1);
    QList<int> shown;
    for (const QJsonObject& entry : objects(run.out))
        shown << entry.value(u"Sequence"_s).toInt();
    QCOMPARE(shown, (QList<int>{1, 2, 4, 5}));
    // One line reports the broken third entry. The other reports record 1, whose data file record
    // no longer matches its last readable entry.
    const QStringList said = lines(run.err);
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[0].contains(u"3番目の記録"_s) && said[0].contains(u"壊れています"_s),
             qPrintable(said[0]));
    // Record 1's last entry that can be read is its registration, which the data file no
    // longer holds.
    QVERIFY2(said[1].contains(u"レコード 1"_s), qPrintable(said[1]));
}

void TestToolHistory::historyRefusesBadArguments_data()
{
    // A leading DIR is replaced by the data folder's path, so "DIR/missing" becomes a path inside
    // that folder.
    QTest::addColumn<QStringList>("arguments"); // DIR stands for the data folder
    QTest::addColumn<QString>("said");          // a text the one line holds

    QTest::newRow("no folder") << QStringList{u"history"_s} << u"history"_s;
    QTest::newRow("two folders") << QStringList{u"history"_s, u"DIR"_s, u"DIR"_s} << u"history"_s;
    QTest::newRow("record 0") << QStringList{u"history"_s, u"DIR"_s, u"--record"_s, u"0"_s}
                              << u"--record"_s;
    QTest::newRow("a record that is no number")
        << QStringList{u"history"_s, u"DIR"_s, u"--record"_s, u"one"_s} << u"--record"_s;
    // 32768 is one above 32767.
    QTest::newRow("a record past the most a ledger holds")
        << QStringList{u"history"_s, u"DIR"_s, u"--record"_s, u"32768"_s} << u"--record"_s;
    QTest::newRow("a record without its number")
        << QStringList{u"history"_s, u"DIR"_s, u"--record"_s} << u"--record"_s;
    QTest::newRow("an unknown format")
        << QStringList{u"history"_s, u"DIR"_s, u"--format"_s, u"xml"_s} << u"--format"_s;
    QTest::newRow("an option of find")
        << QStringList{u"history"_s, u"DIR"_s, u"--client"_s, u"x"_s} << u"--client"_s;
    QTest::newRow("a ledger file instead of its folder")
        << QStringList{u"history"_s, u"DIR/Vandrel01.dat"_s} << u"フォルダーではありません"_s;
    QTest::newRow("a missing folder")
        << QStringList{u"history"_s, u"DIR/missing"_s} << u"ありません"_s;
    QTest::newRow("a folder without a data folder's files")
        << QStringList{u"history"_s, u"EMPTY"_s} << u"データフォルダーではありません"_s;
}

void TestToolHistory::historyRefusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    writeFolder(lifeData(), chained(life()));
    QVERIFY(QDir(m_dir->path()).mkdir(u"empty"_s));
    const QStringList before = folderFiles();
    // Replaces a leading DIR, so it also applies inside longer arguments. EMPTY, below, is
    // replaced only when it is the whole argument.
    arguments.replaceInStrings(QRegularExpression(u"^DIR"_s), folder());
    arguments.replaceInStrings(QRegularExpression(u"^EMPTY$"_s), m_dir->filePath(u"empty"_s));

    const Outcome run = runTool(arguments);
    // Exit code 2 marks a refused command line, different from the 1 given for damage found in
    // files.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(folderFiles(), before);
    // A failed run must not create anything in the empty folder either.
    QVERIFY(QDir(m_dir->filePath(u"empty"_s)).isEmpty());
}

void TestToolHistory::checkVerifiesTheChain_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("told"); // texts of each line in turn; none: 異常はありません

    // "none" matches none of the branches in checkVerifiesTheChain, so the chain stays whole.
    QTest::newRow("a whole chain") << u"none"_s << QStringList();
    QTest::newRow("the amendment taken out")
        << u"remove 3"_s
        << QStringList{u"通し番号 3 の記録が取り除かれています"_s, u"レコード 1"_s};
    QTest::newRow("two entries taken out")
        << u"remove 2 3"_s
        << QStringList{u"通し番号 2〜3 の記録が取り除かれています"_s, u"レコード 1"_s};
    QTest::newRow("a letter of the amendment altered")
        << u"alter 3"_s << QStringList{u"3番目の記録"_s, u"レコード 1"_s};
    // Entry 4 still agrees with its own digest, but entry 5's stored previous digest no longer
    // matches it.
    QTest::newRow("the deletion altered and its digest made again")
        << u"alter and digest 4"_s << QStringList{u"前の記録が書き換えられています"_s};
    // The swap branch always exchanges entries 4 and 5, whatever numbers the words give.
    QTest::newRow("the deletion and the restoration swapped")
        << u"swap 4 5"_s
        << QStringList{u"記録の順序が入れ替えられています"_s, u"記録の順序が入れ替えられているか"_s,
                       u"レコード 2"_s};
    // Takes 100 bytes off the end of the last entry. The restoration is 72 + 6 + 9 + 296 + 296 +
    // 32 = 711 bytes, so 611 are left.
    QTest::newRow("the last entry cut short")
        << u"cut 5"_s << QStringList{u"途中で切れています"_s, u"レコード 2"_s};
    // A whole chain, shorter: the data file shows the restoration it lacks.
    QTest::newRow("the last entry taken off")
        << u"remove 5"_s << QStringList{u"データファイルのレコード 2"_s};
    // Changes Remarks of record 1 in both ledger files, while no entry records the change.
    QTest::newRow("the data file changed without an entry")
        << u"data"_s << QStringList{u"データファイルのレコード 1"_s};
    // 64 bytes of 'x' replace the whole change history file, header included.
    QTest::newRow("no change history at all")
        << u"garbage"_s << QStringList{u"変更履歴のファイルではありません"_s};
}

void TestToolHistory::checkVerifiesTheChain()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, told);
    const QList<Entry> entries = life();
    QList<QByteArray> bytes = chained(entries);
    std::vector<Rec> records = lifeData();
    const QStringList words = damage.split(u' ');
    // Turns the last word's 1-based sequence into an index into bytes.
    const auto index = [&words]() {
        return words.last().toInt() - 1;
    };
    if (words.first() == u"remove"_s) {
        // Works from the last word to the first, so a removal does not shift the entries still to
        // be removed. "remove 2 3" takes out index 2 and then index 1.
        for (qsizetype i = words.size() - 1; i >= 1; --i)
            bytes.removeAt(words[i].toInt() - 1);
    } else if (damage.startsWith(u"alter and digest"_s)) {
        // Tested before the plain "alter" branch, because "alter and digest" also starts with the
        // word "alter".
        QByteArray& entry = bytes[index()];
        entry[72] = 'T'; // "tanaka" becomes "Tanaka", its own digest made for the new bytes
        // Recomputes the own digest over the altered bytes, so only the next entry's link to this
        // one reveals the change.
        entry = entry.left(entry.size() - 32) + sha256(entry.left(entry.size() - 32));
    } else if (words.first() == u"alter"_s) {
        bytes[index()][80] = 'X';
    } else if (words.first() == u"swap"_s) {
        bytes.swapItemsAt(3, 4);
    } else if (words.first() == u"cut"_s) {
        // Uses the last word's index, so "cut 5" shortens the restoration.
        bytes[index()].chop(100);
    } else if (damage == u"data"_s) {
        records[0].Remarks = "changed";
    }
    writeFolder(records, bytes);
    // Written after writeFolder so that it replaces the change history that writeFolder has just
    // written.
    if (damage == u"garbage"_s)
        writeFile(u"Vandrel_Changes.dat"_s, QByteArray(64, 'x'));
    // The list of files is taken here so the end can show that none of the three check runs wrote
    // to the folder.
    const QStringList before = folderFiles();

    // The folder, and each file of it, give the same lines.
    for (const QString& checked :
         {folder(), data(u"Vandrel01.dat"_s), data(u"Vandrel_Bup.dat"_s)}) {
        const Outcome run = runTool({u"check"_s, checked});
        QCOMPARE(run.err, QByteArray());
        const QStringList reported = lines(run.out);
        // An empty told list means a whole chain, expected as exit code 0 and the single line
        // 異常はありません。.
        if (told.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(reported, QStringList{u"異常はありません。"_s});
            continue;
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(reported.size() == told.size(), qPrintable(reported.join(u'\n')));
        for (qsizetype i = 0; i < told.size(); ++i) {
            QVERIFY2(reported[i].contains(told[i]), qPrintable(reported[i]));
            // Except in the data row, every line but the last must name the change history file.
            // The last line is about the data file's records.
            if (damage != u"data"_s)
                QVERIFY2(i == told.size() - 1 || reported[i].contains(u"Vandrel_Changes.dat"_s),
                         qPrintable(reported[i]));
        }
    }
    // Checking the folder and its files three times must leave every file unchanged.
    QCOMPARE(folderFiles(), before);
}

void TestToolHistory::checkOfAFolderAfterARenewal()
{
    // Between a year-end renewal and the next registration there is no data file: the folder
    // is checked through its other files.
    QList<Entry> entries = renewedLife();
    // Drops the new period's registration, which leaves the chain ending at the 年度更新 entry. No
    // Vandrel01.dat is written.
    entries.removeLast();
    // The history file holds the closed year's record, and the 年度更新 entry's year digest was made
    // from a ledger of that same record.
    writeFile(u"Vandrel_Bup.dat"_s, ledger({recordA()}));
    writeFile(u"Vandrel_Changes.dat"_s, changeHeader() + chained(entries).join());

    const Outcome whole = runTool({u"check"_s, folder()});
    QCOMPARE(whole.exitCode, 0);
    QCOMPARE(lines(whole.out), QStringList{u"異常はありません。"_s});

    // The chain is rebuilt from the same entries, and then its first entry is removed, so the
    // renewal stays sequence 2 after a missing 1.
    QList<QByteArray> bytes = chained(entries);
    bytes.removeFirst();
    writeFile(u"Vandrel_Changes.dat"_s, changeHeader() + bytes.join());
    const Outcome damaged = runTool({u"check"_s, folder()});
    QCOMPARE(damaged.exitCode, 1);
    QCOMPARE(lines(damaged.out).size(), 1);
    QVERIFY2(lines(damaged.out).first().contains(u"通し番号 1 の記録が取り除かれています"_s),
             damaged.out.constData());
}

void TestToolHistory::checkRefusesTheHistoryOptionForAFolder()
{
    writeFolder(lifeData(), chained(life()));
    const Outcome run = runTool({u"check"_s, folder(), u"--history"_s});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(isOneLine(run.err), run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(u"--history"_s), run.err.constData());
    QCOMPARE(run.out, QByteArray());
}

void TestToolHistory::historyOutputThatCannotBeWrittenFails()
{
    // The test needs a device that rejects every write for lack of space. It is skipped where
    // there is none.
    if (!QFileInfo::exists(u"/dev/full"_s))
        QSKIP("needs /dev/full");
    writeFolder(lifeData(), chained(life()));
    // With /dev/full given in RunWith, writing the history output fails, and the run must exit 2
    // and say so on stderr.
    const Outcome run = runTool({u"history"_s, folder()}, RunWith{{}, u"/dev/full"_s});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(QString::fromUtf8(run.err).contains(u"標準出力"_s), run.err.constData());
}

// Runs the tests without a GUI application object, which is enough because the tool runs as a
// separate process.
QTEST_GUILESS_MAIN(TestToolHistory)
#include "tst_toolhistory.moc"
