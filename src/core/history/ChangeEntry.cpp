/*
 * Builds, writes and reads the entries of the change history laid out in ChangeEntry.h. change()
 * and renewal() fill an entry from a moment and an author, and change() judges its timeliness from
 * the processing date inside the record's bytes. ChangeFile::chain sets sequence and previous;
 * encode() then writes the layout and sets digest from the bytes it wrote. decode() reverses
 * encode(), refusing any field or length that does not fit the kind and any digest that does not
 * match. lengthAt() lets a reader find where entries begin and end in a longer run of bytes.
 */
#include "core/history/ChangeEntry.h"

#include "core/print/Era.h"
#include "core/store/LedgerRecord.h"

#include <QCryptographicHash>
#include <QtEndian>

using namespace Qt::Literals::StringLiterals;

namespace {

// The four bytes every entry starts with; lengthAt and decode refuse bytes that do not begin with
// them.
constexpr char Magic[4] = {'M', 'L', 'C', 'E'};
// Bits of the parts byte at offset 15, powers of two so they combine: 修正 gives 1 | 2 = 3, a 年度更新
// with a year-file digest gives 4.
constexpr quint8 BeforePart = 1;
constexpr quint8 AfterPart = 2;
constexpr quint8 YearDigestPart = 4;
// A Heisei year plus this is the Gregorian year: 平成30年 + 1988 = 2018.
constexpr int HeiseiOffset = 1988; // 平成元年 is 1989

// Where the processing date's three 16-bit fields sit inside a 296-byte record, looked up by field
// name at compile time.
constexpr int DoneYearAt = ledgerField("DoneYear").offset;
constexpr int DoneMonthAt = ledgerField("DoneMonth").offset;
constexpr int DoneDayAt = ledgerField("DoneDay").offset;

// The parts an entry of a kind carries.
quint8 partsOf(ChangeEntry::Kind kind)
{
    // The value after the switch answers a kind byte outside the enumerators with no parts.
    switch (kind) {
    case ChangeEntry::Kind::Registration:
        return AfterPart;
    case ChangeEntry::Kind::Amendment:
    case ChangeEntry::Kind::Deletion:
    case ChangeEntry::Kind::Restoration:
        return BeforePart | AfterPart;
    case ChangeEntry::Kind::Renewal:
        return 0;
    }
    return 0;
}

// A name cut to at most limit bytes of UTF-8, never inside a character.
QByteArray utf8Within(const QString& text, int limit)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return bytes;
    // Starts at the first byte past the limit and steps back over UTF-8 continuation bytes
    // (10xxxxxx), so the cut falls before a lead byte: "aあい" is 7 bytes, and with limit 5 byte 5
    // is inside い, so end moves to 4 and "aあ" is kept.
    qsizetype end = limit;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

// Writes value little-endian whatever the host's order; get reads it back from a raw pointer
// without a bounds check, so callers check the length first.
template <typename T> void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <typename T> T get(const char* at)
{
    return qFromLittleEndian<T>(at);
}

QByteArray sha256(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The raw bytes of Kind's enumerators, 1 登録 to 5 年度更新, checked before the byte is cast to Kind.
bool knownKind(quint8 kind)
{
    return kind >= 1 && kind <= 5;
}

} // namespace

// Fills all but sequence, previous and digest, which chain() and encode() set later.
ChangeEntry ChangeEntry::change(Kind kind, File file, qint32 record, QByteArray before,
                                QByteArray after, const QDateTime& now, const ChangeAuthor& author)
{
    ChangeEntry entry;
    entry.kind = kind;
    entry.file = file;
    entry.record = record;
    entry.before = std::move(before);
    entry.after = std::move(after);
    // UTC milliseconds plus the offset at that moment, so when() rebuilds the maker's local time
    // wherever the entry is read.
    entry.utcMilliseconds = now.toMSecsSinceEpoch();
    entry.offsetSeconds = now.offsetFromUtc();
    // Names are cut here as encode() cuts them, so the entry kept in memory matches what is
    // written.
    entry.user = QString::fromUtf8(utf8Within(author.user, MaxNameBytes));
    entry.computer = QString::fromUtf8(utf8Within(author.computer, MaxNameBytes));
    // Judged on the record after the change, else the one before; with neither (年度更新) timelinessOf
    // gives NoDate, which renewal() replaces.
    entry.timeliness = timelinessOf(now.date(), entry.after.isEmpty() ? entry.before : entry.after);
    return entry;
}

ChangeEntry ChangeEntry::renewal(const QString& yearFilePath, QByteArray yearFileDigest,
                                 const QDateTime& now, const ChangeAuthor& author)
{
    ChangeEntry entry =
        change(Kind::Renewal, File::Data, 0, QByteArray(), QByteArray(), now, author);
    entry.timeliness = Timeliness::None;
    entry.note = QString::fromUtf8(utf8Within(yearFilePath, MaxNoteBytes));
    entry.yearFileDigest = std::move(yearFileDigest);
    return entry;
}

// Validates the date first, then uses only its year and month: 平成30年4月15日 gives 2018-05-01, which
// has 31 days, plus 30 days is 2018-05-31. For December the next month falls in the next year:
// 平成30年12月 gives 2019-01-31.
QDate ChangeEntry::lastDayInTime(qint16 heiseiYear, qint16 month, qint16 day)
{
    if (!Era::isPossibleDate(heiseiYear, month, day))
        return QDate();
    const QDate followingMonth = QDate(HeiseiOffset + heiseiYear, month, 1).addMonths(1);
    return followingMonth.addDays(followingMonth.daysInMonth() - 1);
}

ChangeEntry::Timeliness ChangeEntry::timelinessOf(QDate madeOn, QByteArrayView record)
{
    // A record that is not 296 bytes, or an invalid date of making, gives NoDate rather than a
    // guess.
    if (record.size() != LedgerRecord::Size || !madeOn.isValid())
        return Timeliness::NoDate;
    const char* r = record.data();
    const QDate last = lastDayInTime(get<qint16>(r + DoneYearAt), get<qint16>(r + DoneMonthAt),
                                     get<qint16>(r + DoneDayAt));
    if (!last.isValid())
        return Timeliness::NoDate;
    // Strictly after the last day is late, so a change made on 2018-05-31 itself is in time.
    return madeOn > last ? Timeliness::Late : Timeliness::InTime;
}

QDateTime ChangeEntry::when() const
{
    return QDateTime::fromMSecsSinceEpoch(utcMilliseconds, Qt::OffsetFromUTC, offsetSeconds);
}

Result<QByteArray> ChangeEntry::encode()
{
    const auto refuse = [](const QString& why) {
        return Result<QByteArray>::failure(u"変更履歴の記録を作れません（%1）。"_s.arg(why));
    };
    const quint8 parts = partsOf(kind);
    // Each part must be exactly 296 bytes when the kind carries it and empty when it does not: a
    // 登録 that carries a before part is refused.
    if (before.size() != ((parts & BeforePart) != 0 ? LedgerRecord::Size : 0) ||
        after.size() != ((parts & AfterPart) != 0 ? LedgerRecord::Size : 0))
        return refuse(u"%1の記録の内容が揃っていません"_s.arg(kindName(kind)));
    if (!yearFileDigest.isEmpty() && (kind != Kind::Renewal || yearFileDigest.size() != DigestSize))
        return refuse(u"年度ファイルの要約値が正しくありません"_s);
    // previous is set only by chain(), so encoding before chaining fails here.
    if (previous.size() != DigestSize)
        return refuse(u"前の記録の要約値がありません"_s);
    const QByteArray userBytes = utf8Within(user, MaxNameBytes);
    const QByteArray computerBytes = utf8Within(computer, MaxNameBytes);
    const QByteArray noteBytes = utf8Within(note, MaxNoteBytes);
    const quint8 present = parts | (yearFileDigest.isEmpty() ? 0 : YearDigestPart);
    // FixedSize covers bytes 0 to 71, previous included: a 登録 by a 5-byte user on a 6-byte
    // computer with no note is 72 + 5 + 6 + 296 + 32 = 411 bytes.
    const qint64 length = FixedSize + userBytes.size() + computerBytes.size() + noteBytes.size() +
                          before.size() + after.size() + yearFileDigest.size() + DigestSize;

    QByteArray out;
    out.reserve(length);
    out.append(Magic, sizeof Magic);
    put<quint32>(out, quint32(length));
    put<quint32>(out, sequence);
    put<quint8>(out, quint8(kind));
    put<quint8>(out, quint8(file));
    put<quint8>(out, quint8(timeliness));
    put<quint8>(out, present);
    put<qint32>(out, record);
    put<qint64>(out, utcMilliseconds);
    put<qint32>(out, offsetSeconds);
    put<quint16>(out, quint16(userBytes.size()));
    put<quint16>(out, quint16(computerBytes.size()));
    put<quint16>(out, quint16(noteBytes.size()));
    // The reserved field at 38, which decode() requires to be zero.
    put<quint16>(out, 0);
    out += previous;
    out += userBytes;
    out += computerBytes;
    out += noteBytes;
    out += before;
    out += after;
    out += yearFileDigest;
    // The digest covers every byte written so far (0 to L-33); it is kept in the entry so that
    // chain() can link the next entry to it.
    digest = sha256(out);
    out += digest;
    return Result<QByteArray>::success(out);
}

qint64 ChangeEntry::lengthAt(QByteArrayView bytes)
{
    // Reads only the first 8 bytes; whether the bytes really hold that many is left to the caller.
    if (bytes.size() < 8 || QByteArrayView(bytes.data(), 4) != QByteArrayView(Magic, 4))
        return 0;
    const qint64 length = get<quint32>(bytes.data() + 4);
    // MaxSize is 72 + 2 × 256 + 4096 + 2 × 296 + 2 × 32 = 5336, the longest entry encode() can
    // make; 104 is the shortest (no names, no parts).
    if (length < FixedSize + DigestSize || length > MaxSize)
        return 0;
    return length;
}

Result<ChangeEntry> ChangeEntry::decode(QByteArrayView bytes)
{
    const auto refuse = [](const QString& why) {
        return Result<ChangeEntry>::failure(why);
    };
    // The same test lengthAt makes, repeated so that a wrong start and a wrong length give
    // different reasons.
    if (bytes.size() < 8 || QByteArrayView(bytes.data(), 4) != QByteArrayView(Magic, 4))
        return refuse(u"記録の始まりの印がありません"_s);
    const qint64 length = lengthAt(bytes);
    if (length == 0)
        return refuse(u"記録の長さが正しくありません"_s);
    if (bytes.size() < length)
        return refuse(u"記録が途中で切れています"_s);
    // The view must be exactly one entry; callers slice it at lengthAt's length.
    if (bytes.size() > length)
        return refuse(u"記録の後ろに余分なバイトがあります"_s);
    const char* b = bytes.data();
    const QByteArrayView digestOfBytes(b + length - DigestSize, DigestSize);
    // The digest is checked before any field is read, so a damaged field byte is reported as a
    // digest mismatch.
    if (sha256(bytes.first(length - DigestSize)) != digestOfBytes)
        return refuse(u"記録の内容が要約値と合いません（書き換えられたか壊れています）"_s);

    ChangeEntry entry;
    entry.sequence = get<quint32>(b + 8);
    const quint8 kind = get<quint8>(b + 12);
    const quint8 file = get<quint8>(b + 13);
    const quint8 timeliness = get<quint8>(b + 14);
    const quint8 present = get<quint8>(b + 15);
    if (!knownKind(kind))
        return refuse(u"記録の種類 %1 は知られていません"_s.arg(kind));
    entry.kind = Kind(kind);
    if (file < 1 || file > 3)
        return refuse(u"記録のファイルの番号 %1 は知られていません"_s.arg(file));
    entry.file = File(file);
    if (timeliness > 3)
        return refuse(u"記録の遅延の印 %1 は知られていません"_s.arg(timeliness));
    entry.timeliness = Timeliness(timeliness);
    const quint8 parts = partsOf(entry.kind);
    const bool yearDigest = (present & YearDigestPart) != 0;
    // The parts byte must be the kind's parts, with the year-digest bit allowed only for 年度更新,
    // which may have 0 or 4.
    if ((present & ~YearDigestPart) != parts || (yearDigest && entry.kind != Kind::Renewal))
        return refuse(u"%1の記録の内容が揃っていません"_s.arg(kindName(entry.kind)));
    entry.record = get<qint32>(b + 16);
    entry.utcMilliseconds = get<qint64>(b + 20);
    entry.offsetSeconds = get<qint32>(b + 28);
    const int userSize = get<quint16>(b + 32);
    const int computerSize = get<quint16>(b + 34);
    const int noteSize = get<quint16>(b + 36);
    if (get<quint16>(b + 38) != 0)
        return refuse(u"記録の空けておく欄が0ではありません"_s);
    if (userSize > MaxNameBytes || computerSize > MaxNameBytes || noteSize > MaxNoteBytes)
        return refuse(u"記録の名前の長さが正しくありません"_s);
    // Recomputing the length from the sizes ties the length field to the content, so take() below
    // never reads past the entry.
    const qint64 expected = FixedSize + userSize + computerSize + noteSize +
                            ((parts & BeforePart) != 0 ? LedgerRecord::Size : 0) +
                            ((parts & AfterPart) != 0 ? LedgerRecord::Size : 0) +
                            (yearDigest ? DigestSize : 0) + DigestSize;
    if (expected != length)
        return refuse(u"記録の長さが中身と合いません"_s);

    // The variable parts start at 40 with the previous digest; take copies size bytes and moves
    // past them.
    qint64 at = 40;
    const auto take = [&](qint64 size) {
        const QByteArray part(b + at, size);
        at += size;
        return part;
    };
    entry.previous = take(DigestSize);
    entry.user = QString::fromUtf8(take(userSize));
    entry.computer = QString::fromUtf8(take(computerSize));
    entry.note = QString::fromUtf8(take(noteSize));
    if ((parts & BeforePart) != 0)
        entry.before = take(LedgerRecord::Size);
    if ((parts & AfterPart) != 0)
        entry.after = take(LedgerRecord::Size);
    if (yearDigest)
        entry.yearFileDigest = take(DigestSize);
    // The same 32 bytes already compared with the computed digest above.
    entry.digest = take(DigestSize);
    return Result<ChangeEntry>::success(entry);
}

QString ChangeEntry::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Registration:
        return u"登録"_s;
    case Kind::Amendment:
        return u"修正"_s;
    case Kind::Deletion:
        return u"削除"_s;
    case Kind::Restoration:
        return u"復元"_s;
    case Kind::Renewal:
        return u"年度更新"_s;
    }
    // The empty result answers a value outside the enumerators, as in fileName and timelinessName.
    return QString();
}

QString ChangeEntry::fileName(File file)
{
    switch (file) {
    case File::Data:
        return u"データファイル"_s;
    case File::History:
        return u"全期間の履歴ファイル"_s;
    case File::Year:
        return u"年度ファイル"_s;
    }
    return QString();
}

QString ChangeEntry::timelinessName(Timeliness timeliness)
{
    switch (timeliness) {
    case Timeliness::InTime:
        return u"期限内"_s;
    case Timeliness::Late:
        return u"遅延"_s;
    case Timeliness::NoDate:
        return u"業務処理日付が日付でない"_s;
    case Timeliness::None:
        // 年度更新 has no timeliness to show.
        return QString();
    }
    return QString();
}
