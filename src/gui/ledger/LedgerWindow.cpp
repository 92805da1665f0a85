#include "gui/ledger/LedgerWindow.h"

#include "core/store/LedgerFile.h"
#include "core/store/NumberText.h"
#include "gui/ledger/PrintDialogs.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/MessageTitles.h"
#include "gui/platform/WidgetStates.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::Literals::StringLiterals;

namespace {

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

const QStringList DisposalItems{
    QString(),
    QStringLiteral("確定申告"),
    QStringLiteral("修正申告"),
    QStringLiteral("税務相談"),
    QStringLiteral("不服申立"),
    QStringLiteral("更正請求"),
    QStringLiteral("届出書提出"),
};

using Row = WidgetStates::Row<LedgerWindowUi>;
constexpr bool On = true;
constexpr bool Off = false;

// The buttons as the load leaves them: the first of each pair that shares a place shown, the
// second hidden; 登録 and 検　索 wait for their commands.
constexpr Row LoadedState[]{
    {&LedgerWindowUi::cmd_Addnew, On, On},   {&LedgerWindowUi::cmd_Regist, Off, On},
    {&LedgerWindowUi::cmd_Show, On, On},     {&LedgerWindowUi::cmd_First, On, On},
    {&LedgerWindowUi::cmd_Previous, On, On}, {&LedgerWindowUi::cmd_Next, On, On},
    {&LedgerWindowUi::cmd_Last, On, On},     {&LedgerWindowUi::cmd_Delete, On, On},
    {&LedgerWindowUi::cmd_Amend, On, On},    {&LedgerWindowUi::cmd_FindAppoint, On, On},
    {&LedgerWindowUi::cmd_Cancel, Off, Off}, {&LedgerWindowUi::cmd_Find, Off, On},
    {&LedgerWindowUi::cmd_Open, On, On},     {&LedgerWindowUi::cmd_Return, Off, Off},
    {&LedgerWindowUi::cmd_AllOpen, On, On},  {&LedgerWindowUi::cmd_Back, Off, Off},
    {&LedgerWindowUi::cmd_CSV, On, On},      {&LedgerWindowUi::cmd_Renew, On, On},
    {&LedgerWindowUi::cmd_Close, On, On},
};

// 新規, 登録 and 表示 switch the record commands together, one column each; 閉じる, the two
// 戻　る and 解　除 keep their state. After 新規 only 登録 can be pressed; after 登録 only 表示,
// which recounts the data file and brings every command back.
struct RegistrationRow {
    QPushButton* LedgerWindowUi::*button;
    bool afterAddnew;
    bool afterRegist;
    bool afterShow;
};
constexpr RegistrationRow RegistrationStates[]{
    {&LedgerWindowUi::cmd_Addnew, Off, Off, On},      {&LedgerWindowUi::cmd_Regist, On, Off, Off},
    {&LedgerWindowUi::cmd_Show, Off, On, On},         {&LedgerWindowUi::cmd_First, Off, Off, On},
    {&LedgerWindowUi::cmd_Previous, Off, Off, On},    {&LedgerWindowUi::cmd_Next, Off, Off, On},
    {&LedgerWindowUi::cmd_Last, Off, Off, On},        {&LedgerWindowUi::cmd_Delete, Off, Off, On},
    {&LedgerWindowUi::cmd_Amend, Off, Off, On},       {&LedgerWindowUi::cmd_Renew, Off, Off, On},
    {&LedgerWindowUi::cmd_FindAppoint, Off, Off, On}, {&LedgerWindowUi::cmd_CSV, Off, Off, On},
    {&LedgerWindowUi::cmd_Find, Off, Off, On},        {&LedgerWindowUi::cmd_Open, Off, Off, On},
    {&LedgerWindowUi::cmd_AllOpen, Off, Off, On},
};

} // namespace

LedgerWindow::LedgerWindow(SharedState& state, const DataFolder& folder, LedgerStore& store,
                           Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_state(state), m_folder(folder), m_store(store), m_dialogs(dialogs),
      m_report(dialogs, this, m_vars.Answer),
      m_cmnDlog(std::make_unique<FileDialogComponent>(dialogs, this)),
      m_csvSave({u"Dataの保存"_s, u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s, u"csv"_s, SavePath::Kind::Document,
                 u"CSVファイル"_s}),
      m_yearSave({u"Dataの保存"_s, u"datﾃﾞｰﾀ(*.dat)|*.dat"_s, u"dat"_s, SavePath::Kind::Ledger,
                  u"年度ファイル"_s}),
      m_historySave({u"全期間の履歴の保存"_s, u"datﾃﾞｰﾀ(*.dat)|*.dat"_s, u"dat"_s,
                     SavePath::Kind::Ledger, u"全期間の履歴の控え"_s}),
      m_pdfSave({u"PDFに保存"_s, u"PDFﾌｧｲﾙ(*.pdf)|*.pdf"_s, u"pdf"_s, SavePath::Kind::Document,
                 u"PDFファイル"_s})
{
    FormBuilder::setName(this, QStringLiteral("frmDisposalNote"));
    m_ui.setupUi(this);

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
    onClick(m_ui.cmd_Delete, &LedgerWindow::cmd_Delete_Click);
    onClick(m_ui.cmd_FindAppoint, &LedgerWindow::cmd_FindAppoint_Click);
    onClick(m_ui.cmd_Find, &LedgerWindow::cmd_Find_Click);
    onClick(m_ui.cmd_Cancel, &LedgerWindow::cmd_Cancel_Click);
    onClick(m_ui.cmd_Renew, &LedgerWindow::cmd_Renew_Click);
    onClick(m_ui.cmd_CSV, &LedgerWindow::cmd_CSV_Click);
    onClick(m_ui.cmd_Open, &LedgerWindow::cmd_Open_Click);
    onClick(m_ui.cmd_Return, &LedgerWindow::cmd_Return_Click);
    onClick(m_ui.cmd_AllOpen, &LedgerWindow::cmd_AllOpen_Click);
    onClick(m_ui.cmd_Back, &LedgerWindow::cmd_Back_Click);
    // A user's click runs the option's behaviour; setting the option from code does not, so
    // ShowRecord and the new command call the handlers themselves.
    connect(m_ui.opt_Corporation, &QRadioButton::clicked, this,
            &LedgerWindow::opt_Corporation_Click);
    connect(m_ui.opt_Individual, &QRadioButton::clicked, this, &LedgerWindow::opt_Individual_Click);
    m_ui.cmb_Date[4]->installEventFilter(this);
    setUpPrint();
    limitTextBoxes();
}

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
    // no list, no marks, no ticks and no options left from the last time it was open, and a
    // file dialog without the last name chosen in it.
    m_cmnDlog = std::make_unique<FileDialogComponent>(m_dialogs, this);
    m_ui.MSFGrid->clear();
    ClearDevision();
    for (QRadioButton* option : {m_ui.opt_Corporation, m_ui.opt_Individual, m_ui.opt_AppendLetter,
                                 m_ui.opt_NonAppendLetter, m_ui.opt_Charge[1]})
        Controls::setOption(option, false);

    m_ui.opt_Charge[0]->setText(m_state.OfficeKind ? QStringLiteral("社　員")
                                                   : QStringLiteral("開　業"));
    Controls::setOption(m_ui.opt_Charge[0], true);
    m_ui.opt_Charge[1]->setText(QStringLiteral("補　助"));

    Controls::fillCombo(m_ui.cmb_Date[0], {QStringLiteral("月期"), QStringLiteral("年分")},
                        QStringLiteral("年分"));
    Controls::fillCombo(m_ui.cmb_Contents, ContentsItems, QStringLiteral("法人税申告"));
    Controls::fillCombo(m_ui.cmb_Disposal, DisposalItems, QStringLiteral("確定申告"));
    Controls::fillCombo(m_ui.cmb_Date[1], Controls::numberItems(12), QString());
    Controls::fillCombo(m_ui.cmb_Date[2], Controls::numberItems(12), QStringLiteral("1"));
    Controls::fillCombo(m_ui.cmb_Date[3], Controls::numberItems(12), QStringLiteral("1"));
    Controls::fillCombo(m_ui.cmb_Date[4], Controls::numberItems(31), QStringLiteral("1"));
    Controls::fillCombo(m_ui.cmb_Date[5], Controls::numberItems(31), QStringLiteral("1"));
    QStringList names;
    for (const QString& name : m_state.AccountantName) {
        if (!name.isEmpty())
            names << name;
    }
    Controls::fillCombo(m_ui.cmb_ChargeNm, names, QString());

    applyCommandState(CommandState::Loaded);
    setRangeBoxes(false);

    ClearEntry();
    SetYearBasis();
    m_shown = ShownRecord();

    // The folder normally exists from the office window's first save; a ledger opened before
    // that still needs somewhere to create its data file.
    m_folder.ensureExists();
    openDataView();
    // Record 1's reference number, from which the proposals count on.
    if (NumberText::isNumeric(m_ui.txt_TurnNum->text())) {
        if (const auto first = NumberText::toWholeNumber(m_ui.txt_TurnNum->text()))
            m_vars.NewTurnNum = *first;
    }
}

bool LedgerWindow::Form_Unload()
{
    m_dialogs.beep();
    return m_report.ask(QStringLiteral("画面を終了してもよろしいですか。\nDataを保存してない時は、"
                                       "「保存」ボタンを押して下さい。"),
                        MessageTitles::Confirm) == DialogAnswer::Yes;
}

void LedgerWindow::closeEvent(QCloseEvent* event)
{
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    emit unloaded();
}

void LedgerWindow::cmd_Close_Click()
{
    close();
}

void LedgerWindow::RequireRecords()
{
    if (m_state.RecordCount == 0) {
        m_vars.NoRecordFlag = true;
        m_report.refuse(QStringLiteral("１件も登録されていません。"),
                        MessageTitles::OperationError);
        return;
    }
    m_vars.NoRecordFlag = false;
}

void LedgerWindow::reportFailure(const QString& reason)
{
    m_report.refuse(reason, MessageTitles::OperationError);
}

void LedgerWindow::applyCommandState(CommandState state)
{
    // 印刷 keeps the rule of registration: nothing but 登録 after 新規, nothing but 表示 after
    // 登録.
    if (state == CommandState::NewEntry || state == CommandState::Registered)
        cmd_Print->setEnabled(false);
    else if (state == CommandState::Loaded || state == CommandState::Shown)
        cmd_Print->setEnabled(true);
    if (state == CommandState::Loaded) {
        WidgetStates::apply(m_ui, std::span<const Row>(LoadedState));
        return;
    }
    if (const std::span<const Row> rows = maintenanceRows(state); !rows.empty()) {
        WidgetStates::apply(m_ui, rows);
        return;
    }
    for (const RegistrationRow& row : RegistrationStates) {
        const bool enabled = state == CommandState::NewEntry     ? row.afterAddnew
                             : state == CommandState::Registered ? row.afterRegist
                                                                 : row.afterShow;
        (m_ui.*row.button)->setEnabled(enabled);
    }
}

std::optional<qint32> LedgerWindow::countDataFile()
{
    const StoreResult<qint32> count = m_store.count(LedgerView::current());
    if (!count.ok()) {
        reportFailure(count.reason());
        return std::nullopt;
    }
    noteDataFileRead();
    return count.value();
}

std::optional<qint32> LedgerWindow::countLedger(const QString& path,
                                                LedgerFile::WhenMissing missing)
{
    const Result<qint32> count = LedgerFile(path).count(missing);
    if (!count.ok()) {
        reportFailure(count.reason());
        return std::nullopt;
    }
    // Record and row numbers are 16-bit: a longer file is outside what the window can show.
    if (count.value() > LedgerFile::MaxRecords) {
        reportFailure(LedgerFile::tooManyRecordsMessage());
        return std::nullopt;
    }
    return count.value();
}

QString LedgerWindow::shownFilePath() const
{
    switch (m_vars.ViewMode) {
    case ViewMode::DataView:
        return m_folder.dataFile();
    case ViewMode::YearFileView:
        return m_vars.OpenPath;
    case ViewMode::AllPeriodsView:
        break;
    }
    return m_folder.backupFile();
}

std::unique_ptr<LedgerFile> LedgerWindow::shownFile() const
{
    return std::make_unique<LedgerFile>(shownFilePath());
}

QString LedgerWindow::shownFileLabel() const
{
    switch (m_vars.ViewMode) {
    case ViewMode::DataView:
        return SavePath::yearLabel(m_state.period);
    case ViewMode::YearFileView:
        return QFileInfo(m_vars.OpenPath).completeBaseName();
    case ViewMode::AllPeriodsView:
        break;
    }
    return u"全期間"_s;
}

QString LedgerWindow::proposedName(const QString& base, const QString& label,
                                   const QString& extension)
{
    return (label.isEmpty() ? base : base + u'_' + label) + u'.' + extension;
}
