/*
 * The window edits the office data: the period of the year, the address and name, and twelve
 * accountant name boxes with their retirement texts. load runs Form_Load, which makes a fresh file
 * dialog, formats the boxes, fills the date lists and calls ReloadOffice. ReloadOffice resets the
 * window's values, selects 法人, clears the controls and reads the store, and only a successful read
 * enables 次へ and shows the record. The option handlers relabel the name boxes and set OfficeKind
 * in the shared state. 次へ checks the period, copies it and the names into the shared state, then
 * closes and emits wentOnToLedger.
 */
#include "gui/office/OfficeWindow.h"

#include "core/base/NumberText.h"
#include "gui/office/RetireDateDialog.h"
#include "gui/platform/Controls.h"
#include "gui/platform/FileDialogComponent.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"
#include "gui/platform/MessageTitles.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Vertical centring is always added, so callers pass only the horizontal alignment.
void setFormat(QLineEdit* box, Qt::Alignment alignment, int pointSize)
{
    box->setAlignment(alignment | Qt::AlignVCenter);
    QFont font = box->font();
    font.setPointSize(pointSize);
    box->setFont(font);
}

} // namespace

OfficeWindow::OfficeWindow(SharedState& state, const DataFolder& folder, const LedgerStore& store,
                           Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_state(state), m_folder(folder), m_store(store), m_dialogs(dialogs),
      m_report(dialogs, this), m_cmnDlog(std::make_unique<FileDialogComponent>(dialogs, this)),
      m_copySave({QStringLiteral("Dataの保存"), QStringLiteral("csvﾃﾞｰﾀ(*.csv)|*.csv"),
                  QStringLiteral("csv"), SavePath::Kind::Document,
                  QStringLiteral("年度更新用の事務所データ")})
{
    FormBuilder::setName(this, QStringLiteral("frmOfficeRegist"));
    m_ui.setupUi(this);
    // The retirement dialog is given the shared state and the txt_Retire boxes. It is made once
    // per window, and closeEvent closes it.
    m_frmRetireDate = new RetireDateDialog(m_state, m_ui.txt_Retire, this);

    connect(m_ui.cmd_New, &QPushButton::clicked, this, &OfficeWindow::cmd_New_Click);
    connect(m_ui.cmd_Save, &QPushButton::clicked, this, &OfficeWindow::cmd_Save_Click);
    connect(m_ui.cmd_Next, &QPushButton::clicked, this, &OfficeWindow::cmd_Next_Click);
    connect(m_ui.cmd_Close, &QPushButton::clicked, this, &OfficeWindow::cmd_Close_Click);
    connect(m_ui.cmd_Server, &QPushButton::clicked, this, &OfficeWindow::serverRequested);
    // A user's click runs the option's behaviour; the load selects an option from code and
    // calls the handler itself.
    connect(m_ui.opt_Corporation, &QRadioButton::clicked, this,
            &OfficeWindow::opt_Corporation_Click);
    connect(m_ui.opt_Individual, &QRadioButton::clicked, this, &OfficeWindow::opt_Individual_Click);
    // Every name box is watched for a double click; eventFilter maps the box back to its slot.
    for (QLineEdit* name : m_ui.accountantNames())
        name->installEventFilter(this);
}

OfficeWindow::~OfficeWindow() = default;

void OfficeWindow::load()
{
    Form_Load();
    show();
    raise();
    activateWindow();
    m_ui.txt_Date[0]->setFocus(Qt::OtherFocusReason);
}

void OfficeWindow::Form_Load()
{
    // A window opened afresh: its file dialog starts without the settings of the last time.
    m_cmnDlog = std::make_unique<FileDialogComponent>(m_dialogs, this);

    setFormat(m_ui.txt_Date[0], Qt::AlignRight, 10);
    setFormat(m_ui.txt_Date[1], Qt::AlignRight, 10);
    setFormat(m_ui.txt_Name[0], Qt::AlignLeft, 10);
    setFormat(m_ui.txt_Name[1], Qt::AlignLeft, 10);

    // A period from 1 January to 31 December.
    Controls::fillCombo(m_ui.cmb_Date[0], Controls::numberItems(12), QStringLiteral("1"));
    // The defaults 1 and 12, and 1 and 31, stand until ShowOffice sets the record's period.
    Controls::fillCombo(m_ui.cmb_Date[1], Controls::numberItems(12), QStringLiteral("12"));
    Controls::fillCombo(m_ui.cmb_Date[2], Controls::numberItems(31), QStringLiteral("1"));
    Controls::fillCombo(m_ui.cmb_Date[3], Controls::numberItems(31), QStringLiteral("31"));

    ReloadOffice();
}

void OfficeWindow::ReloadOffice()
{
    // The window's values are reset first, so nothing from an earlier load is left behind.
    m_vars = Variables();
    Controls::setOption(m_ui.opt_Corporation, true);
    // setOption does not fire the clicked handler, so the handler is called directly to relabel
    // the boxes and set OfficeKind.
    opt_Corporation_Click();
    // Clearing before the read means a missing or unreadable file leaves the window empty.
    ClearOffice();
    LoadOffice();
}

void OfficeWindow::LoadOffice()
{
    const QString start = QStringLiteral("事務所データを読み込めませんでした。\n%1\n\n"
                                         "事務所データが登録されていない状態で開始します。");
    // Version 0 and a disabled 次へ are what every failing path returns with.
    m_officeVersion = 0;
    m_ui.cmd_Next->setEnabled(false);
    const StoreResult<OfficeData> read = m_store.officeData(LedgerView::current());
    if (!read.ok()) {
        // This is a failed read as a whole, with the reason taken from the result.
        reportFailure(start.arg(read.reason()));
        return;
    }
    const OfficeData& office = read.value();
    m_officeVersion = office.version;
    switch (office.state) {
    case OfficeData::State::Missing:
        // A missing file is not reported; the window just starts empty.
        return;
    case OfficeData::State::Unreadable:
        // What could not be read stays as it is, for the user to restore or repair; the window
        // starts as if there were none, and the user is told what a save does with it.
        reportFailure(start.arg(office.reason) + office.onSave);
        return;
    case OfficeData::State::Read:
        break;
    }
    m_ui.cmd_Next->setEnabled(true);
    ShowOffice(office.office);
}

// The office data as read: into the shared state and the window's own values, then the controls.
void OfficeWindow::ShowOffice(const OfficeRecord& record)
{
    // The shared state is written first, and the period and names below are read back from
    // m_state, not from the record.
    record.applyTo(m_state);
    m_vars.OfficeAddress = record.OfficeAddress;
    m_vars.OfficeName = record.OfficeName;
    m_vars.RetireText = record.RetireText;

    m_ui.txt_Date[0]->setText(QString::number(m_state.period.PeriodFromYear));
    m_ui.txt_Date[1]->setText(QString::number(m_state.period.PeriodToYear));
    Controls::setComboText(m_ui.cmb_Date[0], QString::number(m_state.period.PeriodFromMonth));
    Controls::setComboText(m_ui.cmb_Date[1], QString::number(m_state.period.PeriodToMonth));
    Controls::setComboText(m_ui.cmb_Date[2], QString::number(m_state.period.PeriodFromDay));
    Controls::setComboText(m_ui.cmb_Date[3], QString::number(m_state.period.PeriodToDay));
    // OfficeKind true means a corporation; the handler sets it again.
    if (m_state.OfficeKind) {
        Controls::setOption(m_ui.opt_Corporation, true);
        opt_Corporation_Click();
    } else {
        Controls::setOption(m_ui.opt_Individual, true);
        opt_Individual_Click();
    }
    // Texts longer than their box show their beginning, as in the ledger window.
    Controls::setLineText(m_ui.txt_Name[0], m_vars.OfficeAddress);
    Controls::setLineText(m_ui.txt_Name[1], m_vars.OfficeName);
    const std::array<QLineEdit*, 12> names = m_ui.accountantNames();
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        Controls::setLineText(names[slot], m_state.AccountantName[slot]);
        Controls::setLineText(m_ui.txt_Retire[slot], m_vars.RetireText[slot]);
        // A retirement box is shown only when it has text.
        m_ui.txt_Retire[slot]->setVisible(!m_vars.RetireText[slot].isEmpty());
    }
}

void OfficeWindow::ClearOffice()
{
    m_ui.txt_Date[0]->clear();
    m_ui.txt_Date[1]->clear();
    m_ui.txt_Name[0]->clear();
    m_ui.txt_Name[1]->clear();
    for (QLineEdit* name : m_ui.accountantNames())
        name->clear();
    for (QLineEdit* retire : m_ui.txt_Retire) {
        retire->clear();
        retire->hide();
    }
}

void OfficeWindow::opt_Corporation_Click()
{
    m_ui.Label13->setText(QStringLiteral("税理士法人名"));
    m_ui.Label14->setText(QStringLiteral("代表社員税理士名"));
    m_ui.Label15->setText(QStringLiteral("社員税理士名"));
    m_ui.Label17->setText(QStringLiteral("補助税理士名"));
    m_ui.Label17->show();
    // The four boxes for slots 9 to 12 are shown only for a corporation.
    for (QLineEdit* name : {m_ui.txt_Name09, m_ui.txt_Name10, m_ui.txt_Name11, m_ui.txt_Name12})
        name->show();
    m_state.OfficeKind = true;
}

void OfficeWindow::opt_Individual_Click()
{
    m_ui.Label13->setText(QStringLiteral("税理士事務所名"));
    m_ui.Label14->setText(QStringLiteral("開業税理士名"));
    m_ui.Label15->setText(QStringLiteral("補助税理士名"));
    m_ui.Label17->hide();
    // Hidden, not emptied: the names stay, are saved and are passed on.
    for (QLineEdit* name : {m_ui.txt_Name09, m_ui.txt_Name10, m_ui.txt_Name11, m_ui.txt_Name12})
        name->hide();
    m_state.OfficeKind = false;
}

void OfficeWindow::cmd_New_Click()
{
    ClearOffice();
    // 新規 empties only the text boxes; the date lists, the option, m_state and m_vars keep their
    // values.
    m_ui.txt_Date[0]->setFocus(Qt::OtherFocusReason);
}

void OfficeWindow::cmd_Next_Click()
{
    // The ledger checks its dates against this period, so it must be one: the years as the
    // save checks them, the lists as whole months and days.
    Period period;
    if (!checkPeriod(period))
        return;

    // The values as they stand in the controls, saved or not.
    m_state.period = period;
    const std::array<QLineEdit*, 12> names = m_ui.accountantNames();
    for (std::size_t slot = 0; slot < names.size(); ++slot)
        m_state.AccountantName[slot] = names[slot]->text();

    // close() runs closeEvent first, so unloaded is emitted before wentOnToLedger.
    close();
    emit wentOnToLedger();
}

void OfficeWindow::cmd_Close_Click()
{
    close();
}

void OfficeWindow::closeEvent(QCloseEvent* event)
{
    // The retirement dialog writes into this window's fields; it goes with it.
    if (m_frmRetireDate->isLoaded())
        m_frmRetireDate->close();
    event->accept();
    emit unloaded();
}

bool OfficeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const std::array<QLineEdit*, 12> names = m_ui.accountantNames();
        // Each slot is compared, and only the box that was double-clicked opens the dialog.
        for (std::size_t slot = 0; slot < names.size(); ++slot) {
            if (watched == names[slot])
                txt_Name_DblClick(slot);
        }
    }
    // The event goes on to the base class, so the line edit still gets its double click.
    return QWidget::eventFilter(watched, event);
}

void OfficeWindow::txt_Name_DblClick(std::size_t slot)
{
    m_frmRetireDate->open();
    m_frmRetireDate->setWindowTitle(m_ui.accountantNames()[slot]->text() +
                                    QStringLiteral("さんの退職日付登録画面"));
    // Only the double-clicked slot's flag is set: for slot 2, every flag is false except index 2.
    for (std::size_t n = 0; n < m_state.RetireFlag.size(); ++n)
        m_state.RetireFlag[n] = n == slot;
}

OfficeRecord OfficeWindow::recordFromControls() const
{
    OfficeRecord record;
    // The kind is read from the radio button, not from m_state.
    record.OfficeKind = m_ui.opt_Corporation->isChecked();
    record.OfficeAddress = m_ui.txt_Name[0]->text();
    record.OfficeName = m_ui.txt_Name[1]->text();
    const std::array<QLineEdit*, 12> names = m_ui.accountantNames();
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
        record.AccountantName[slot] = names[slot]->text();
        // Retirement texts are taken from the boxes even when they are hidden and empty.
        record.RetireText[slot] = m_ui.txt_Retire[slot]->text();
    }
    return record;
}

std::array<QWidget*, 6> OfficeWindow::periodControls() const
{
    // The order matches periodTexts: the two years, the from and to months, then the from and to
    // days.
    return {m_ui.txt_Date[0], m_ui.txt_Date[1], m_ui.cmb_Date[0],
            m_ui.cmb_Date[1], m_ui.cmb_Date[2], m_ui.cmb_Date[3]};
}

std::array<QString, 6> OfficeWindow::periodTexts() const
{
    return {m_ui.txt_Date[0]->text(),        m_ui.txt_Date[1]->text(),
            m_ui.cmb_Date[0]->currentText(), m_ui.cmb_Date[1]->currentText(),
            m_ui.cmb_Date[2]->currentText(), m_ui.cmb_Date[3]->currentText()};
}

void OfficeWindow::reportFailure(const QString& message)
{
    m_report.refuse(message, MessageTitles::OperationError);
}
