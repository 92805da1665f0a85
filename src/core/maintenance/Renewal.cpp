#include "core/maintenance/Renewal.h"

#include "core/store/SystemFile.h"

#include <QDir>
#include <QFileInfo>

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
    // The data file goes once the year file is whole. A data file that cannot go (a folder
    // without write permission, a read-only disk, a file held against removal) is found now,
    // before a year file is made that would then stand beside it.
    if (const Status removable = SystemFile::requireRemovable(data.path()); !removable.ok())
        return stopped(u"年度更新の後でデータファイルを削除できないため、年度ファイルは作成して"
                       u"いません。削除できるようにしてから（フォルダーへの書き込みの許可など）、"
                       u"もう一度「年度更新」を押して下さい。\n%1"_s.arg(removable.reason()));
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

Result<QString> removeDataFile(const LedgerFile& data, const QString& yearPath)
{
    const Status removed = data.remove();
    if (removed.ok())
        return Result<QString>::success(QString());
    const QString year = QDir::toNativeSeparators(yearPath);
    // Gone, but the folder could not be synced: the year is closed, and the user learns what a
    // power cut could still bring back.
    if (SystemFile::kindOf(data.path()).type == FileKind::Type::Missing)
        return Result<QString>::success(
            u"年度ファイル「%1」を作成し、データファイルを削除しましたが、削除したことをディスクに"
            u"書き込めたか確かめられませんでした。%2\n停電などの後にデータファイルが戻っていた"
            u"ときは、年度ファイルと同じ内容か確かめて下さい。"_s.arg(year, removed.reason()));
    return Result<QString>::failure(
        u"年度ファイル「%1」は作成しましたが、データファイルを削除できませんでした。年度更新は"
        u"済んでいません。データファイルはそのまま残っています。\n%2\n削除できない原因を"
        u"取り除いてから、もう一度「年度更新」を押して下さい。"_s.arg(year, removed.reason()));
}

} // namespace Renewal
