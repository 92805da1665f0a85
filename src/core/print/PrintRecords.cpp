#include "core/print/PrintRecords.h"

#include "core/store/LedgerFile.h"

#include <QDir>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace PrintRecords {

QString caption(ViewMode view, const QString& path)
{
    switch (view) {
    case ViewMode::DataView:
        return u"印刷する記録：現在の期間（一期間）の業務処理簿"_s;
    case ViewMode::YearFileView:
        return u"印刷する記録：年度ファイル %1"_s.arg(QDir::toNativeSeparators(path));
    case ViewMode::AllPeriodsView:
        break;
    }
    return u"印刷する記録：全期間の業務処理簿"_s;
}

Result<QByteArray> read(const QString& path)
{
    const LedgerFile file(path);
    const Result<qint32> count = file.count(LedgerFile::WhenMissing::Fail);
    if (!count.ok())
        return Result<QByteArray>::failure(count.reason());
    return file.readRecordsBytes(1, std::min(count.value(), LedgerFile::MaxRecords));
}

} // namespace PrintRecords
