#pragma once

#include "core/history/HistorySubject.h"
#include "core/store/LedgerStore.h"
#include "gui/platform/Reporter.h"

#include <QByteArray>
#include <QColor>
#include <QWidget>

class Dialogs;
class QLabel;
class QPushButton;
class QTableWidget;

// 履歴: the change history of one record of the ledger, one row per version the change history
// keeps, the cells of the fields each change touched marked. For a deleted record of the
// current period it offers 復元, which the ledger window carries out (it holds the read the
// store checks a write against); the window only asks for it.
class RecordHistoryWindow final : public QWidget {
    Q_OBJECT

public:
    // The colour of a cell whose field the version changed.
    static constexpr QColor ChangedCell{255, 236, 140};

    RecordHistoryWindow(const LedgerStore& store, Dialogs& dialogs, QWidget* parent = nullptr);

    // The history of subject read from the store and shown; the window comes to the front.
    void showHistory(const HistorySubject& subject);
    const HistorySubject& subject() const { return m_subject; }
    // The record was written (restored, amended, deleted): its history read again while the
    // window shows it, nothing otherwise.
    void recordChanged(const HistorySubject& subject);

    QLabel* lbl_Record = nullptr;
    QLabel* lbl_Notice = nullptr;
    QTableWidget* grd_Versions = nullptr;
    QPushButton* cmd_Restore = nullptr;
    QPushButton* cmd_Close = nullptr;

signals:
    // 復元 of the shown record of the current period was asked for.
    void restoreRequested(qint32 record);

private:
    void fill();
    void cmd_Restore_Click();

    const LedgerStore& m_store;
    Reporter m_report;
    HistorySubject m_subject;
};
