/*
 * Names the records each view prints for the options dialog; a year file shows its path with
 * native separators, and the history of every period is the fallback after the switch.
 */
#include "core/print/PrintRecords.h"

#include <QDir>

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

} // namespace PrintRecords
