// What every write of the ledger window does before it writes: settle a write that a crash
// interrupted, offer to repair a file whose last record is cut off, make room when the history
// of all periods is full, ask before a missing history is started anew, and make sure the data
// file is still the one the window read. The deletion and the year-end renewal use them as
// registration and amendment do.
#include "gui/ledger/LedgerWindow.h"

#include "core/store/LedgerStore.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/MessageTitles.h"

bool LedgerWindow::prepareWrite()
{
    const LedgerStore store(m_folder);
    const Result<QString> recovered = store.recover();
    if (!recovered.ok()) {
        reportFailure(recovered.reason());
        return false;
    }
    tellRepaired(recovered.value());
    if (!recovered.value().isEmpty())
        noteRepairOfDataFile();

    // At most the data file and the history file can need it.
    for (int file = 0; file < 2; ++file) {
        const std::optional<LedgerStore::Fragment> fragment = store.findFragment();
        if (!fragment)
            return true;
        m_dialogs.beep();
        if (m_report.ask(LedgerStore::fragmentQuestion(*fragment), MessageTitles::ConfirmMessage) !=
            DialogAnswer::Yes)
            return false;
        const Result<QString> moved = store.moveFragmentAside(*fragment);
        if (!moved.ok()) {
            reportFailure(moved.reason());
            return false;
        }
        tellRepaired(moved.value());
        noteRepairOfDataFile();
    }
    return !store.findFragment();
}

void LedgerWindow::noteDataFileRead()
{
    // With its last record, the one a registration comes after.
    std::optional<LedgerStore::AsRead> asRead = LedgerStore(m_folder).dataFileNow();
    if (asRead && asRead->length >= LedgerRecord::Size) {
        const Result<QByteArray> last =
            LedgerFile(m_folder.dataFile()).readRecordBytes(lastRecordOf(*asRead));
        if (last.ok())
            asRead->record = last.value();
    }
    m_shown.setDataAsRead(std::move(asRead));
}

void LedgerWindow::noteRepairOfDataFile()
{
    if (!m_shown.dataAsRead())
        return;
    const std::optional<LedgerStore::AsRead> now = LedgerStore(m_folder).dataFileNow();
    if (now && now->identity == m_shown.dataAsRead()->identity)
        noteDataFileRead();
}

qint32 LedgerWindow::lastRecordOf(const LedgerStore::AsRead& asRead)
{
    return qint32(asRead.length / LedgerRecord::Size);
}

bool LedgerWindow::dataFileUnchanged(qint32 record, const QByteArray& shown, const QString& whatNow)
{
    const std::optional<LedgerStore::AsRead> expected = m_shown.dataAsReadHolding(shown);
    if (!expected)
        return true;
    Status unchanged = LedgerStore(m_folder).checkAsRead(*expected, record);
    // Without the record's bytes, the list's row of it: what the user chose from.
    const QByteArrayView listed = m_shown.listedRecord(record);
    if (unchanged.ok() && shown.isEmpty() && !listed.isEmpty()) {
        const Result<QByteArray> now = LedgerFile(m_folder.dataFile()).readRecordBytes(record);
        if (!now.ok() || now.value() != listed)
            unchanged = Status::failure(LedgerStore(m_folder).changedSinceRead());
    }
    if (unchanged.ok())
        return true;
    reportFailure(unchanged.reason() + QLatin1Char('\n') + whatNow);
    return false;
}

bool LedgerWindow::confirmMissingHistory()
{
    const LedgerStore store(m_folder);
    const Result<bool> missing = store.historyMissing();
    if (!missing.ok()) {
        reportFailure(missing.reason());
        return false;
    }
    if (!missing.value())
        return true;
    m_dialogs.beep();
    if (m_report.ask(store.historyMissingQuestion(), MessageTitles::ConfirmMessage) !=
        DialogAnswer::Yes)
        return false;
    if (const Status created = store.createHistory(); !created.ok()) {
        reportFailure(created.reason());
        return false;
    }
    return true;
}

void LedgerWindow::tellRepaired(const QString& sentence)
{
    if (!sentence.isEmpty())
        m_report.tell(sentence, MessageTitles::Confirm);
}

bool LedgerWindow::setHistoryAside()
{
    m_dialogs.beep();
    const int answer = m_report.ask(
        LedgerStore::historyFullMessage() +
            QStringLiteral("\n全期間の履歴ファイルを別の名前で保存して取り分け、今期のレコード"
                           "から新しい履歴ファイルを始めますか。\n取り分けた履歴は"
                           "「読　込 (一期間)」で見ることができます。"),
        MessageTitles::ConfirmMessage);
    if (answer != DialogAnswer::Yes)
        return false;
    // Written once, like a closed year: never over another file.
    const std::optional<QString> chosen =
        m_historySave.ask(*m_cmnDlog, m_report, m_folder,
                          proposedName(QStringLiteral("全期間の履歴"),
                                       SavePath::yearLabel(m_state.period), QStringLiteral("dat")));
    if (!chosen)
        return false;
    const Result<QString> setAside = LedgerStore(m_folder).setHistoryAside(*chosen);
    if (!setAside.ok()) {
        reportFailure(setAside.reason());
        return false;
    }
    m_historySave.saved(*chosen);
    tellRepaired(setAside.value());
    return true;
}
