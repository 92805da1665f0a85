// The office window's checks and its save command: OfficeReg.csv with Yes, the year-end copy
// with No.

#include "office/OfficeFile.h"
#include "office/OfficeWindow.h"
#include "platform/DialogAnswer.h"
#include "platform/FileDialogComponent.h"
#include "store/Cp932.h"
#include "store/NumberText.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

namespace {

const QString WrongInput = QStringLiteral("入力誤りがあります。");

QString textOf(const QWidget* control)
{
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    return {};
}

// What the office file cannot hold: a double quote ends its quoted texts, and its code page
// lacks some characters.
bool isStorable(const QString& text)
{
    return !text.contains(QLatin1Char('"')) && Cp932::firstUnencodable(text).isEmpty();
}

} // namespace

void OfficeWindow::ValidateOffice()
{
    m_vars.InputError = false;
    const std::array<QLineEdit*, 2> years{m_ui.txt_Date[0], m_ui.txt_Date[1]};
    const auto reject = [this](QLineEdit* field, const QString& message, bool clearText) {
        m_vars.InputError = true;
        reportField(field, message, clearText);
    };

    // Each step looks at both years before the next step starts.
    for (QLineEdit* field : years) {
        if (field->text().isEmpty()) {
            // The user is asked to fill it in, so nothing is cleared.
            reject(field, QStringLiteral("必要事項が入力されていません。"), false);
            return;
        }
    }
    for (QLineEdit* field : years) {
        if (!NumberText::isNumeric(field->text())) {
            reject(field, WrongInput, true);
            return;
        }
    }
    for (QLineEdit* field : years) {
        // A year beyond the 16-bit range cannot be converted; it is as wrong as year 0.
        const std::optional<qint16> year = NumberText::toWholeNumber(field->text());
        if (!year || *year < 1) {
            reject(field, WrongInput, true);
            return;
        }
    }
    for (QLineEdit* field : years) {
        if (NumberText::hasFraction(field->text())) {
            reject(field, WrongInput, true);
            return;
        }
    }
}

bool OfficeWindow::checkPeriodLists()
{
    // Months, then days, in the order the period travels.
    const std::array<int, 4> lasts{12, 12, 31, 31};
    for (std::size_t i = 0; i < m_ui.cmb_Date.size(); ++i) {
        QComboBox* list = m_ui.cmb_Date[i];
        const QString text = list->currentText();
        const std::optional<qint16> value =
            NumberText::isNumeric(text) ? NumberText::toWholeNumber(text) : std::nullopt;
        if (!value || NumberText::hasFraction(text) || *value < 1 || *value > lasts[i]) {
            m_vars.InputError = true;
            // The wrong value stays for the user to correct.
            reportField(list, WrongInput, false);
            return false;
        }
    }
    return true;
}

bool OfficeWindow::checkStorableTexts()
{
    // The store says why it cannot write the texts and names the field; the window points at
    // the first control whose text it cannot hold, in the order of the file.
    const Status storable =
        OfficeFile::yearEndCopyBytes(periodTexts(), recordFromControls()).status();
    if (storable.ok())
        return true;

    std::vector<QWidget*> fields;
    for (QWidget* control : periodControls())
        fields.push_back(control);
    fields.push_back(m_ui.txt_Name[0]);
    fields.push_back(m_ui.txt_Name[1]);
    for (QLineEdit* name : m_ui.accountantNames())
        fields.push_back(name);
    for (QLineEdit* retire : m_ui.txt_Retire)
        fields.push_back(retire);

    for (QWidget* field : fields) {
        if (!isStorable(textOf(field))) {
            reportField(field, storable.reason(), false);
            return false;
        }
    }
    m_dialogs.beep();
    m_vars.Answer = m_dialogs.messageBox(this, storable.reason(), Dialogs::Buttons::Ok,
                                         Dialogs::Icon::Warning, QStringLiteral("入力エラー"));
    return false;
}

bool OfficeWindow::periodValues(std::array<qint16, 6>& values)
{
    const std::array<QWidget*, 6> controls = periodControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QString text = textOf(controls[i]);
        const std::optional<qint16> value = NumberText::toWholeNumber(text);
        if (value) {
            values[i] = *value;
            continue;
        }
        const QString label = OfficeFile::fieldLabel(static_cast<int>(i));
        QString reason;
        if (text.trimmed().isEmpty())
            reason = QStringLiteral("%1が入力されていません。").arg(label);
        else if (NumberText::isOutOfRange(text))
            reason = QStringLiteral("%1の「%2」は-32768から32767までの範囲にありません。")
                         .arg(label, text);
        else
            reason = QStringLiteral("%1の「%2」は数値ではありません。").arg(label, text);
        reportField(controls[i], reason + QStringLiteral("\n事務所データは保存されていません。"),
                    false);
        return false;
    }
    return true;
}

void OfficeWindow::cmd_Save_Click()
{
    ValidateOffice();
    if (m_vars.InputError)
        return;
    // Refused before anything is created or asked: the file has no way to hold such a text.
    if (!checkStorableTexts())
        return;

    // A failure to create the folder matters only to the office file; the Yes save says so.
    m_folder.ensureExists();

    m_vars.Answer = m_dialogs.messageBox(
        this, QStringLiteral("「新規登録」又は「追加」､「修正」のための保存ですか。"),
        Dialogs::Buttons::YesNoCancel, Dialogs::Icon::Warning, QStringLiteral("操作確認"));
    if (m_vars.Answer == DialogAnswer::Yes)
        saveOffice();
    else if (m_vars.Answer == DialogAnswer::No)
        saveYearEndCopy();
}

void OfficeWindow::saveOffice()
{
    std::array<qint16, 6> period{};
    if (!periodValues(period))
        return;
    if (!QFileInfo(m_folder.path()).isDir()) {
        reportFailure(
            QStringLiteral(
                "データフォルダー「%1」を作成できないため、事務所データを保存できません。")
                .arg(QDir::toNativeSeparators(m_folder.path())));
        return;
    }

    OfficeRecord record = recordFromControls();
    record.PeriodFromYear = period[0];
    record.PeriodToYear = period[1];
    record.PeriodFromMonth = period[2];
    record.PeriodToMonth = period[3];
    record.PeriodFromDay = period[4];
    record.PeriodToDay = period[5];
    // The store replaces the file as a whole; after a failure the old file is still there.
    const Status saved = OfficeFile::save(m_folder.officeFile(), record);
    if (!saved.ok()) {
        reportFailure(
            QStringLiteral("事務所データを保存できませんでした。\n%1").arg(saved.reason()));
        return;
    }
    m_ui.cmd_Next->setEnabled(true);
}

void OfficeWindow::saveYearEndCopy()
{
    // Only OK can answer this notice, so it decides nothing.
    m_vars.Answer =
        m_dialogs.messageBox(this, QStringLiteral("年度更新用保存ですか。"), Dialogs::Buttons::Ok,
                             Dialogs::Icon::Warning, QStringLiteral("操作確認"));

    m_cmnDlog->setCancelError(true);
    m_cmnDlog->setDialogTitle(QStringLiteral("Dataの保存"));
    m_cmnDlog->setFilter(QStringLiteral("csvﾃﾞｰﾀ(*.csv)|*.csv"));
    if (m_cmnDlog->ShowSave() == FileDialogComponent::Outcome::Cancelled)
        return; // a cancel ends the save silently and leaves cmd_Next as it was

    const Status saved =
        OfficeFile::saveYearEndCopy(m_cmnDlog->fileName(), periodTexts(), recordFromControls());
    // Every end but the cancel opens the way to the ledger, as a finished copy does; a failure
    // is told, since silence would look like a saved copy.
    m_ui.cmd_Next->setEnabled(true);
    if (!saved.ok())
        reportFailure(QStringLiteral("年度更新用の事務所データを保存できませんでした。\n%1")
                          .arg(saved.reason()));
}
