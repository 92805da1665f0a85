#include "core/print/PrintOffice.h"

#include "core/maintenance/OfficeCopy.h"
#include "core/office/OfficeFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace PrintOffice {

namespace {

const QString Blank = u"作成期間と作成者は手書き用の空欄になります。"_s;
const QString NoPeriod = u"作成期間は手書き用の空欄になります。"_s;

QString sourceText(const QString& path)
{
    return u"事務所データ：%1"_s.arg(QDir::toNativeSeparators(path));
}

// The current office data; its period only for the current period's own book.
Choice current(const DataFolder& folder, bool withPeriod)
{
    Choice choice;
    choice.path = folder.officeFile();
    choice.source = sourceText(choice.path);
    const Result<OfficeRecord> read = OfficeFile::load(choice.path);
    if (!read.ok()) {
        choice.path.clear();
        choice.note = u"事務所データを読めないため、"_s + Blank;
        return choice;
    }
    choice.office = read.value();
    if (!withPeriod) {
        choice.office->period = Period{};
        choice.note = u"作成者は事務所データから印刷します。"_s + NoPeriod;
        return choice;
    }
    choice.note = u"作成期間と作成者は事務所データから印刷します。"_s;
    return choice;
}

} // namespace

Choice byDefault(ViewMode view, const DataFolder& folder, const QString& yearPath)
{
    switch (view) {
    case ViewMode::DataView:
        return current(folder, true);
    case ViewMode::YearFileView: {
        const QString copy = OfficeCopy::pathFor(yearPath);
        const QFileInfo info(copy);
        QString why = u"年度ファイルの横に事務所データの写しがありません。"_s;
        if (info.exists() || info.isSymLink()) {
            const Result<OfficeRecord> read = OfficeFile::load(copy);
            if (read.ok()) {
                Choice choice;
                choice.office = read.value();
                choice.path = copy;
                choice.source = sourceText(copy);
                choice.note = u"作成期間と作成者は、年度更新で年度ファイルの横に保存した事務所"
                              u"データの写しから印刷します。"_s;
                return choice;
            }
            why = read.reason();
        }
        Choice choice = current(folder, false);
        choice.note =
            (choice.office ? CurrentNote + u"\n"_s : QString()) + why + u"\n"_s + choice.note;
        return choice;
    }
    case ViewMode::AllPeriodsView:
        break;
    }
    return current(folder, false);
}

Result<Choice> chosen(ViewMode view, const QString& path)
{
    const Result<OfficeRecord> read = OfficeFile::load(path);
    if (!read.ok())
        return Result<Choice>::failure(read.reason());
    Choice choice;
    choice.office = read.value();
    choice.path = path;
    choice.source = sourceText(path);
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
