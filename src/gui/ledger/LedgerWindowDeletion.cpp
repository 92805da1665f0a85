// 削　除: a record of the data file is marked deleted. It keeps its place and every field; only
// its deletion flag becomes 1, and the list hides its row. The record is the one that carries
// the typed reference number, wherever it lies in the file.
#include "gui/ledger/LedgerWindow.h"

#include "core/maintenance/Deletion.h"
#include "core/store/LedgerStore.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/MessageTitles.h"

#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString& titleOf(const Deletion::Problem& problem)
{
    return problem.kind == Deletion::Problem::Kind::InputError ? MessageTitles::InputError
                                                               : MessageTitles::OperationError;
}

void refuse(Reporter& report, const Deletion::Problem& problem)
{
    report.refuse(problem.message, titleOf(problem),
                  problem.withIcon ? Dialogs::Icon::Warning : Dialogs::Icon::None);
}

} // namespace

void LedgerWindow::cmd_Delete_Click()
{
    if (!RequireRecords())
        return;
    // Only the data file takes deletions; a year file or the history shown here is not it.
    if (m_shown.view() != ViewMode::DataView) {
        m_report.refuse(u"過去のデータは削除できません。「戻　る」ボタンで現在のデータに戻して"
                        u"下さい。"_s,
                        MessageTitles::OperationError);
        return;
    }
    if (m_report.ask(u"レコードを削除するとレコードにあるすべてのフィールドの値が失われます。\n"
                     u"よろしいですか。"_s,
                     MessageTitles::ConfirmMessage) != DialogAnswer::Yes)
        return;
    const QString typed =
        m_dialogs.inputBox(this, u"削除する整理番号を入力して下さい。"_s, u"レコード削除"_s);

    const std::variant<double, Deletion::Problem> value = Deletion::typedNumber(typed);
    if (const auto* problem = std::get_if<Deletion::Problem>(&value)) {
        refuse(m_report, *problem);
        return;
    }
    // A write a crash interrupted is settled, and a cut-off record repaired, before the data
    // file is counted.
    if (!prepareWrite())
        return;
    const QString readAgain = u"「表示」ボタンで一覧を読み直してから、もう一度削除して下さい。"_s;
    // The number is looked for in the file the window read, not in another put in its place.
    if (!dataFileUnchanged(0, QByteArray(), readAgain))
        return;
    // A data file that has gone is reported, not created again empty.
    const std::optional<qint32> dataCount =
        countLedger(m_folder.dataFile(), LedgerFile::WhenMissing::Fail);
    if (!dataCount)
        return;
    const std::optional<ReferenceBounds> bounds = deletionBounds(*dataCount);
    if (!bounds)
        return;
    const Result<QByteArray> records =
        LedgerFile(m_folder.dataFile()).readRecordsBytes(1, *dataCount);
    if (!records.ok()) {
        reportFailure(records.reason());
        return;
    }
    // Records written over in place keep the file and its length: the list tells them.
    if (m_shown.listedDataDiffers(records.value())) {
        reportFailure(LedgerStore(m_folder).changedSinceRead() + u'\n' + readAgain);
        return;
    }
    const std::optional<qint32> found =
        deletionTarget(records.value(), std::get<double>(value), *bounds);
    if (!found)
        return;
    const qint32 record = *found;

    const LedgerFile data(m_folder.dataFile());
    const Result<LedgerRecord> read = data.read(record);
    if (!read.ok()) {
        reportFailure(read.reason());
        return;
    }
    // The record the list showed under the typed number, in the file the window read.
    if (!dataFileUnchanged(record, QByteArray(), readAgain))
        return;
    if (!ShowRecord(record))
        return;
    m_ui.txt_Delete->setText(u"1"_s);
    // The record as the panel now shows it, read a moment ago.
    const std::optional<LedgerStore::AsRead> asRead =
        m_shown.dataAsReadHolding(m_shown.record().bytes);
    const Result<LedgerStore::Written> written = LedgerStore(m_folder).markDeleted(record, asRead);
    if (!written.ok()) {
        // The panel carries the flag the file still holds, so an amendment keeps it.
        m_ui.txt_Delete->setText(QString::number(read.value().Deleted));
        reportFailure(written.reason());
        return;
    }
    tellRepaired(written.value().repaired);
    m_shown.recordDeleted();

    // A list that did not hold the data file's records is rebuilt from the file's count.
    if (m_shown.count() == *dataCount && m_shown.rows()->count() == *dataCount)
        ClearGrid();
    m_shown.setCount(*dataCount);
    FillGrid();
    RefreshHighlight();
}

std::optional<qint32> LedgerWindow::deletionTarget(const QByteArray& records, double value,
                                                   const ReferenceBounds& bounds)
{
    const std::variant<qint32, Deletion::Problem, Deletion::Several> target =
        Deletion::target(records, value, bounds);
    if (const auto* problem = std::get_if<Deletion::Problem>(&target)) {
        refuse(m_report, *problem);
        return std::nullopt;
    }
    if (const auto* record = std::get_if<qint32>(&target))
        return *record;
    // Several live records carry the number: the user says which by its row.
    const Deletion::Several& several = std::get<Deletion::Several>(target);
    const QString typed =
        m_dialogs.inputBox(this, Deletion::choicePrompt(records, several), u"レコード削除"_s);
    const std::optional<std::variant<qint32, Deletion::Problem>> chosen =
        Deletion::chosenRecord(typed, several);
    if (!chosen)
        return std::nullopt;
    if (const auto* problem = std::get_if<Deletion::Problem>(&*chosen)) {
        refuse(m_report, *problem);
        return std::nullopt;
    }
    return std::get<qint32>(*chosen);
}

std::optional<ReferenceBounds> LedgerWindow::deletionBounds(qint32 dataCount)
{
    // The list's first and last reference numbers, while it holds a row for every record of
    // the data file; otherwise the file's own.
    if (m_shown.count() == dataCount) {
        if (const std::optional<ReferenceBounds> listed = m_shown.bounds())
            return listed;
    }
    const Result<ReferenceBounds> stored =
        Deletion::boundsFromFile(LedgerFile(m_folder.dataFile()), dataCount);
    if (!stored.ok()) {
        reportFailure(stored.reason());
        return std::nullopt;
    }
    return stored.value();
}
