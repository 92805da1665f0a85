// What every write of the ledger window does before it writes: settle a write that a crash
// interrupted, offer to repair a file whose last record is cut off, and make room when the
// history of all periods is full. The deletion and the year-end renewal use them as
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
    }
    return !store.findFragment();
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
