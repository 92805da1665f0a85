// The office window's checks and its save command: OfficeReg.csv with Yes, the year-end copy
// with No. The checks themselves need no window; here they are only reported.

#include "core/office/OfficeFile.h"
#include "core/office/OfficeValidation.h"
#include "core/store/WholeFile.h"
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
    if (const Status made = m_folder.create(); !made.ok()) {
        reportFailure(
            QStringLiteral(
                "データフォルダー「%1」を作成できないため、事務所データを保存できません。\n%2")
                .arg(QDir::toNativeSeparators(m_folder.path()), made.reason()));
        return;
    }

    // A file that cannot be read may still hold the office's data in a form this program does
    // not know: it is kept beside the new one before it is replaced, never thrown away.
    const QString path = m_folder.officeFile();
    QString keptAs;
    if (QFileInfo(path).isFile() && !OfficeFile::load(path).ok()) {
        const Result<QString> kept = WholeFile::keepCopy(path);
        if (!kept.ok()) {
            reportFailure(QStringLiteral("読み込めなかった事務所データの控えを残せないため、"
                                         "保存しませんでした。\n%1")
                              .arg(kept.reason()));
            return;
        }
        keptAs = kept.value();
    }

    OfficeRecord record = recordFromControls();
    record.period = period;
    // The store replaces the file as a whole; after a failure the old file is still there.
    const Status saved = OfficeFile::save(path, record);
    if (!saved.ok()) {
        reportFailure(
            QStringLiteral("事務所データを保存できませんでした。\n%1").arg(saved.reason()));
        return;
    }
    m_ui.cmd_Next->setEnabled(true);
    if (!keptAs.isEmpty())
        m_report.tell(QStringLiteral("事務所データを保存しました。読み込めなかった元のファイルは"
                                     "「%1」として残しています。")
                          .arg(QDir::toNativeSeparators(keptAs)),
                      MessageTitles::Confirm);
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
