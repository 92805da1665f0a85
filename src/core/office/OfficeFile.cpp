#include "core/office/OfficeFile.h"

#include "core/base/NumberText.h"
#include "core/store/Cp932.h"
#include "core/store/SystemFile.h"
#include "core/store/WholeFile.h"

#include <QDir>

namespace {

constexpr int PeriodCount = 6;
constexpr int KindIndex = 6;
constexpr int FirstTextIndex = 7;

// A value longer than this is cut in messages: a file whose lines have slipped can put a
// whole address where a number belongs.
constexpr qsizetype ShownLength = 20;

QString nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString shown(const QString& text)
{
    if (text.size() <= ShownLength)
        return text;
    return text.first(ShownLength) + QStringLiteral("…");
}

bool isBlank(char byte)
{
    return byte == ' ' || byte == '\t';
}

bool isLineEnd(char byte)
{
    return byte == '\r' || byte == '\n';
}

// One value of the file as it stands between its delimiters, still in code page 932. Commas,
// double quotes, spaces and line ends are all below 0x40, where no second byte of a two-byte
// character lies, so the bytes can be split before they are decoded.
struct Token {
    QByteArrayView bytes;
    int line = 1;
    bool endsLine = false; // ended by a line end or the end of the data, not by a comma
    int delimiterLine = 1; // the line the delimiter after it stands on
};

enum class Outcome { Value, EndOfData, OpenQuote };

// Reads values the way the sequential-file input of the old system did: a value ends at a
// comma or a line end (CR LF, or a lone CR or LF), leading blanks are skipped, and a value
// that opens with a double quote runs to the next double quote whatever lies between.
class ValueReader final {
public:
    explicit ValueReader(QByteArrayView bytes) : m_bytes(bytes) {}

    int line() const { return m_line; }

    Outcome next(Token& token)
    {
        while (m_pos < m_bytes.size() && isBlank(m_bytes[m_pos]))
            ++m_pos;
        if (m_pos >= m_bytes.size())
            return Outcome::EndOfData;
        token.line = m_line;

        if (m_bytes[m_pos] == '"') {
            const qsizetype start = ++m_pos;
            while (m_pos < m_bytes.size() && m_bytes[m_pos] != '"') {
                if (isLineEnd(m_bytes[m_pos]))
                    skipLineEnd();
                else
                    ++m_pos;
            }
            if (m_pos >= m_bytes.size())
                return Outcome::OpenQuote;
            token.bytes = m_bytes.sliced(start, m_pos - start);
            ++m_pos;
            // Whatever follows the closing quote up to the delimiter is not part of the value.
            while (m_pos < m_bytes.size() && m_bytes[m_pos] != ',' && !isLineEnd(m_bytes[m_pos]))
                ++m_pos;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_bytes.size() && m_bytes[m_pos] != ',' && !isLineEnd(m_bytes[m_pos]))
                ++m_pos;
            qsizetype end = m_pos;
            while (end > start && isBlank(m_bytes[end - 1]))
                --end;
            token.bytes = m_bytes.sliced(start, end - start);
        }

        token.delimiterLine = m_line;
        token.endsLine = true;
        if (m_pos < m_bytes.size()) {
            if (m_bytes[m_pos] == ',') {
                token.endsLine = false;
                ++m_pos;
            } else {
                skipLineEnd();
            }
        }
        return Outcome::Value;
    }

private:
    void skipLineEnd()
    {
        if (m_bytes[m_pos] == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// Whether value index is the last of its line: the twelve names share line 10, every other
// value has a line of its own.
bool endsItsLine(int index)
{
    constexpr int FirstName = FirstTextIndex + 2;
    return index < FirstName || index >= FirstName + 11;
}

QString atLine(int line, const QString& what)
{
    return QStringLiteral("%1行目：%2").arg(QString::number(line), what);
}

// Stores value index of the file into the record, or says why it cannot.
Status store(OfficeRecord& record, int index, const QString& text, int line)
{
    const QString label = OfficeFile::fieldLabel(index);
    if (index < PeriodCount) {
        const std::optional<qint16> number = NumberText::toWholeNumber(text);
        if (!number) {
            QString what;
            if (text.trimmed().isEmpty())
                what = QStringLiteral("%1には整数が必要ですが、空になっています。").arg(label);
            else if (NumberText::isOutOfRange(text))
                what = QStringLiteral("%1の「%2」は-32768から32767までの整数ではありません。")
                           .arg(label, shown(text));
            else
                what = QStringLiteral("%1には整数が必要ですが、「%2」は数値ではありません。")
                           .arg(label, shown(text));
            return Status::failure(atLine(line, what));
        }
        qint16* const period[PeriodCount] = {
            &record.period.PeriodFromYear,  &record.period.PeriodToYear,
            &record.period.PeriodFromMonth, &record.period.PeriodToMonth,
            &record.period.PeriodFromDay,   &record.period.PeriodToDay,
        };
        *period[index] = *number;
    } else if (index == KindIndex) {
        if (text == QLatin1String("#TRUE#"))
            record.OfficeKind = true;
        else if (text == QLatin1String("#FALSE#"))
            record.OfficeKind = false;
        else
            return Status::failure(
                atLine(line, QStringLiteral("%1には#TRUE#か#FALSE#が必要ですが、「%2」でした。")
                                 .arg(label, shown(text))));
    } else if (index == FirstTextIndex) {
        record.OfficeAddress = text;
    } else if (index == FirstTextIndex + 1) {
        record.OfficeName = text;
    } else if (index < FirstTextIndex + 2 + 12) {
        record.AccountantName[std::size_t(index - FirstTextIndex - 2)] = text;
    } else {
        record.RetireText[std::size_t(index - FirstTextIndex - 2 - 12)] = text;
    }
    return Status::success();
}

// A text as it stands in the file: between double quotes, in code page 932.
Result<QByteArray> quotedField(const QString& label, const QString& text)
{
    if (text.contains(QLatin1Char('"')))
        return Result<QByteArray>::failure(
            QStringLiteral("%1に二重引用符（\"）が含まれています。事務所データファイルには"
                           "二重引用符を保存できないので、取り除いてください。")
                .arg(label));
    const Result<QByteArray> encoded = Cp932::encode(text);
    if (!encoded.ok())
        return Result<QByteArray>::failure(
            QStringLiteral("%1の文字%2はシフトJISにないため保存できません。")
                .arg(label, Cp932::describeCharacter(Cp932::firstUnencodable(text))));
    return Result<QByteArray>::success('"' + encoded.value() + '"');
}

// Lines 7 to 22, which both layouts share.
Result<QByteArray> kindAndTextLines(const OfficeRecord& record)
{
    QByteArray bytes = record.OfficeKind ? QByteArray("#TRUE#\r\n") : QByteArray("#FALSE#\r\n");

    int index = FirstTextIndex;
    const auto append = [&](const QString& text, const char* delimiter) {
        const Result<QByteArray> field = quotedField(OfficeFile::fieldLabel(index++), text);
        if (!field.ok())
            return field.status();
        bytes += field.value();
        bytes += delimiter;
        return Status::success();
    };

    if (Status s = append(record.OfficeAddress, "\r\n"); !s.ok())
        return Result<QByteArray>::failure(s);
    if (Status s = append(record.OfficeName, "\r\n"); !s.ok())
        return Result<QByteArray>::failure(s);
    for (std::size_t slot = 0; slot < record.AccountantName.size(); ++slot) {
        const bool last = slot + 1 == record.AccountantName.size();
        if (Status s = append(record.AccountantName[slot], last ? "\r\n" : ","); !s.ok())
            return Result<QByteArray>::failure(s);
    }
    for (const QString& text : record.RetireText) {
        if (Status s = append(text, "\r\n"); !s.ok())
            return Result<QByteArray>::failure(s);
    }
    return Result<QByteArray>::success(bytes);
}

Status writeWhole(const QString& path, const Result<QByteArray>& bytes)
{
    if (!bytes.ok())
        return bytes.status();
    return WholeFile::replace(path, bytes.value());
}

} // namespace

namespace OfficeFile {

QString fieldLabel(int index)
{
    static const char16_t* const fixed[FirstTextIndex + 2] = {
        u"期間の開始年", u"期間の終了年", u"期間の開始月", u"期間の終了月",     u"期間の開始日",
        u"期間の終了日", u"事務所の種別", u"事務所所在地", u"法人名・事務所名",
    };
    if (index < 0 || index >= ValueCount)
        return QString();
    if (index < FirstTextIndex + 2)
        return QString::fromUtf16(fixed[index]);
    const int firstName = FirstTextIndex + 2;
    if (index < firstName + 12)
        return QStringLiteral("税理士名%1").arg(index - firstName + 1);
    return QStringLiteral("退職日%1").arg(index - firstName - 12 + 1);
}

Result<OfficeRecord> parse(QByteArrayView bytes)
{
    // A file written in lines, as every office file is, is read by its lines: a value where its
    // line should end means a value too many, which would move every later one into the wrong
    // field and push the last one out of the file at the next save. Only a file that puts all
    // values on one line is read by its commas alone.
    bool inLines = false;
    {
        ValueReader scan(bytes);
        Token token;
        for (int index = 0; index + 1 < ValueCount && !inLines; ++index) {
            if (scan.next(token) != Outcome::Value)
                break;
            inLines = token.endsLine;
        }
    }
    ValueReader reader(bytes);
    OfficeRecord record;
    for (int index = 0; index < ValueCount; ++index) {
        Token token;
        switch (reader.next(token)) {
        case Outcome::EndOfData:
            return Result<OfficeRecord>::failure(atLine(
                reader.line(), QStringLiteral("%1があるはずのところでファイルが終わっています。")
                                   .arg(fieldLabel(index))));
        case Outcome::OpenQuote:
            return Result<OfficeRecord>::failure(
                atLine(token.line, QStringLiteral("%1の二重引用符（\"）が閉じられていません。")
                                       .arg(fieldLabel(index))));
        case Outcome::Value:
            break;
        }
        if (inLines && endsItsLine(index) && !token.endsLine)
            return Result<OfficeRecord>::failure(atLine(
                token.delimiterLine,
                QStringLiteral("値が多すぎます。%1の後に、この行にはないはずの値が続いています。")
                    .arg(fieldLabel(index))));
        const Cp932::Decoded decoded = Cp932::decode(token.bytes);
        if (!decoded.valid)
            return Result<OfficeRecord>::failure(
                atLine(token.line, QStringLiteral("%1にシフトJISとして読めないバイトがあります。")
                                       .arg(fieldLabel(index))));
        if (Status s = store(record, index, decoded.text, token.line); !s.ok())
            return Result<OfficeRecord>::failure(s);
    }
    return Result<OfficeRecord>::success(record);
}

Result<OfficeRecord> load(const QString& path)
{
    // Only a regular file is read, and never more than its length: a named pipe in its place
    // would otherwise hold the window, and a device would never end.
    const Result<QByteArray> read = SystemFile::readWhole(path, MaxFileSize);
    if (!read.ok())
        return Result<OfficeRecord>::failure(read.reason());
    const QByteArray& bytes = read.value();
    Result<OfficeRecord> record = parse(bytes);
    if (!record.ok())
        return Result<OfficeRecord>::failure(
            QStringLiteral("事務所データファイル「%1」を読み込めません。%2")
                .arg(nativeName(path), record.reason()));
    return record;
}

Status checkTexts(const OfficeRecord& record)
{
    return kindAndTextLines(record).status();
}

Result<QByteArray> saveBytes(const OfficeRecord& record)
{
    const Result<QByteArray> rest = kindAndTextLines(record);
    if (!rest.ok())
        return rest;
    QByteArray bytes;
    for (const qint16 value : record.period.values())
        bytes += QByteArray::number(value) + "\r\n";
    bytes += rest.value();
    return Result<QByteArray>::success(bytes);
}

Result<QByteArray> yearEndCopyBytes(const std::array<QString, 6>& periodTexts,
                                    const OfficeRecord& record)
{
    QByteArray bytes;
    for (int index = 0; index < PeriodCount; ++index) {
        const Result<QByteArray> field =
            quotedField(fieldLabel(index), periodTexts[std::size_t(index)]);
        if (!field.ok())
            return field;
        bytes += field.value() + "\r\n";
    }
    const Result<QByteArray> rest = kindAndTextLines(record);
    if (!rest.ok())
        return rest;
    bytes += rest.value();
    return Result<QByteArray>::success(bytes);
}

Status save(const QString& path, const OfficeRecord& record)
{
    return writeWhole(path, saveBytes(record));
}

Status saveYearEndCopy(const QString& path, const std::array<QString, 6>& periodTexts,
                       const OfficeRecord& record)
{
    return writeWhole(path, yearEndCopyBytes(periodTexts, record));
}

} // namespace OfficeFile
