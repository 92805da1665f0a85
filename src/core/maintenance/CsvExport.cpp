/*
 * Turns the ledger list's texts into CSV bytes in code page 932, either from a whole grid of rows
 * (build, exportRows) or one file record at a time (Lines). Both paths choose rows with
 * exported(), format them with csvLine() and encode them in appendLine(), so a row is written or
 * left out by the same rule either way. Lines first lets ListRowBytes write a record itself and
 * decodes texts through ListTexts only when that returns false. The undecodableExported()
 * overloads keep only the undecodable fields of rows the variant writes.
 */
#include "core/maintenance/CsvExport.h"

#include "core/ledger/ListTexts.h"
#include "core/store/Cp932.h"
#include "core/store/WholeFile.h"

#include <QDir>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Spreadsheets read a quote inside a quoted field back only when it is doubled.
QString quoted(const QString& text)
{
    // Example: the text a"b becomes the field "a""b".
    QString field = text;
    field.replace(u'"', u"\"\""_s);
    return u'"' + field + u'"';
}

QString csvLine(const QStringList& row, bool withDeletedColumn)
{
    QStringList fields;
    fields.reserve(ListTexts::ColumnCount);
    for (int column = 0; column < ListTexts::ColumnCount; ++column) {
        // LiveOnly leaves out the deletion column, giving 14 fields; exported() has already kept
        // only its live rows.
        if (column == ListTexts::DeletedColumn && !withDeletedColumn)
            continue;
        // A row shorter than the list's 15 columns has empty cells at its end.
        fields << quoted(row.value(column));
    }
    return fields.join(u',');
}

// Only an exact "0" marks a live record; the header row reads "削除" and so drops out.
bool exported(const QStringList& cells, bool withDeleted)
{
    return withDeleted || cells.value(ListTexts::DeletedColumn) == u"0"_s;
}

// Appends the line of the list's row number row, with its CR LF.
Status appendLine(const QStringList& cells, qsizetype row, bool withDeleted, QByteArray& bytes)
{
    const QString line = csvLine(cells, withDeleted);
    // The whole line is encoded at once, so any one character the code page cannot store fails the
    // row. The message names the row given by the caller and the first such character.
    const Result<QByteArray> encoded = Cp932::encode(line);
    if (!encoded.ok()) {
        return Status::failure(
            u"CSVファイルを作成できません。一覧の%1行目の文字%2はシフトJISで保存できません。"_s
                .arg(row)
                .arg(Cp932::describeCharacter(Cp932::firstUnencodable(line))));
    }
    // Bytes are appended only after the line encodes, so a failed row leaves the output untouched.
    bytes += encoded.value();
    bytes += "\r\n";
    return Status::success();
}

} // namespace

namespace CsvExport {

Result<QByteArray> build(const QList<QStringList>& gridRows, Variant variant)
{
    const bool withDeleted = variant == Variant::WithDeleted;
    QByteArray bytes;
    // The header counts as row 0, so a failure names the grid's own row index.
    for (qsizetype row = 0; row < gridRows.size(); ++row) {
        const QStringList& cells = gridRows.at(row);
        if (!exported(cells, withDeleted))
            continue;
        // The first row that fails stops the build, and no partial bytes are returned.
        if (Status appended = appendLine(cells, row, withDeleted, bytes); !appended.ok())
            return Result<QByteArray>::failure(appended);
    }
    return Result<QByteArray>::success(bytes);
}

// The ListRowBytes format is chosen to match the variant.
Lines::Lines(Variant variant)
    : m_variant(variant),
      m_rows(variant == Variant::WithDeleted ? ListRowBytes::Format::CsvWithDeleted
                                             : ListRowBytes::Format::CsvLiveOnly)
{}

Result<QByteArray> Lines::header() const
{
    // The header row goes through build(), so under LiveOnly its deletion cell 削除 fails exported()
    // and the result is empty bytes.
    return build({ListTexts::headerTexts()}, m_variant);
}

Status Lines::append(QByteArrayView record, qint32 n, QByteArray& out,
                     QList<Undecodable::Place>& places)
{
    // When ListRowBytes writes the line itself, no texts are decoded and nothing is added to
    // places.
    if (m_rows.append(record, out))
        return Status::success();
    const QStringList cells = ListTexts::rowTexts(LedgerRecord::fromBytes(record));
    const bool withDeleted = m_variant == Variant::WithDeleted;
    if (!exported(cells, withDeleted))
        return Status::success();
    // Places are gathered only for records the variant exports.
    places += Undecodable::inRecord(record, n);
    // The record number n also serves as the row number in a failure message.
    return appendLine(cells, n, withDeleted, out);
}

Status write(const QString& path, const QByteArray& bytes)
{
    return WholeFile::replace(path, bytes);
}

Status exportRows(const QList<QStringList>& gridRows, Variant variant, const QString& path)
{
    const Result<QByteArray> bytes = build(gridRows, variant);
    if (!bytes.ok())
        return bytes.status();
    return write(path, bytes.value());
}

QList<Undecodable::Place> undecodableExported(QByteArrayView ledgerBytes,
                                              const QList<QStringList>& gridRows, Variant variant)
{
    // Every undecodable field of the file is gathered first. A place is dropped when its record
    // has no grid row or, under LiveOnly, when its row's deletion text is not exactly 0. Example:
    // a header and 10 records make 11 grid rows, so a place in record 11 is dropped.
    QList<Undecodable::Place> places = Undecodable::inFile(ledgerBytes);
    places.removeIf([&gridRows, variant](const Undecodable::Place& place) {
        return place.record >= gridRows.size() ||
               (variant == Variant::LiveOnly &&
                gridRows.at(place.record).value(ListTexts::DeletedColumn) != u"0"_s);
    });
    return places;
}

QList<Undecodable::Place> undecodableExported(QByteArrayView ledgerBytes,
                                              const QList<QStringList>& gridRows, Variant variant,
                                              const QList<qint32>& shownRecords)
{
    QList<Undecodable::Place> places = Undecodable::inFile(ledgerBytes);
    places.removeIf([&](const Undecodable::Place& place) {
        // shownRecords ascends, so a binary search finds the record; a record not among the shown
        // ones is dropped.
        const auto found =
            std::lower_bound(shownRecords.cbegin(), shownRecords.cend(), place.record);
        if (found == shownRecords.cend() || *found != place.record)
            return true;
        // The row is one past the record's index because row 0 is the header: shownRecords[0] is
        // row 1.
        const qsizetype row = found - shownRecords.cbegin() + 1;
        return row >= gridRows.size() ||
               (variant == Variant::LiveOnly &&
                gridRows.at(row).value(ListTexts::DeletedColumn) != u"0"_s);
    });
    return places;
}

} // namespace CsvExport
