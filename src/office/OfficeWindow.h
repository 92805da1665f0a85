#pragma once

#include "office/OfficeRecord.h"
#include "office/OfficeWindowUi.h"
#include "platform/Dialogs.h"
#include "store/DataFolder.h"
#include "store/SharedState.h"

#include <QWidget>

#include <array>
#include <memory>

class FileDialogComponent;
class LedgerWindow;
class RetireDateDialog;

// The office window (frmOfficeRegist): the ledger period, the kind of office, its address and
// name, twelve accountants and their retirement texts. It loads and saves OfficeReg.csv, hands
// the period, the kind and the names on through the shared state and leads on to the ledger
// window. The object lives for the whole run; closing hides it, and load() runs the start-up
// afresh from the office file each time the window is opened.
class OfficeWindow final : public QWidget {
    Q_OBJECT

public:
    // Window-level variables besides the controls.
    struct Variables {
        bool InputError = false; // set by ValidateOffice: the data was rejected
        int Answer = 0;          // the answer of the window's last message box
        // As read from OfficeReg.csv.
        QString OfficeAddress;
        QString OfficeName;
        std::array<QString, 12> RetireText;
    };

    OfficeWindow(SharedState& state, const DataFolder& folder, Dialogs& dialogs,
                 LedgerWindow& ledger, QWidget* parent = nullptr);
    ~OfficeWindow() override;

    // Runs the window's start-up, then shows it.
    void load();

    const OfficeWindowUi& ui() const { return m_ui; }
    const Variables& variables() const { return m_vars; }

signals:
    // The window has closed (by cmd_Next, cmd_Close or its close box).
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // start-up and the form
    void Form_Load();
    void LoadOffice();
    void ClearOffice();
    void opt_Corporation_Click();
    void opt_Individual_Click();

    // commands
    void cmd_New_Click();
    void cmd_Save_Click();
    void cmd_Next_Click();
    void cmd_Close_Click();
    void txt_Name_DblClick(std::size_t slot);

    // checks
    void ValidateOffice();
    bool checkPeriodLists();
    bool checkStorableTexts();
    bool periodValues(std::array<qint16, 6>& values);

    // saving
    void saveOffice();
    void saveYearEndCopy();

    // The values of the controls as the office file holds them; the period is left at 0.
    OfficeRecord recordFromControls() const;
    // The six period controls in period order: both years, both months, both days.
    std::array<QWidget*, 6> periodControls() const;
    std::array<QString, 6> periodTexts() const;

    // messages
    void reportField(QWidget* field, const QString& message, bool clearText);
    void reportFailure(const QString& message);

    SharedState& m_state;
    DataFolder m_folder;
    Dialogs& m_dialogs;
    LedgerWindow& m_ledger;
    OfficeWindowUi m_ui;
    Variables m_vars;
    std::unique_ptr<FileDialogComponent> m_cmnDlog;
    RetireDateDialog* m_frmRetireDate = nullptr;
};
