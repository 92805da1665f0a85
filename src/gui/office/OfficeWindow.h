#pragma once

#include "core/office/OfficeRecord.h"
#include "core/office/OfficeValidation.h"
#include "core/office/SharedState.h"
#include "core/store/DataFolder.h"
#include "core/store/LedgerStore.h"
#include "gui/office/OfficeWindowUi.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/Reporter.h"
#include "gui/platform/SaveCommand.h"

#include <QWidget>

#include <array>
#include <memory>

class FileDialogComponent;
class RetireDateDialog;

// The office window (frmOfficeRegist): the ledger period, the kind of office, its address and
// name, twelve accountants and their retirement texts. It loads and saves the office data
// through the ledger store (OfficeReg.csv in the data folder, or the server's), hands the
// period, the kind and the names on through the shared state and leads on to the ledger
// window. The object lives for the whole run; closing hides it, and load() runs the start-up
// afresh from the office data each time the window is opened. The year-end copy is a local
// file the user names.
class OfficeWindow final : public QWidget {
    Q_OBJECT

public:
    // Window-level variables besides the controls.
    struct Variables {
        // As read from OfficeReg.csv.
        QString OfficeAddress;
        QString OfficeName;
        std::array<QString, 12> RetireText;
    };

    // folder: where the year-end copy's dialog starts.
    OfficeWindow(SharedState& state, const DataFolder& folder, const LedgerStore& store,
                 Dialogs& dialogs, QWidget* parent = nullptr);
    ~OfficeWindow() override;

    // Runs the window's start-up, then shows it.
    void load();

    const OfficeWindowUi& ui() const { return m_ui; }
    const Variables& variables() const { return m_vars; }

signals:
    // 接続先 was pressed: where the ledger is kept from the next start.
    void serverRequested();
    // The window has closed (by cmd_Next, cmd_Close or its close box).
    void unloaded();
    // 次へ: the period and the names are in the shared state and the window has closed; the
    // ledger window is to open.
    void wentOnToLedger();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // start-up and the form
    void Form_Load();
    // The window's values and controls as a start has them, then the office data as kept.
    void ReloadOffice();
    void LoadOffice();
    void ShowOffice(const OfficeRecord& record);
    void ClearOffice();
    void opt_Corporation_Click();
    void opt_Individual_Click();

    // commands
    void cmd_New_Click();
    void cmd_Save_Click();
    void cmd_Next_Click();
    void cmd_Close_Click();
    void txt_Name_DblClick(std::size_t slot);

    // checks: the period as the office file and the ledger need it, into period; false after
    // the problem was reported
    bool checkPeriod(Period& period);
    void reportProblem(const OfficeValidation::Problem& problem);
    // The control of a value of the office file (its number in the file's order).
    QWidget* controlOfValue(int index) const;

    // saving
    void saveOffice(const Period& period);
    // Another program saved the office data since this window read it: the user chooses
    // between its data and what was typed here.
    void officeChangedElsewhere();
    void saveYearEndCopy(const Period& period);

    // The values of the controls as the office file holds them; the period is left at 0.
    OfficeRecord recordFromControls() const;
    // The six period controls in period order: both years, both months, both days.
    std::array<QWidget*, 6> periodControls() const;
    std::array<QString, 6> periodTexts() const;

    void reportFailure(const QString& message);

    SharedState& m_state;
    DataFolder m_folder;
    const LedgerStore& m_store;
    // The version of the office data the window read, which a save hands back.
    qint64 m_officeVersion = 0;
    Dialogs& m_dialogs;
    OfficeWindowUi m_ui;
    Variables m_vars;
    Reporter m_report;
    std::unique_ptr<FileDialogComponent> m_cmnDlog;
    // The year-end copy's dialog and the folder it last saved in.
    SaveCommand m_copySave;
    RetireDateDialog* m_frmRetireDate = nullptr;
};
