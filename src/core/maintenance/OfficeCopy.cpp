/*
 * Copies the data folder's office file beside a year file, under a name derived from the year
 * file's name. write checks that path with SavePath, then reads and parses the office file. If a
 * file already stands at that name, write compares its bytes, reports Occupied when replace is not
 * given, or keeps a .bak before replacing it through WholeFile. The two message functions build
 * their texts from the same derived name.
 */
#include "core/maintenance/OfficeCopy.h"

#include "core/maintenance/SavePath.h"
#include "core/office/OfficeFile.h"
#include "core/store/SystemFile.h"
#include "core/store/WholeFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace OfficeCopy {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString pathFor(const QString& yearPath)
{
    QString base = yearPath;
    // ".dat" is removed whatever its case, so "x.DAT" gives "x_事務所.csv"; any other ending is kept,
    // and "x.bak" gives "x.bak_事務所.csv".
    if (base.endsWith(u".dat"_s, Qt::CaseInsensitive))
        base.chop(4);
    return base + u"_事務所.csv"_s;
}

Result<Outcome> write(const DataFolder& folder, const QString& yearPath, bool replace)
{
    using Written = Result<Outcome>;
    const QString copyPath = pathFor(yearPath);
    // The path is checked as every save is: never one of the folder's own files, a ledger or
    // anything but a regular file.
    const SavePath::Verdict verdict =
        SavePath::check(copyPath, folder, SavePath::Kind::Document, u"事務所データの写し"_s);
    // A refused path stops everything before the office file is read.
    if (verdict.action == SavePath::Verdict::Action::Refuse)
        return Written::failure(verdict.message);

    const QString officePath = folder.officeFile();
    if (!QFileInfo::exists(officePath))
        return Written::failure(u"事務所データ（%1）がありません。"_s.arg(shown(officePath)));
    const Result<QByteArray> office = SystemFile::readWhole(officePath, OfficeFile::MaxFileSize);
    if (!office.ok())
        return Written::failure(office.reason());
    // A copy that cannot be read back would print nothing of the year.
    if (const Result<OfficeRecord> parsed = OfficeFile::parse(office.value()); !parsed.ok())
        return Written::failure(
            u"事務所データ（%1）を読み込めません。%2"_s.arg(shown(officePath), parsed.reason()));

    // AskReplace means something already stands at the path; otherwise the copy is written at
    // once.
    if (verdict.action == SavePath::Verdict::Action::AskReplace) {
        const Result<QByteArray> present = SystemFile::readWhole(copyPath, OfficeFile::MaxFileSize);
        // A present file that cannot be read does not stop the write; it is treated as holding
        // something else.
        if (present.ok() && present.value() == office.value())
            return Written::success(Outcome::AlreadyThere);
        // Occupied comes back before anything changes, so the caller can ask replaceQuestion and
        // then call again with replace.
        if (!replace)
            return Written::success(Outcome::Occupied);
        // The user did not name this file: what it held is kept beside it.
        if (const Result<QString> kept = WholeFile::keepCopy(copyPath); !kept.ok())
            return Written::failure(kept.reason());
    }
    // The same call writes a new file and replaces an existing one.
    if (Status written = WholeFile::replace(copyPath, office.value()); !written.ok())
        return Written::failure(written.reason());
    return Written::success(Outcome::Written);
}

QString replaceQuestion(const QString& yearPath)
{
    return u"年度ファイルの横に「%1」という別のファイルがあります。\n"
           u"事務所データの写しで置き換えますか。\n"
           u"（今のファイルは名前の後に .bak を付けて残します。）"_s.arg(shown(pathFor(yearPath)));
}

QString failureMessage(const QString& yearPath, const QString& reason)
{
    return u"年度ファイル「%1」は作成しましたが、事務所データの写し「%2」は保存できません"
           u"でした。\n%3\nこの年度ファイルを印刷するときは、印刷の画面で事務所データを選んで"
           u"下さい。"_s.arg(shown(yearPath), shown(pathFor(yearPath)), reason);
}

} // namespace OfficeCopy
