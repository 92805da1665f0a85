/*
 * Builds the ledger window and runs its load, close and counting steps. The constructor wires each
 * command button to its handler once, for the life of the object. Each call to load runs Form_Load
 * again, which resets the controls, command state, entry panel and filter before openDataView
 * reads the data file. closeEvent asks for confirmation unless a year closed elsewhere, and emits
 * unloaded only when the close goes ahead. countDataFile counts the current period through the
 * store, records that read for the store's later write check, and, once per load, reads record 1
 * to learn the number that new entries count on from.
 */
#include "gui/ledger/LedgerWindow.h"

#include "gui/ledger/PrintDialogs.h"
#include "gui/platform/Controls.h"
#include "gui/platform/DialogAnswer.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/MessageTitles.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The first item is empty, so the box can be left blank; resetControls preselects 法人税申告.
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

// Like ContentsItems, this list starts with an empty item; resetControls preselects 確定申告.
const QStringList DisposalItems{
    QString(),
    QStringLiteral("確定申告"),
    QStringLiteral("修正申告"),
    QStringLiteral("税務相談"),
    QStringLiteral("不服申立"),
    QStringLiteral("更正請求"),
    QStringLiteral("届出書提出"),
};

} // namespace

// m_cmnDlog is made here and made again by resetControls on every load.
LedgerWindow::LedgerWindow(SharedState& state, const DataFolder& folder, LedgerStore& store,
                           Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_state(state), m_folder(folder), m_store(store), m_dialogs(dialogs),
      m_report(dialogs, this), m_cmnDlog(std::make_unique<FileDialogComponent>(dialogs, this)),
      m_csvSave({u"Dataの保存"_s, u"csvﾃﾞｰﾀ(*.csv)|*.csv"_s, u"csv"_s, SavePath::Kind::Document,
                 u"CSVファイル"_s}),
      m_yearSave({u"Dataの保存"_s, u"datﾃﾞｰﾀ(*.dat)|*.dat"_s, u"dat"_s, SavePath::Kind::Ledger,
                  u"年度ファイル"_s}),
      m_historySave({u"全期間の履歴の保存"_s, u"datﾃﾞｰﾀ(*.dat)|*.dat"_s, u"dat"_s,
                     SavePath::Kind::Ledger, u"全期間の履歴の控え"_s}),
      m_pdfSave({u"PDFに保存"_s, u"PDFﾌｧｲﾙ(*.pdf)|*.pdf"_s, u"pdf"_s, SavePath::Kind::Document,
                 u"PDFファイル"_s}),
      m_shown(folder)
{
    FormBuilder::setName(this, QStringLiteral("frmDisposalNote"));
    m_ui.setupUi(this);

    // The window is the connection's context object, so the connection ends when the window is
    // destroyed.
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
    // eventFilter receives this combo box's events.
    m_ui.cmb_Date[4]->installEventFilter(this);
    setUpPrint();
    setUpFilter();
    setUpHistory();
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
    // The stale label follows m_changesUnheard from the start, so a lost connection is shown
    // before the list is read.
    m_ui.lbl_Stale->setVisible(m_changesUnheard);
    resetControls();
    applyCommandState(CommandState::Loaded);
    setRangeBoxes(false);
    ClearEntry();
    SetYearBasis();
    m_shown.forgetRecord();
    resetFilter();

    // The folder normally exists from the office window's first save; a ledger opened before
    // that still needs somewhere to create its data file.
    m_folder.ensureExists();
    // Record 1's reference number, from which the proposals count on, comes with the count.
    m_firstNumberKnown = false;
    openDataView();
}

void LedgerWindow::takeFirstNumber(QByteArrayView recordBytes)
{
    // Only the record's TurnNum is used. It is stored only when it fits in qint16; for example,
    // 40000 exceeds 32767, so NewTurnNum keeps its previous value.
    const qint32 turnNum = LedgerRecord::fromBytes(recordBytes).TurnNum;
    if (turnNum >= std::numeric_limits<qint16>::min() &&
        turnNum <= std::numeric_limits<qint16>::max())
        m_vars.NewTurnNum = static_cast<qint16>(turnNum);
}

void LedgerWindow::resetControls()
{
    // The window object outlives its closing; a file dialog forgets the last name chosen in it.
    m_cmnDlog = std::make_unique<FileDialogComponent>(m_dialogs, this);
    m_ui.MSFGrid->clear();
    m_ui.chk_ShowDeleted->setChecked(false);
    ClearDevision();
    for (QRadioButton* option : {m_ui.opt_Corporation, m_ui.opt_Individual, m_ui.opt_AppendLetter,
                                 m_ui.opt_NonAppendLetter, m_ui.opt_Charge[1]})
        Controls::setOption(option, false);

    // The first charge option's text depends on OfficeKind, and that option is the one selected;
    // the second is cleared above.
    m_ui.opt_Charge[0]->setText(m_state.OfficeKind ? QStringLiteral("社　員")
                                                   : QStringLiteral("開　業"));
    Controls::setOption(m_ui.opt_Charge[0], true);
    m_ui.opt_Charge[1]->setText(QStringLiteral("補　助"));

    Controls::fillCombo(m_ui.cmb_Date[0], {QStringLiteral("月期"), QStringLiteral("年分")},
                        QStringLiteral("年分"));
    Controls::fillCombo(m_ui.cmb_Contents, ContentsItems, QStringLiteral("法人税申告"));
    Controls::fillCombo(m_ui.cmb_Disposal, DisposalItems, QStringLiteral("確定申告"));
    // cmb_Date[1] gets 12 numbered items with no preselection, unlike boxes 2 to 5, which start at
    // "1".
    Controls::fillCombo(m_ui.cmb_Date[1], Controls::numberItems(12), QString());
    for (size_t box : {2, 3})
        Controls::fillCombo(m_ui.cmb_Date[box], Controls::numberItems(12), QStringLiteral("1"));
    for (size_t box : {4, 5})
        Controls::fillCombo(m_ui.cmb_Date[box], Controls::numberItems(31), QStringLiteral("1"));
    QStringList names;
    // Blank accountant names are skipped, so the combo lists only filled ones, with none
    // preselected.
    for (const QString& name : m_state.AccountantName) {
        if (!name.isEmpty())
            names << name;
    }
    Controls::fillCombo(m_ui.cmb_ChargeNm, names, QString());
}

bool LedgerWindow::Form_Unload()
{
    m_dialogs.beep();
    // Only a Yes lets the window close; any other answer keeps it open.
    return m_report.ask(QStringLiteral("画面を終了してもよろしいですか。\nDataを保存してない時は、"
                                       "「保存」ボタンを押して下さい。"),
                        MessageTitles::Confirm) == DialogAnswer::Yes;
}

void LedgerWindow::closeEvent(QCloseEvent* event)
{
    // When m_closingWithoutQuestion is set, no question is asked. Otherwise a No ignores the event
    // and unloaded is not emitted.
    if (!m_closingWithoutQuestion && !Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    emit unloaded();
}

void LedgerWindow::cmd_Close_Click()
{
    // The button goes through close(), so its click gets the same closing question as the title
    // bar.
    close();
}

bool LedgerWindow::RequireRecords()
{
    if (m_shown.count() != 0)
        return true;
    m_report.refuse(QStringLiteral("１件も登録されていません。"), MessageTitles::OperationError);
    return false;
}

void LedgerWindow::reportFailure(const QString& reason)
{
    m_report.refuse(reason, MessageTitles::OperationError);
}

std::optional<qint32> LedgerWindow::countDataFile()
{
    // A failed count has already been reported by countView and is passed on unchanged.
    const std::optional<qint32> count = countView(LedgerView::current());
    if (!count)
        return count;
    // The read is noted only after a successful count.
    noteDataFileRead();
    // Read once a period has a record: on a shared ledger another desk may have registered the
    // first one since this window found the ledger empty.
    if (*count > 0 && !m_firstNumberKnown) {
        // Only record 1 is read, and it is used only if its size is exactly LedgerRecord::Size. A
        // failed or short read is not reported; the flag stays false, so the next count tries
        // again.
        if (const StoreResult<QByteArray> first = m_store.readRecords(LedgerView::current(), 1, 1);
            first.ok() && first.value().size() == LedgerRecord::Size) {
            takeFirstNumber(first.value());
            m_firstNumberKnown = true;
        }
    }
    return count;
}

std::optional<qint32> LedgerWindow::countView(const LedgerView& view)
{
    // The store's reason is shown to the user, and the caller gets nullopt.
    const StoreResult<qint32> count = m_store.count(view);
    if (!count.ok()) {
        reportFailure(count.reason());
        return std::nullopt;
    }
    return count.value();
}

QString LedgerWindow::proposedName(const QString& base, const QString& label,
                                   const QString& extension)
{
    // For example, base "ledger", label "x" and extension "csv" give "ledger_x.csv"; with an empty
    // label the result is "ledger.csv".
    return (label.isEmpty() ? base : base + u'_' + label) + u'.' + extension;
}
