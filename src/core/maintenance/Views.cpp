#include "core/maintenance/Views.h"

#include "core/maintenance/LedgerShape.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace Views {

std::optional<QString> openRefusal(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        return u"ファイル「%1」が見つかりません。ファイル名を確かめて下さい。"_s.arg(shown);
    if (!info.isFile())
        return u"「%1」はファイルではないため読み込めません。"_s.arg(shown);
    const Result<LedgerShape::Finding> finding = LedgerShape::examine(path);
    if (!finding.ok())
        return finding.reason();
    if (finding.value().kind == LedgerShape::Finding::Kind::NotLedger)
        return u"「%1」は業務処理簿のファイルではないため読み込めません。%2"_s.arg(
            shown, finding.value().why);
    return std::nullopt;
}

} // namespace Views
