#pragma once

#include "core/entry/EntryForm.h"
#include "core/entry/EntryProblem.h"
#include "core/history/HistorySubject.h"
#include "core/ledger/LedgerWindowVariables.h"
#include "core/ledger/ShownLedger.h"
#include "core/office/SharedState.h"
#include "core/print/LedgerPrintLayout.h"
#include "core/print/PrintOffice.h"
#include "core/search/SearchForm.h"
#include "core/store/DataFolder.h"
#include "core/store/LedgerRecord.h"
#include "core/store/LedgerStore.h"
#include "gui/ledger/LedgerWindowUi.h"
#include "gui/platform/Dialogs.h"
#include "gui/platform/Reporter.h"
#include "gui/platform/SaveCommand.h"
#include "gui/platform/WidgetStates.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class FileDialogComponent;
class FilterDialog;
class PrintDialogs;

// The ledger window (frmDisposalNote): the entry panel and its commands above, the list of all
// records of the shown file below. The object lives for the whole run; load() runs the load
// steps again each time the window is opened.
class LedgerWindow final : public QWidget {
    Q_OBJECT

public:
    // The window reads and writes the ledger through store, which outlives it.
    LedgerWindow(SharedState& state, const DataFolder& folder, LedgerStore& store, Dialogs& dialogs,
                 QWidget* parent = nullptr);
    ~LedgerWindow() override;

    // Form_Load, then show the window.
    void load();

    const LedgerWindowUi& ui() const { return m_ui; }
    const LedgerWindowVariables& variables() const { return m_vars; }
    // The file shown, its count and list, the cursor and the record on the panel.
    const ShownLedger& shown() const { return m_shown; }

    // The options dialog and the preview of 印刷; the window's own Qt ones until replaced (the
    // tests script them). Not owned.
    void setPrintDialogs(PrintDialogs& dialogs) { m_printDialogs = &dialogs; }

    // How long the range marking runs before its progress window is shown; a marking done
    // sooner shows none. The tests set 0 to see the window.
    void setProgressDelay(int milliseconds) { m_progressDelayMs = milliseconds; }

    // 復元: deleted record n of the data file made live again, after the user's Yes; the list
    // and the panel read again.
    void restoreRecord(qint32 n);

    // Another program changed the ledger: the list says it is out of date until 表示 reads it
    // again. The entry on the panel stays as the user left it.
    void markStale();
    // Whether the program has stopped hearing of other programs' changes (its connection for
    // them was lost, reason tells why) or hears of them again: while it does not, the list
    // always says it may be out of date.
    void setChangesUnheard(bool unheard, const QString& reason = {});
    // Another program closed the year: the user is told, and the window closes without its
    // closing question and announces yearClosed, as its own 年度更新 does.
    void closeForYearClosedElsewhere();

signals:
    // 履歴 of a record was asked for.
    void historyRequested(const HistorySubject& subject);
    // A record was written; subject holds it as it is now.
    void recordChanged(const HistorySubject& subject);
    // The window has closed after its closing question was answered Yes.
    void unloaded();
    // The year-end renewal has made the data file a year file: the office window is to open,
    // whether or not this window closed.
    void yearClosed();
    // 表示 is about to read the list: whatever listens for other programs' changes is to be
    // listening again before it does.
    void listToBeRead();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // window
    void Form_Load();
    // The controls as a loaded window starts with them: no list, marks, ticks or options left
    // from the last time it was open, the lists of the combo boxes filled from the office data.
    void resetControls();
    bool Form_Unload();
    void cmd_Close_Click();
    // Whether the shown file has records; false after telling the user it has none.
    bool RequireRecords();

    // entry panel
    void limitTextBoxes();
    // Record n of the shown file on the panel; false after telling why it could not be read.
    bool ShowRecord(qint32 n);
    void showInPanel(const LedgerRecord& record);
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
    // After another program changed the data file since 新規 counted it: the count taken
    // again, and what the user is to check before registering again.
    QString recountAdvice();
    // Why the panel's record cannot be amended; nothing when it can.
    std::optional<QString> amendRefusal() const;

    // The states of the command buttons that the commands put the window in
    // (LedgerWindowStates.cpp).
    enum class CommandState {
        Loaded,     // after the load
        NewEntry,   // after 新規: only 登録
        Registered, // after 登録: only 表示, until it recounts the data file
        Shown,      // after 表示: every command again
        // the search
        RangeAppointed, // after 検索指定: the range boxes open, 検　索 waits
        RangeMarked,    // after 検　索: only 解　除 until the marks are released
        RangeReleased,  // after 解　除
        // the views of other files and the way back
        YearFileOpened, // 読　込(一期間) with a file chosen: nothing that writes or closes the year
        AllPeriodsOpened, // 読　込(全期間): nothing that adds to the ledger or closes the year
        DataViewReturned, // either 戻　る: the data file's commands, both views closed
        // 絞込
        Filtered,       // the list sifted: 絞込解除, and no range marking over a sifted list
        FilterReleased, // every record listed again
        Marking,        // while the range is marked: no command at all
    };
    void applyCommandState(CommandState state);
    static std::span<const WidgetStates::Row<LedgerWindowUi>> rowsOf(CommandState state);

    // list
    void FillGrid();
    // The grid shaped and filled from the rows the shown ledger holds now, without reading.
    void listShown();
    void ClearGrid();
    void cmd_Show_Click();

    // navigation and highlighting
    void HighlightRow(qint32 row);
    void UnhighlightAll();
    void RefreshHighlight();
    void paintRow(qint32 row, const QColor& color);
    void cmd_First_Click();
    void cmd_Previous_Click();
    void cmd_Next_Click();
    void cmd_Last_Click();
    // The cursor moved as move says, or the user told why not.
    void moveCursor(LedgerMoves::Move move);
    // A click on a row of the list: its record on the panel and the cursor on its row.
    void MSFGrid_Click(int row);

    // deletion
    void cmd_Delete_Click();
    // The confirmation, the input box and the check of the typed reference number: the number,
    // or nothing after the user said No or was told why not.
    std::optional<double> askDeletionNumber();
    // The data file's records, through the store, while the list still shows them: nothing
    // after the user was told why not, with readAgain.
    std::optional<QByteArray> recordsAsListed(const QString& readAgain);
    // The record the typed number names among the data file's records; nothing after the user
    // was told why not or left the choice among several.
    std::optional<qint32> deletionTarget(const QByteArray& records, double value);
    // The list after a deletion in a data file of dataCount records.
    void relistAfterDeletion(qint32 dataCount);

    // search
    void cmd_FindAppoint_Click();
    void cmd_Find_Click();
    void cmd_Cancel_Click();
    void setRangeBoxes(bool open);
    void markRange(qint32 firstRow, qint32 lastRow);

    // 絞込 (LedgerWindowFilter.cpp)
    void setUpFilter();
    // No filter, and a fresh dialog the next time: the window's load.
    void resetFilter();
    void cmd_Filter_Click();
    // The dialog's conditions: the list sifted by them, unless they find nothing.
    void applyFilter(const SearchConditions& conditions);
    void cmd_FilterCancel_Click();
    // The line above the list: how many rows of how many, while the list is sifted.
    void showFilterCount();
    // The first row of a sifted list current, its record on the panel.
    void showFirstShownRow();
    // After a refill of a sifted list: the cursor and the mark on the panel's record where it is
    // still shown, else on the first row.
    void followShownRecord();
    // Whether the list shows a row to work on; false after telling the user why not.
    bool RequireShownRows();
    // What the shown file is called in proposed names, with 絞込 when the list is sifted.
    QString exportLabel() const;

    // year-end renewal
    void cmd_Renew_Click();
    // The window after its year was closed: empty, on the new period's empty book.
    void showClosedYear();
    // The office data's copy beside the year file; the message for the user when it could
    // not be written.
    std::optional<QString> writeOfficeCopy(const QString& yearPath);
    // A copy of the closed year the store keeps itself, at the path the user chose.
    std::optional<QString> writeYearCopy(const QString& yearPath);
    // 読　込(一期間): the year file chosen in the open dialog and checked, or, on a store that
    // keeps its closed years, the year chosen by number among them; nothing after a cancel or a
    // refusal, which leaves the window as it was.
    std::optional<QString> chooseYearFile();
    std::optional<QString> chooseKeptYear();

    // CSV export
    void cmd_CSV_Click();
    void ExportCsv();

    // views of other files
    void cmd_Open_Click();
    void cmd_Return_Click();
    void cmd_AllOpen_Click();
    void cmd_Back_Click();
    void emptyWindow();
    void showEmptyView();
    // The data file shown again with the data view's commands: both 戻　る, and a view that
    // could not be opened.
    void backToDataView();
    // The data file counted, its first record shown, its list filled and marked, the cursor on
    // its first live record: the window's load and both ways back from the other views.
    void openDataView();
    // Counts the records of the view and shows its first record and its list; false after a
    // message when the store cannot count them.
    bool openView(ViewMode mode);

    // printing
    void setUpPrint();
    void cmd_Print_Click();
    // The book of the records the file holds now, not as the list was last filled; nothing
    // after the user was told why not.
    std::optional<LedgerPrint::Book> printedBook(const std::optional<OfficeRecord>& office);
    void savePrintedPdf(const LedgerPrint::Book& book);
    // Another office file for the printed header, chosen in a file dialog over parent; nothing
    // when the user cancelled or the file could not be read (after telling why).
    std::optional<PrintOffice::Choice> choosePrintOffice(QWidget* parent, const QString& current);

    // the change history (LedgerWindowHistory.cpp)
    void setUpHistory();
    void cmd_History_Click();
    void chk_ShowDeleted_Click();
    // The list's menu for a row: 履歴 and 復元.
    void showListMenu(const QPoint& position);
    void requestHistoryOfRow(qint32 row);
    // The row the list's menu was opened on.
    qint32 m_menuRow = 0;
    // Whether the list shows deleted rows (削除したものも表示).
    bool showsDeleted() const;

    // writing through the store (LedgerWindowStore.cpp)
    // Runs attempt until the store does it: a refusal whose kind carries a question is asked,
    // and after a Yes (and its remedy) the store is asked again; attempt gets the question the
    // user agreed to. What the store repaired first is told. The value, or nothing after the
    // user was told why not (with whenChanged's advice when the ledger changed since it was
    // read) or said No.
    template <typename T>
    std::optional<T>
    throughStore(const std::function<StoreResult<T>(const QString& agreed)>& attempt,
                 const std::function<QString()>& whenChanged);
    // Asks the question of a refusal and applies its remedy; true when the store may be asked
    // again. agreed takes a question the user said Yes to.
    bool lifted(const StoreFailure& failure, QString& agreed);
    // The record the entry panel holds, once it is whole; nothing after the user was told why
    // not.
    std::optional<LedgerRecord> recordToWrite();
    // Tells a sentence of the store about what it repaired or set aside; nothing when empty.
    void tellRepaired(const QString& sentence);
    // Asks whether a full history file is to be set aside and sets it aside under a name the
    // user chooses; true when it was and registration may go on.
    bool setHistoryAside(const QString& question);
    // What the window read of the data file when it counted it, for the store's check before
    // a write against changes by another program.
    void noteDataFileRead();
    // After the store's own repair (a finished or taken-back write, a cut-off record moved
    // aside) the file is longer or shorter by the window's doing, not another program's.
    void noteRepairOfDataFile();

    // messages
    void reportFailure(const QString& reason);

    // The records of a view as the store counts them; nothing, after a message, when it cannot.
    std::optional<qint32> countView(const LedgerView& view);
    // The current period's, noting what the window read of it.
    std::optional<qint32> countDataFile();
    // Proposals count on from record 1's reference number, when it fits the form's 16 bits.
    void takeFirstNumber(QByteArrayView recordBytes);
    // The records of the view the window shows; 0 for a year-file view without a file.
    std::optional<qint32> countShownFile();
    // base_label.extension, or base.extension without a label.
    static QString proposedName(const QString& base, const QString& label,
                                const QString& extension);

    SharedState& m_state;
    DataFolder m_folder;
    LedgerStore& m_store;
    Dialogs& m_dialogs;
    LedgerWindowUi m_ui;
    LedgerWindowVariables m_vars;
    Reporter m_report;
    std::unique_ptr<FileDialogComponent> m_cmnDlog;
    // The commands that write a file the user names, each with its own dialog settings, and the
    // folder the open dialog last opened a file in.
    SaveCommand m_csvSave;
    SaveCommand m_yearSave;
    SaveCommand m_historySave;
    SaveCommand m_pdfSave;
    QString m_openFolder;
    int m_progressDelayMs = 100;
    ShownLedger m_shown;
    // The filter dialog, made when 絞込 is first pressed; a child of the window.
    FilterDialog* m_filterDialog = nullptr;
    // The filter in force as it was typed, for the dialog the next time.
    SearchForm m_filterForm;
    bool m_askingCertificate = false;
    // The window closes for a 年度更新 on another desk: there is nothing left to ask.
    bool m_closingWithoutQuestion = false;
    bool m_changesUnheard = false;
    // Whether m_vars.NewTurnNum is record 1's number in the period shown.
    bool m_firstNumberKnown = false;
    // The reference number 新規 proposed, as the panel showed it.
    QString m_proposedTurnNum;
    std::unique_ptr<PrintDialogs> m_qtPrintDialogs;
    PrintDialogs* m_printDialogs = nullptr;
    LedgerPrint::Options m_printOptions;
};
