/*
 * Builds the PrintOffice::Choice that decides which office data fills a printed ledger's header,
 * and the note the print options show about it. byDefault picks by view. The current period uses
 * the current office data with its period. A closed year uses the copy the store kept for that
 * year; when that copy cannot be read, it falls back to the current data without a period and puts
 * the reason first in the note. The history of every period uses the current data without a
 * period. chosen reads a file the user picked through OfficeFile::load.
 */
#include "core/print/PrintOffice.h"

#include "core/office/OfficeFile.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace PrintOffice {

namespace {

// Endings added after a cause, so that each note states why a header field is left for hand and
// which field it is.
const QString Blank = u"作成期間と作成者は手書き用の空欄になります。"_s;
const QString NoPeriod = u"作成期間は手書き用の空欄になります。"_s;

QString sourceText(const QString& path)
{
    return u"事務所データ：%1"_s.arg(QDir::toNativeSeparators(path));
}

// The current office data; its period only for the current period's own book.
Choice current(const LedgerStore& store, bool withPeriod)
{
    // A default Choice has no office, so any early return prints blanks.
    Choice choice;
    const StoreResult<OfficeData> read = store.officeData(LedgerView::current());
    // The source is set whenever the store answered, even when the data is unusable, so the
    // options still name the data that was tried.
    if (read.ok())
        choice.source = sourceText(read.value().place);
    if (!read.ok() || read.value().state != OfficeData::State::Read) {
        choice.note = u"事務所データを読めないため、"_s + Blank;
        return choice;
    }
    choice.path = read.value().path;
    choice.office = read.value().office;
    // Only the period is cleared; the creator still prints from the record.
    if (!withPeriod) {
        choice.office->period = Period{};
        choice.note = u"作成者は事務所データから印刷します。"_s + NoPeriod;
        return choice;
    }
    choice.note = u"作成期間と作成者は事務所データから印刷します。"_s;
    return choice;
}

} // namespace

Choice byDefault(ViewMode view, const LedgerStore& store, const QString& yearPath)
{
    switch (view) {
    case ViewMode::DataView:
        return current(store, true);
    case ViewMode::YearFileView: {
        const StoreResult<OfficeData> read = store.officeData(LedgerView::closedYear(yearPath));
        if (read.ok() && read.value().state == OfficeData::State::Read) {
            Choice choice;
            choice.office = read.value().office;
            choice.path = read.value().path;
            choice.source = sourceText(read.value().place);
            // A copy with no file of its own is the one the server kept at the renewal.
            choice.note = choice.path.isEmpty()
                              ? u"作成期間と作成者は、年度更新で保存した事務所データの写しから"
                                u"印刷します。"_s
                              : u"作成期間と作成者は、年度更新で年度ファイルの横に保存した事務所"
                                u"データの写しから印刷します。"_s;
            return choice;
        }
        // The reason comes from the data when the store read it but its state is not Read, and
        // from the failed read otherwise.
        const QString why = read.ok() ? read.value().reason : read.reason();
        Choice choice = current(store, false);
        // CurrentNote is added only when current data was read. For example, a lost copy with
        // readable current data gives CurrentNote, then why, then current's own note, one per
        // line.
        choice.note =
            (choice.office ? CurrentNote + u"\n"_s : QString()) + why + u"\n"_s + choice.note;
        return choice;
    }
    // All periods leaves the switch and shares the fallback below.
    case ViewMode::AllPeriodsView:
        break;
    }
    return current(store, false);
}

Result<Choice> chosen(ViewMode view, const QString& path)
{
    const Result<OfficeRecord> read = OfficeFile::load(path);
    // Nothing of a file that fails to load is kept; only its reason goes back.
    if (!read.ok())
        return Result<Choice>::failure(read.reason());
    Choice choice;
    choice.office = read.value();
    choice.path = path;
    choice.source = sourceText(path);
    // A closed year or the current period keeps the period of the chosen file.
    if (view == ViewMode::AllPeriodsView) {
        // The history of every period has no one period.
        choice.office->period = Period{};
        choice.note = u"作成者は選んだ事務所データから印刷します。"_s + NoPeriod;
    } else {
        choice.note = u"作成期間と作成者は選んだ事務所データから印刷します。"_s;
    }
    return Result<Choice>::success(choice);
}

} // namespace PrintOffice
