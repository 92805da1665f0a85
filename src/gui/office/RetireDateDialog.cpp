/*
 * Lets the user write one retirement text from a year field and month and day lists. 設定 builds the
 * text and writes it into each retirement field whose RetireFlag is set in the shared state, then
 * closes. Closing marks the dialog unloaded, so the next open() runs the start-up again.
 */
#include "gui/office/RetireDateDialog.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormBuilder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

RetireDateDialog::RetireDateDialog(SharedState& state,
                                   const std::array<QLineEdit*, 12>& retireFields, QWidget* parent)
    : QWidget(parent, Qt::Dialog), m_state(state), m_retireFields(retireFields)
{
    FormBuilder::setName(this, QStringLiteral("frmRetireDate"));
    m_ui.setupUi(this);
    connect(m_ui.cmd_Decide, &QPushButton::clicked, this, &RetireDateDialog::cmd_Decide_Click);
}

void RetireDateDialog::open()
{
    // Opening a dialog that is already shown keeps what was typed. Only opening after a close
    // resets the fields.
    if (!m_loaded)
        Form_Load();
    show();
    raise();
    activateWindow();
}

void RetireDateDialog::Form_Load()
{
    m_ui.txt_RetireDate->clear();
    // The day list is always 1 to 31, whatever month is chosen, and both lists start at 1.
    Controls::fillCombo(m_ui.cmb_RetireDate[0], Controls::numberItems(12), QStringLiteral("1"));
    Controls::fillCombo(m_ui.cmb_RetireDate[1], Controls::numberItems(31), QStringLiteral("1"));
    m_loaded = true;
}

QString RetireDateDialog::RetireText() const
{
    // For example, year 5, month 3 and day 31 give 平成5年3月31退職. The year text is used as typed, so
    // an empty year gives 平成年….
    return QStringLiteral("平成") + m_ui.txt_RetireDate->text() + QStringLiteral("年") +
           m_ui.cmb_RetireDate[0]->currentText() + QStringLiteral("月") +
           m_ui.cmb_RetireDate[1]->currentText() + QStringLiteral("退職");
}

void RetireDateDialog::cmd_Decide_Click()
{
    // The office window's double-click sets exactly one marker, so one field is written.
    for (std::size_t n = 0; n < m_state.RetireFlag.size(); ++n) {
        // Every set flag gets the same text. The field is shown first, because the window's load
        // may have hidden it.
        if (m_state.RetireFlag[n]) {
            m_retireFields[n]->setVisible(true);
            m_retireFields[n]->setText(RetireText());
        }
    }
    close();
}

void RetireDateDialog::closeEvent(QCloseEvent* event)
{
    // Only m_loaded is cleared here. The object survives, and its next open() refills the lists
    // and empties the year.
    m_loaded = false;
    event->accept();
}
