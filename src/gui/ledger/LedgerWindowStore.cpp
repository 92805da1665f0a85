// How the ledger window writes through the store. The store settles a write a crash
// interrupted, checks and refuses; the window tells what the store repaired, asks the questions
// the store's refusals call for (a cut-off record, a missing or full history, a reference
// number), applies the answer and asks the store again. It keeps what it read of the data file,
// which the store holds every write against.
#include "gui/ledger/LedgerWindow.h"

#include "core/entry/EntryRecord.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/MessageTitles.h"

#include <QLineEdit>

using Kind = StoreFailure::Kind;

template <typename T>
std::optional<T>
LedgerWindow::throughStore(const std::function<StoreResult<T>(const QString& agreed)>& attempt,
                           const std::function<QString()>& whenChanged)
{
    QString agreed;
    // A question comes back only when its remedy did not hold; then the refusal is told.
    QStringList asked;
    for (;;) {
        StoreResult<T> result = attempt(agreed);
        if (!result.repaired().isEmpty()) {
            tellRepaired(result.repaired());
            noteRepairOfDataFile();
        }
        if (result.ok())
            return std::move(result.value());
        const StoreFailure& failure = result.failure();
        if (failure.question.isEmpty() || asked.contains(failure.question)) {
            const bool advised = failure.kind == Kind::ChangedUnderneath && whenChanged;
            reportFailure(advised ? failure.reason + QLatin1Char('\n') + whenChanged()
                                  : failure.reason);
            return std::nullopt;
        }
        asked << failure.question;
        if (!lifted(failure, agreed))
            return std::nullopt;
    }
}

template std::optional<LedgerStore::Written> LedgerWindow::throughStore<LedgerStore::Written>(
    const std::function<StoreResult<LedgerStore::Written>(const QString&)>&,
    const std::function<QString()>&);
template std::optional<QByteArray> LedgerWindow::throughStore<QByteArray>(
    const std::function<StoreResult<QByteArray>(const QString&)>&, const std::function<QString()>&);
template std::optional<QString>
LedgerWindow::throughStore<QString>(const std::function<StoreResult<QString>(const QString&)>&,
                                    const std::function<QString()>&);

bool LedgerWindow::lifted(const StoreFailure& failure, QString& agreed)
{
    if (failure.kind == Kind::HistoryFull)
        return setHistoryAside(failure.question);
    m_dialogs.beep();
    if (failure.kind == Kind::NumberQuestion) {
        // Deletion finds a record by its number: a number carried twice, or a gap that breaks
        // the run, is registered only when the user says so, and No is the default.
        if (m_report.ask(failure.question, MessageTitles::ConfirmMessage,
                         Dialogs::Buttons::YesNoDefaultNo) == DialogAnswer::Yes) {
            agreed = failure.question;
            return true;
        }
        m_ui.txt_TurnNum->setFocus(Qt::OtherFocusReason);
        m_ui.txt_TurnNum->selectAll();
        return false;
    }
    if (m_report.ask(failure.question, MessageTitles::ConfirmMessage) != DialogAnswer::Yes)
        return false;
    const bool cutOff = failure.kind == Kind::CutOff;
    const StoreResult<QString> remedied =
        cutOff ? m_store.moveCutOffAside(failure) : m_store.createHistory();
    if (!remedied.ok()) {
        reportFailure(remedied.reason());
        return false;
    }
    tellRepaired(remedied.value());
    if (cutOff)
        noteRepairOfDataFile();
    return true;
}

std::optional<LedgerRecord> LedgerWindow::recordToWrite()
{
    auto built = ReadEntry(readForm());
    if (const auto* problem = std::get_if<EntryProblem>(&built)) {
        reportProblem(*problem);
        return std::nullopt;
    }
    return std::get<LedgerRecord>(std::move(built));
}

void LedgerWindow::noteDataFileRead()
{
    m_shown.setDataMark(m_store.markNow());
}

void LedgerWindow::noteRepairOfDataFile()
{
    if (!m_shown.dataMark().isEmpty())
        m_shown.setDataMark(m_store.rebased(m_shown.dataMark()));
}

void LedgerWindow::tellRepaired(const QString& sentence)
{
    if (!sentence.isEmpty())
        m_report.tell(sentence, MessageTitles::Confirm);
}

bool LedgerWindow::setHistoryAside(const QString& question)
{
    m_dialogs.beep();
    if (m_report.ask(question, MessageTitles::ConfirmMessage) != DialogAnswer::Yes)
        return false;
    // Written once, like a closed year: never over another file.
    const std::optional<QString> chosen =
        m_historySave.ask(*m_cmnDlog, m_report, m_folder,
                          proposedName(QStringLiteral("全期間の履歴"),
                                       SavePath::yearLabel(m_state.period), QStringLiteral("dat")));
    if (!chosen)
        return false;
    const StoreResult<QString> setAside = m_store.setHistoryAside(*chosen);
    tellRepaired(setAside.repaired());
    if (!setAside.ok()) {
        reportFailure(setAside.failure().reason);
        return false;
    }
    m_historySave.saved(*chosen);
    tellRepaired(setAside.value());
    return true;
}
