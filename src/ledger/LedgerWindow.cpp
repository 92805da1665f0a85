/*
 * The ledger window (frmDisposalNote) shows one record in a panel and the file as a grid.
 * Form_Load resets every control, fills the lists, counts the data file, shows record 1 when there
 * is one and fills the grid. Closing always asks first, and unloaded is emitted only after a Yes.
 * The message helpers keep each dialog answer in m_vars.Answer, and ViewMode decides which file
 * shownFile opens.
 */
#include "ledger/LedgerWindow.h"

#include "platform/Controls.h"
#include "platform/DialogAnswer.h"
#include "platform/FileDialogComponent.h"
#include "platform/FormBuilder.h"
#include "platform/ListGrid.h"
#include "store/LedgerFile.h"
#include "store/NumberText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Items of cmb_Contents, starting with an empty entry; Form_Load selects 法人税申告.
const QStringList ContentsItems{
    QString(),
    QStringLiteral("法人税申告"),
    QStringLiteral("消費税申告"),
    QStringLiteral("所得税申告"),
    QStringLiteral("相続税申告"),
    QStringLiteral("法人税"),
    QStringLiteral("消費税"),
    QStringLiteral("所得税"),
    QStringLiteral("相続税"),
    QStringLiteral("法人税調査立会"),
    QStringLiteral("所得税調査立会"),
    QStringLiteral("相続税調査立会"),
};

// Items of cmb_Disposal, starting with an empty entry; Form_Load selects 確定申告.
const QStringList DisposalItems{
    QString(),
    QStringLiteral("確定申告"),
    QStringLiteral("修正申告"),
    QStringLiteral("税務相談"),
    QStringLiteral("不服申立"),
    QStringLiteral("更正請求"),
    QStringLiteral("届出書提出"),
};

// visible defaults to true, so a two-argument call also shows the button.
void setButton(QPushButton* button, bool enabled, bool visible = true)
{
    button->setEnabled(enabled);
    button->setVisible(visible);
}

} // namespace

LedgerWindow::LedgerWindow(SharedState& state, const DataFolder& folder, Dialogs& dialogs,
                           QWidget* parent)
    : QWidget(parent), m_state(state), m_folder(folder), m_dialogs(dialogs),
      m_cmnDlog(std::make_unique<FileDialogComponent>(dialogs, this))
{
    FormBuilder::setName(this, QStringLiteral("frmDisposalNote"));
    m_ui.setupUi(this);

    // The handlers take no argument, so the bool that clicked carries is dropped.
    const auto onClick = [this](QPushButton* button, void (LedgerWindow::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    onClick(m_ui.cmd_Addnew, &LedgerWindow::cmd_Addnew_Click);
    onClick(m_ui.cmd_Regist, &LedgerWindow::cmd_Regist_Click);
    onClick(m_ui.cmd_Amend, &LedgerWindow::cmd_Amend_Click);
    onClick(m_ui.cmd_Show, &LedgerWindow::cmd_Show_Click);
    onClick(m_ui.cmd_First, &LedgerWindow::cmd_First_Click);
    onClick(m_ui.cmd_Previous, &LedgerWindow::cmd_Previous_Click);
    onClick(m_ui.cmd_Next, &LedgerWindow::cmd_Next_Click);
    onClick(m_ui.cmd_Last, &LedgerWindow::cmd_Last_Click);
    onClick(m_ui.cmd_Close, &LedgerWindow::cmd_Close_Click);
    // A user's click runs the option's behaviour; setting the option from code does not, so
    // ShowRecord and the new command call the handlers themselves.
    connect(m_ui.opt_Corporation, &QRadioButton::clicked, this,
            &LedgerWindow::opt_Corporation_Click);
    connect(m_ui.opt_Individual, &QRadioButton::clicked, this, &LedgerWindow::opt_Individual_Click);
    // Events of the first day list go to this window's eventFilter first.
    m_ui.cmb_Date[4]->installEventFilter(this);
}

// Defined here, where FileDialogComponent is complete, as the unique_ptr's deleter needs.
LedgerWindow::~LedgerWindow() = default;

void LedgerWindow::load()
{
    Form_Load();
    show();
    raise();
    activateWindow();
}

void LedgerWindow::Form_Load()
{
    // The window object outlives its closing, but a loaded window starts with fresh controls:
    // no list, no marks, no ticks and no options left from the last time it was open.
    m_ui.MSFGrid->clear();
    ClearDevision();
    for (QRadioButton* option : {m_ui.opt_Corporation, m_ui.opt_Individual, m_ui.opt_AppendLetter,
                                 m_ui.opt_NonAppendLetter, m_ui.opt_Charge[1]})
        Controls::setOption(option, false);

    // OfficeKind true means a corporation: 社員. Otherwise the first charge option reads 開業.
    m_ui.opt_Charge[0]->setText(m_state.OfficeKind ? QStringLiteral("社　員")
                                                   : QStringLiteral("開　業"));
    Controls::setOption(m_ui.opt_Charge[0], true);
    m_ui.opt_Charge[1]->setText(QStringLiteral("補　助"));

    // cmb_Date[0] chooses the period kind; lists 1 to 3 hold 12 numbers, lists 4 and 5 hold 31,
    // and only list 1 starts blank.
    Controls::fillCombo(m_ui.cmb_Date[0], {QStringLiteral("月期"), QStringLiteral("年分")},
                        QStringLiteral("年分"));
    Controls::fillCombo(m_ui.cmb_Contents, ContentsItems, QStringLiteral("法人税申告"));
    Controls::fillCombo(m_ui.cmb_Disposal, DisposalItems, QStringLiteral("確定申告"));
    Controls::fillCombo(m_ui.cmb_Date[1], Controls::numberItems(12), QString());
    Controls::fillCombo(m_ui.cmb_Date[2], Controls::numberItems(12), QStringLiteral("1"));
    Controls::fillCombo(m_ui.cmb_Date[3], Controls::numberItems(12), QStringLiteral("1"));
    Controls::fillCombo(m_ui.cmb_Date[4], Controls::numberItems(31), QStringLiteral("1"));
    Controls::fillCombo(m_ui.cmb_Date[5], Controls::numberItems(31), QStringLiteral("1"));
    // Empty accountant slots leave no blank entries, and the names keep their slot order.
    QStringList names;
    for (const QString& name : m_state.AccountantName) {
        if (!name.isEmpty())
            names << name;
    }
    Controls::fillCombo(m_ui.cmb_ChargeNm, names, QString());

    // Every command button is first enabled and shown; the calls below then disable Regist and
    // Find, and hide Cancel, Return and Back as well.
    for (QPushButton* button : m_ui.commandButtons())
        setButton(button, true);
    setButton(m_ui.cmd_Regist, false);
    setButton(m_ui.cmd_Cancel, false, false);
    setButton(m_ui.cmd_Find, false);
    setButton(m_ui.cmd_Return, false, false);
    setButton(m_ui.cmd_Back, false, false);
    m_ui.txt_find[0]->setEnabled(false);
    m_ui.txt_find[1]->setEnabled(false);

    ClearEntry();
    SetYearBasis();
    m_shown = ShownRecord();

    m_vars.ViewMode = LedgerWindowVariables::DataView;
    // The folder normally exists from the office window's first save; a ledger opened before
    // that still needs somewhere to create its data file.
    m_folder.ensureExists();
    // A count that fails or is too long has already been reported; it is taken here as an empty
    // file.
    m_state.RecordCount = countDataFile().value_or(0);

    // With no records, CurrentRecord is 0 and the panel keeps its cleared entry.
    if (m_state.RecordCount < 1) {
        m_state.CurrentRecord = 0;
    } else {
        m_state.CurrentRecord = 1;
        ShowRecord(1);
    }
    // NewTurnNum takes record 1's reference number as the panel shows it. Text that is empty, not
    // a number or out of range leaves the value from an earlier load.
    if (NumberText::isNumeric(m_ui.txt_TurnNum->text())) {
        if (const auto first = NumberText::toWholeNumber(m_ui.txt_TurnNum->text()))
            m_vars.NewTurnNum = *first;
    }

    FillGrid();
    RefreshHighlight();
    m_state.CurrentRecord = FindFirstLive(m_vars.FirstLiveRow);
    // A file whose first rows are all deleted leaves nothing found, or a row remembered from an
    // earlier file; the panel shows record 1, so the cursor stays there.
    if (m_state.RecordCount > 0 &&
        (m_state.CurrentRecord < 1 || m_state.CurrentRecord > m_state.RecordCount))
        m_state.CurrentRecord = 1;
}

bool LedgerWindow::Form_Unload()
{
    // Only Yes lets the window close; No or any other answer keeps it open.
    m_dialogs.beep();
    m_vars.Answer = m_dialogs.messageBox(
        this,
        QStringLiteral("画面を終了してもよろしいですか。\nDataを保存してない時は、「保存」ボタンを"
                       "押して下さい。"),
        Dialogs::Buttons::YesNo, Dialogs::Icon::Warning, QStringLiteral("操作確認"));
    return m_vars.Answer == DialogAnswer::Yes;
}

void LedgerWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, and no unloaded signal is sent.
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    emit unloaded();
}

void LedgerWindow::cmd_Close_Click()
{
    // close() runs closeEvent, so this button asks the same question as the close box.
    close();
}

void LedgerWindow::RequireRecords()
{
    // Callers test NoRecordFlag afterwards, since nothing is returned; zero records also beeps and
    // shows an error.
    if (m_state.RecordCount == 0) {
        m_vars.NoRecordFlag = true;
        refuse(QStringLiteral("１件も登録されていません。"), QStringLiteral("操作エラー"));
        return;
    }
    m_vars.NoRecordFlag = false;
}

// Returns the answer and keeps it in Answer; unlike refuse, it does not beep.
int LedgerWindow::ask(const QString& text, const QString& title)
{
    m_vars.Answer =
        m_dialogs.messageBox(this, text, Dialogs::Buttons::YesNo, Dialogs::Icon::Warning, title);
    return m_vars.Answer;
}

void LedgerWindow::refuse(const QString& text, const QString& title)
{
    m_dialogs.beep();
    m_vars.Answer =
        m_dialogs.messageBox(this, text, Dialogs::Buttons::Ok, Dialogs::Icon::Warning, title);
}

// Like refuse, but without the beep.
void LedgerWindow::tell(const QString& text, const QString& title)
{
    m_vars.Answer =
        m_dialogs.messageBox(this, text, Dialogs::Buttons::Ok, Dialogs::Icon::Warning, title);
}

void LedgerWindow::reportFailure(const QString& reason)
{
    refuse(reason, QStringLiteral("操作エラー"));
}

std::optional<qint32> LedgerWindow::countDataFile()
{
    // A failed count shows the store's own reason and returns nothing.
    const Result<qint32> count = LedgerFile(m_folder.dataFile()).count();
    if (!count.ok()) {
        reportFailure(count.reason());
        return std::nullopt;
    }
    // Record and row numbers are 16-bit: a longer file is outside what the window can show.
    if (count.value() > LedgerFile::MaxRecords) {
        reportFailure(QStringLiteral("業務処理簿のレコードが%1件を超えているため開けません。")
                          .arg(LedgerFile::MaxRecords));
        return std::nullopt;
    }
    return count.value();
}

QString LedgerWindow::shownFilePath() const
{
    // ViewMode 0 before the first load, 3, or any other value not listed shows the backup file.
    switch (m_vars.ViewMode) {
    case LedgerWindowVariables::DataView:
        return m_folder.dataFile();
    case LedgerWindowVariables::YearFileView:
        return m_vars.OpenPath;
    default:
        return m_folder.backupFile();
    }
}

std::unique_ptr<LedgerFile> LedgerWindow::shownFile() const
{
    // Each call builds a new LedgerFile for the path chosen at that moment; a later change of
    // ViewMode does not touch one already returned.
    return std::make_unique<LedgerFile>(shownFilePath());
}
