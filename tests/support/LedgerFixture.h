#pragma once

#include "core/store/FileLedgerStore.h"
#include "core/store/LedgerFile.h"
#include "gui/ledger/LedgerWindow.h"
#include "gui/platform/ListGrid.h"
#include "gui/platform/ListGridModel.h"
#include "support/FileBytes.h"
#include "support/SampleRecords.h"
#include "support/ScriptedDialogs.h"
#include "support/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A ledger window on its own temporary data folder, with scripted dialogs.
class LedgerFixture final {
public:
    LedgerFixture() : folder(dir.path()), store(folder)
    {
        // A box nobody scripted an answer for fails the test at once.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^ScriptedDialogs:")));
        state.OfficeKind = true;
        setPeriod(15, 4, 1, 16, 3, 31);
    }

    void setPeriod(qint16 fromYear, qint16 fromMonth, qint16 fromDay, qint16 toYear, qint16 toMonth,
                   qint16 toDay)
    {
        state.period.PeriodFromYear = fromYear;
        state.period.PeriodFromMonth = fromMonth;
        state.period.PeriodFromDay = fromDay;
        state.period.PeriodToYear = toYear;
        state.period.PeriodToMonth = toMonth;
        state.period.PeriodToDay = toDay;
    }

    // Opens the window the way the office window does, and makes it the active window so that
    // focus changes happen as they do for a user.
    LedgerWindow* open()
    {
        window = std::make_unique<LedgerWindow>(state, folder, store, dialogs);
        window->load();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the ledger window did not become active");
        return window.get();
    }

    const LedgerWindowUi& ui() const { return window->ui(); }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    void type(QLineEdit* box, const QString& text) { Typing::type(box, text); }

    QByteArray dataBytes() const { return bytesOf(folder.dataFile()); }
    QByteArray backupBytes() const { return bytesOf(folder.backupFile()); }

    // Writes records to a ledger file; the files of a test are made with the store.
    static void writeRecords(const QString& path, const QList<LedgerRecord>& records)
    {
        const LedgerFile file(path);
        for (qsizetype i = 0; i < records.size(); ++i) {
            const Status written = file.write(static_cast<qint32>(i + 1), records[i]);
            QVERIFY2(written.ok(), qPrintable(written.reason()));
        }
    }

    static LedgerRecord record(qint32 turnNum, const QString& name, qint16 deleted = 0)
    {
        return SampleRecords::record(turnNum, name, deleted);
    }

    // count records named R1, R2, ... with reference numbers from firstTurnNum on; the records
    // at the (1-based) places in deleted are marked deleted.
    static QList<LedgerRecord> ledger(int count, const QList<int>& deleted = {},
                                      qint32 firstTurnNum = 1)
    {
        QList<LedgerRecord> records;
        for (int n = 1; n <= count; ++n)
            records << record(firstTurnNum + n - 1, QStringLiteral("R%1").arg(n),
                              deleted.contains(n) ? 1 : 0);
        return records;
    }

    // The records in the data file and the same in the backup file, as registration leaves them.
    void writeLedger(const QList<LedgerRecord>& records) const
    {
        writeRecords(folder.dataFile(), records);
        writeRecords(folder.backupFile(), records);
    }

    // The list rows whose 15 cells all carry the colour.
    QList<int> rowsIn(const QColor& color) const
    {
        QList<int> rows;
        const ListGridModel* model = ui().MSFGrid->model();
        for (int row = 1; row < ui().MSFGrid->rows(); ++row) {
            bool all = true;
            for (int col = 0; col < model->gridCols(); ++col)
                all = all && model->backColor(row, col) == color;
            if (all)
                rows << row;
        }
        return rows;
    }

    // Every command button by name: whether it is enabled and whether it is shown.
    QMap<QString, QString> buttonStates() const
    {
        QMap<QString, QString> states;
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->objectName().startsWith(QStringLiteral("cmd_")))
                continue;
            states[button->objectName()] =
                QString::fromLatin1(button->isEnabled() ? "enabled" : "disabled") +
                QString::fromLatin1(button->isHidden() ? " hidden" : " shown");
        }
        return states;
    }

    QTemporaryDir dir;
    DataFolder folder;
    FileLedgerStore store;
    SharedState state;
    ScriptedDialogs dialogs;
    std::unique_ptr<LedgerWindow> window;
};
