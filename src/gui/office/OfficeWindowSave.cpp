// The office window's checks and its save command: the office data with Yes, the year-end copy
// with No. The checks themselves need no window; here they are only reported.

#include "core/office/OfficeFile.h"
#include "core/office/OfficeValidation.h"
#include "gui/office/OfficeWindow.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/MessageTitles.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

bool OfficeWindow::checkPeriod(Period& period)
{
    const OfficeValidation::PeriodCheck check = OfficeValidation::checkPeriod(periodTexts());
    if (check.problem) {
        reportProblem(*check.problem);
        return false;
    }
    period = check.period;
    return true;
}

void OfficeWindow::reportProblem(const OfficeValidation::Problem& problem)
{
    QWidget* field = controlOfValue(problem.field);
    m_report.reportOnField(field, problem.message, MessageTitles::InputError, [&] {
        if (!problem.clearText)
            return;
        if (auto* box = qobject_cast<QLineEdit*>(field))
            box->clear();
        else if (auto* list = qobject_cast<QComboBox*>(field))
            Controls::setComboText(list, QString());
    });
}

QWidget* OfficeWindow::controlOfValue(int index) const
{
    // The values in the order of the office file: the period, the kind, the address and the
    // name, the twelve accountants, their twelve retirement texts.
    if (index >= 0 && index < 6)
        return periodControls()[std::size_t(index)];
    if (index == 7)
        return m_ui.txt_Name[0];
    if (index == 8)
        return m_ui.txt_Name[1];
    if (index >= 9 && index < 21)
        return m_ui.accountantNames()[std::size_t(index - 9)];
    if (index >= 21 && index < 33)
        return m_ui.txt_Retire[std::size_t(index - 21)];
    return nullptr;
}

void OfficeWindow::cmd_Save_Click()
{
    // The same check as 次へ: a file that is saved can always be taken on to the ledger.
    Period period;
    if (!checkPeriod(period))
        return;
    // Refused before anything is created or asked: the file has no way to hold such a text.
    if (const auto problem = OfficeValidation::checkStorable(periodTexts(), recordFromControls())) {
        reportProblem(*problem);
        return;
    }

    // A failure to create the folder matters only to the office file; the Yes save says so.
    m_folder.ensureExists();

    const int answer =
        m_report.ask(QStringLiteral("「新規登録」又は「追加」､「修正」のための保存ですか。"),
                     MessageTitles::Confirm, Dialogs::Buttons::YesNoCancel);
    if (answer == DialogAnswer::Yes)
        saveOffice(period);
    else if (answer == DialogAnswer::No)
        saveYearEndCopy(period);
}

void OfficeWindow::saveOffice(const Period& period)
{
    OfficeRecord record = recordFromControls();
    record.period = period;
    const StoreResult<OfficeSaved> saved = m_store.saveOffice(record, m_officeVersion);
    if (!saved.ok()) {
        if (saved.failure().kind == StoreFailure::Kind::ChangedUnderneath)
            officeChangedElsewhere();
        else
            reportFailure(saved.reason());
        return;
    }
    m_officeVersion = saved.value().version;
    m_ui.cmd_Next->setEnabled(true);
    if (!saved.value().keptAs.isEmpty())
        m_report.tell(QStringLiteral("事務所データを保存しました。読み込めなかった元のファイルは"
                                     "「%1」として残しています。")
                          .arg(QDir::toNativeSeparators(saved.value().keptAs)),
                      MessageTitles::Confirm);
}

void OfficeWindow::officeChangedElsewhere()
{
    const int answer = m_report.ask(
        QStringLiteral("他の端末で事務所データが変更されています。入力した内容は保存していません。"
                       "\n他の端末で保存された事務所データを表示しますか。"),
        MessageTitles::ConfirmMessage, Dialogs::Buttons::YesNoDefaultNo);
    if (answer == DialogAnswer::Yes) {
        ReloadOffice();
        return;
    }
    // What was typed stays; the next save replaces the data saved elsewhere, as the user has
    // now seen that there is some.
    const StoreResult<OfficeData> read = m_store.officeData(LedgerView::current());
    if (!read.ok()) {
        reportFailure(
            QStringLiteral("事務所データを読み込めませんでした。\n%1").arg(read.reason()));
        return;
    }
    m_officeVersion = read.value().version;
}

void OfficeWindow::saveYearEndCopy(const Period& period)
{
    // Only OK can answer this notice, so it decides nothing.
    m_report.tell(QStringLiteral("年度更新用保存ですか。"), MessageTitles::Confirm);

    m_cmnDlog->setCancelError(true);
    const QString label = SavePath::yearLabel(period);
    // Never over the ledger or the office file itself: the copy is the year's, beside them.
    const std::optional<QString> chosen = m_copySave.ask(
        *m_cmnDlog, m_report, m_folder,
        QStringLiteral("事務所データ") + (label.isEmpty() ? QString() : QLatin1Char('_') + label) +
            QStringLiteral(".csv"));
    // After a cancel, a refused name or a No nothing was saved: cmd_Next stays as it was.
    if (!chosen)
        return;

    const Status saved = OfficeFile::saveYearEndCopy(*chosen, periodTexts(), recordFromControls());
    // Every end but the cancel opens the way to the ledger, as a finished copy does; a failure
    // is told, since silence would look like a saved copy.
    m_ui.cmd_Next->setEnabled(true);
    if (!saved.ok()) {
        reportFailure(QStringLiteral("年度更新用の事務所データを保存できませんでした。\n%1")
                          .arg(saved.reason()));
        return;
    }
    m_copySave.saved(*chosen);
}
