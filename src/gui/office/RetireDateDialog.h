#pragma once

#include "core/office/SharedState.h"
#include "gui/office/RetireDateDialogUi.h"

#include <QWidget>

#include <array>

class QLineEdit;

// The retirement-date dialog (frmRetireDate). It composes a retirement text from the date typed
// into it and writes it into the retirement field of the accountant whose RetireFlag is set;
// it saves nothing itself. It is never modal: the office window stays usable while it is open.
// The object lives as long as the office window; a closed dialog is "unloaded" and runs its
// start-up again on the next opening.
class RetireDateDialog final : public QWidget {
    Q_OBJECT

public:
    // retireFields are the office window's txt_Retire(0)..txt_Retire(11); not owned.
    RetireDateDialog(SharedState& state, const std::array<QLineEdit*, 12>& retireFields,
                     QWidget* parent = nullptr);

    // Shows the dialog without making it modal, running its start-up first unless it is open.
    void open();
    bool isLoaded() const { return m_loaded; }

    // 平成, the year, 年, the month, 月, the day and 退職, as they stand in the three fields.
    QString RetireText() const;

    const RetireDateDialogUi& ui() const { return m_ui; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void cmd_Decide_Click();

    SharedState& m_state;
    std::array<QLineEdit*, 12> m_retireFields;
    RetireDateDialogUi m_ui;
    bool m_loaded = false;
};
