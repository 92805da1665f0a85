// 削　除: a record of the data file is marked deleted. It keeps its place and every field; only
// its deletion flag becomes 1, and the list hides its row. The record is the one that carries
// the typed reference number, wherever it lies in the file.
#include "gui/ledger/LedgerWindow.h"

#include "core/maintenance/Deletion.h"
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
    const std::optional<double> value = askDeletionNumber();
    if (!value)
        return;
    const QString readAgain = u"「表示」ボタンで一覧を読み直してから、もう一度削除して下さい。"_s;
    const std::optional<QByteArray> records = recordsAsListed(readAgain);
    if (!records)
        return;
    const std::optional<qint32> record = deletionTarget(*records, *value);
    if (!record || !ShowRecord(*record))
        return;
    m_ui.txt_Delete->setText(u"1"_s);
    // The record as the panel now shows it, read a moment ago.
    const std::optional<LedgerStore::Written> written = throughStore<LedgerStore::Written>(
        [&](const QString&) { return m_store.markDeleted(*record, m_shown.shownRecordMark()); },
        [&] { return readAgain; });
    if (!written) {
        // The panel carries the flag the file still holds, so an amendment keeps it.
        m_ui.txt_Delete->setText(
            QString::number(LedgerRecord::fromBytes(m_shown.record().bytes).Deleted));
        return;
    }
    m_shown.recordDeleted(written->mark);
    relistAfterDeletion(qint32(records->size() / LedgerRecord::Size));
}

std::optional<double> LedgerWindow::askDeletionNumber()
{
    // Only the data file takes deletions; a year file or the history shown here is not it.
    if (m_shown.view() != ViewMode::DataView) {
        m_report.refuse(u"過去のデータは削除できません。「戻　る」ボタンで現在のデータに戻して"
                        u"下さい。"_s,
                        MessageTitles::OperationError);
        return std::nullopt;
    }
    if (m_report.ask(u"レコードを削除するとレコードにあるすべてのフィールドの値が失われます。\n"
                     u"よろしいですか。"_s,
                     MessageTitles::ConfirmMessage) != DialogAnswer::Yes)
        return std::nullopt;
    const QString typed =
        m_dialogs.inputBox(this, u"削除する整理番号を入力して下さい。"_s, u"レコード削除"_s);
    const std::variant<double, Deletion::Problem> value = Deletion::typedNumber(typed);
    if (const auto* problem = std::get_if<Deletion::Problem>(&value)) {
        refuse(m_report, *problem);
        return std::nullopt;
    }
    return std::get<double>(value);
}

std::optional<QByteArray> LedgerWindow::recordsAsListed(const QString& readAgain)
{
    // The number is looked for in the file the window read, not in another put in its place.
    std::optional<QByteArray> records = throughStore<QByteArray>(
        [&](const QString&) { return m_store.recordsForWrite(m_shown.dataMark()); },
        [&] { return readAgain; });
    // Records written over in place keep the file and its length: the list tells them.
    if (records && m_shown.listedDataDiffers(*records)) {
        reportFailure(m_store.changedUnderneath().reason + u'\n' + readAgain);
        return std::nullopt;
    }
    return records;
}

std::optional<qint32> LedgerWindow::deletionTarget(const QByteArray& records, double value)
{
    const std::variant<qint32, Deletion::Problem, Deletion::Several> target =
        Deletion::target(records, value);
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

void LedgerWindow::relistAfterDeletion(qint32 dataCount)
{
    // A list that did not hold the data file's records is rebuilt from the file's count.
    if (m_shown.count() == dataCount && m_shown.rows()->count() == dataCount)
        ClearGrid();
    m_shown.setCount(dataCount);
    FillGrid();
    RefreshHighlight();
}
