/*
 * Decides whether a path from a save dialog may be written, and shapes file names and year labels.
 * check tests in a fixed order: the data folder's own files, then anything that is not a regular
 * file, then, for a ledger, any existing file, then files that cannot be examined or are ledgers.
 * Only a file past all of these is put to the user as a replacement.
 */
#include "core/maintenance/SavePath.h"

#include "core/maintenance/LedgerShape.h"
#include "core/maintenance/OwnFiles.h"
#include "core/print/Era.h"
#include "core/store/SystemFile.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace SavePath {

Verdict check(const QString& path, const DataFolder& folder, Kind kind, const QString& target)
{
    const auto refuse = [](QString message) {
        return Verdict{Verdict::Action::Refuse, std::move(message)};
    };
    // Comes before anything about what is at path, so this refusal takes precedence over every
    // later one.
    if (std::optional<QString> own = OwnFiles::refusal(path, folder, target))
        return refuse(std::move(*own));

    const FileKind there = SystemFile::kindOf(path);
    // Nothing there: Write, with an empty message.
    if (!there.exists())
        return Verdict{};
    const QString shown = SystemFile::shown(path);
    if (!there.isRegular())
        return refuse(SystemFile::requireRegular(path).reason() +
                      u"%1には別の名前を指定して下さい。"_s.arg(target));
    if (kind == Kind::Ledger)
        return refuse(u"「%1」は既にあります。%2は既にあるファイルを置き換えずに新しく作ります。"
                      u"別の名前を指定して下さい。"_s.arg(shown, target));

    // A file that cannot be examined is refused too, so it is never offered for replacement.
    const Result<LedgerShape::Finding> finding = LedgerShape::examine(path);
    if (!finding.ok())
        return refuse(finding.reason());
    if (finding.value().kind == LedgerShape::Finding::Kind::Ledger)
        return refuse(u"「%1」は業務処理簿のファイル（%2件のレコード）です。%3で置き換えることは"
                      u"できません。別の名前を指定して下さい。"_s.arg(shown)
                          .arg(finding.value().records)
                          .arg(target));
    return Verdict{Verdict::Action::AskReplace,
                   u"「%1」は既にあります。置き換えますか。"_s.arg(shown)};
}

QString withExtension(const QString& path, const QString& extension)
{
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return path;
    // Examples with "csv": "out" and "out." become "out.csv", "out.txt" stays, and a path whose
    // file name is empty comes back unchanged.
    if (name.endsWith(u'.'))
        return path + extension;
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + extension;
}

QString yearLabel(const Period& period)
{
    // A year of zero or below counts as no year.
    if (period.PeriodFromYear <= 0)
        return QString();
    return Era::eraYear(period.PeriodFromYear, period.PeriodFromMonth, period.PeriodFromDay,
                        Era::Precision::Day, Era::Style::ToReiwa)
               .text() +
           u"年度"_s;
}

} // namespace SavePath
