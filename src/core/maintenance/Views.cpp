/*
 * Checks a file chosen for the ledger window before it is viewed, and turns a typed number into
 * one of a server's closed-year names. The prompt numbers the names from 1 in list order, and
 * chosenYear maps a typed number back by the same numbering, so both must be given the same list.
 */
#include "core/maintenance/Views.h"

#include "core/base/NumberText.h"
#include "core/maintenance/LedgerShape.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace Views {

std::optional<QString> openRefusal(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    // QFileInfo checks come first so that a missing path and a non-file each get their own message
    // before examination.
    if (!info.exists())
        return u"ファイル「%1」が見つかりません。ファイル名を確かめて下さい。"_s.arg(shown);
    if (!info.isFile())
        return u"「%1」はファイルではないため読み込めません。"_s.arg(shown);
    const Result<LedgerShape::Finding> finding = LedgerShape::examine(path);
    if (!finding.ok())
        return finding.reason();
    // Any finding other than NotLedger is let through.
    if (finding.value().kind == LedgerShape::Finding::Kind::NotLedger)
        return u"「%1」は業務処理簿のファイルではないため読み込めません。%2"_s.arg(
            shown, finding.value().why);
    return std::nullopt;
}

QString yearChoicePrompt(const QStringList& names)
{
    QString prompt = u"サーバーの台帳の閉じた年度です。"_s;
    // Names "R5" and "R6" give the lines "1：R5" and "2：R6".
    for (qsizetype i = 0; i < names.size(); ++i)
        prompt += u"\n%1：%2"_s.arg(i + 1).arg(names.at(i));
    return prompt + u"\n読み込む年度の番号を入力して下さい。"_s;
}

Result<std::optional<QString>> chosenYear(const QString& typed, const QStringList& names)
{
    using Chosen = Result<std::optional<QString>>;
    // Blank or whitespace-only text means cancelled, not an error.
    if (typed.trimmed().isEmpty())
        return Chosen::success(std::nullopt);
    const std::optional<qint16> number =
        NumberText::isNumeric(typed) && !NumberText::hasFraction(typed)
            ? NumberText::toWholeNumber(typed)
            : std::nullopt;
    // A fractional or non-numeric text lands here too. With three names, "0" or "4" fail with "1
    // から 3"; "2" gives the second name.
    if (!number || *number < 1 || *number > names.size())
        return Chosen::failure(
            names.size() == 1
                ? u"年度の番号は 1 を入力して下さい。"_s
                : u"年度の番号は 1 から %1 までを入力して下さい。"_s.arg(names.size()));
    return Chosen::success(names.at(*number - 1));
}

} // namespace Views
