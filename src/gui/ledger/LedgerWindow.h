#pragma once

#include "core/entry/EntryForm.h"
#include "core/entry/EntryProblem.h"
#include "core/ledger/LedgerWindowVariables.h"
#include "core/store/DataFolder.h"
#include "core/store/LedgerRecord.h"
#include "core/store/SharedState.h"
#include "gui/ledger/LedgerWindowUi.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/Reporter.h"

#include <QWidget>

#include <memory>
#include <optional>

class FileDialogComponent;
class LedgerFile;

// The ledger window (frmDisposalNote): the entry panel and its commands above, the list of all
// records of the shown file below. The object lives for the whole run; load() runs the load
// steps again each time the window is opened.
class LedgerWindow final : public QWidget {
    Q_OBJECT

public:
    LedgerWindow(SharedState& state, const DataFolder& folder, Dialogs& dialogs,
                 QWidget* parent = nullptr);
    ~LedgerWindow() override;

    // Form_Load, then show the window.
    void load();

    const LedgerWindowUi& ui() const { return m_ui; }
    const LedgerWindowVariables& variables() const { return m_vars; }

signals:
    // The window has closed after its closing question was answered Yes.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The record the panel shows, so an amendment writes that record and no other.
    struct ShownRecord {
        bool valid = false;
        ViewMode viewMode = ViewMode::DataView;
        QString path;
        qint16 number = 0;
    };

    // window
    void Form_Load();
    bool Form_Unload();
    void cmd_Close_Click();
    void RequireRecords();

    // entry panel
    bool ShowRecord(qint16 n);
    EntryForm readForm() const;
    void ClearEntry();
    void ClearDevision();
    void ResetCombos();
    void SetYearBasis();
    void opt_Corporation_Click();
    void opt_Individual_Click();
    void cmb_Date4_LostFocus();

    // checks
    bool ValidateEntry();
    void reportProblem(const EntryProblem& problem);
    QWidget* controlOf(EntryField field) const;

    // registration
    void cmd_Addnew_Click();
    void cmd_Regist_Click();
    void cmd_Amend_Click();

    // The states of the command buttons that the commands put the window in.
    enum class CommandState {
        Loaded,     // after the load
        NewEntry,   // after 新規: only 登録
        Registered, // after 登録: only 表示, until it recounts the data file
        Shown,      // after 表示: every command again
    };
    void applyCommandState(CommandState state);

    // list
    void FillGrid();
    void ClearGrid();
    void cmd_Show_Click();

    // navigation and highlighting
    void HighlightRow(qint16 row);
    void UnhighlightAll();
    void RefreshHighlight();
    qint16 FindFirstLive(qint16& row);
    bool isRowDeleted(qint16 row) const;
    void paintRow(qint16 row, const QColor& color);
    void cmd_First_Click();
    void cmd_Previous_Click();
    void cmd_Next_Click();
    void cmd_Last_Click();

    // before a write (LedgerWindowStore.cpp)
    // Settles a pair write a crash interrupted and offers to repair a data or history file
    // whose last record is cut off. True when the write may go on; false after the user was
    // told why not (or said No), with nothing written.
    bool prepareWrite();
    // Tells a sentence of the store about what it repaired or set aside; nothing when empty.
    void tellRepaired(const QString& sentence);
    // Offers to set a full history file aside; true when it was and registration may go on.
    bool setHistoryAside();

    // messages
    void reportFailure(const QString& reason);

    // The record count of the data file; nothing, after a message, when it cannot be used.
    std::optional<qint32> countDataFile();
    QString shownFilePath() const;
    std::unique_ptr<LedgerFile> shownFile() const;

    SharedState& m_state;
    DataFolder m_folder;
    Dialogs& m_dialogs;
    LedgerWindowUi m_ui;
    LedgerWindowVariables m_vars;
    Reporter m_report;
    std::unique_ptr<FileDialogComponent> m_cmnDlog;
    ShownRecord m_shown;
    bool m_askingCertificate = false;
};
