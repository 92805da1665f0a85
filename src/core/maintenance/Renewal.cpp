#include "core/maintenance/Renewal.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {

Status stopped(const QString& reason)
{
    return Status::failure(
        u"年度更新を中止しました。データファイルはそのまま残っています。\n%1"_s.arg(reason));
}

} // namespace

namespace Renewal {

Status copyYear(const LedgerFile& data, const QString& yearPath)
{
    if (const Status copied = data.copyTo(yearPath); !copied.ok())
        return stopped(copied.reason());
    const Result<QByteArray> original = data.readAll();
    if (!original.ok())
        return stopped(original.reason());
    const Result<QByteArray> copy = LedgerFile(yearPath).readAll();
    if (!copy.ok())
        return stopped(copy.reason());
    if (copy.value() != original.value())
        return stopped(u"年度ファイル「%1」の内容がデータファイルと一致しません。"_s.arg(
            QDir::toNativeSeparators(yearPath)));
    return Status::success();
}

Status removeDataFile(const LedgerFile& data, const QString& yearPath)
{
    const Status removed = data.remove();
    if (removed.ok())
        return removed;
    return Status::failure(u"年度ファイル「%1」は作成しましたが、データファイルを削除できません"
                           u"でした。もう一度「年度更新」を押して下さい。\n%2"_s.arg(
                               QDir::toNativeSeparators(yearPath), removed.reason()));
}

} // namespace Renewal
