#pragma once

#include "ledger/LedgerWindow.h"
#include "platform/ListGrid.h"
#include "platform/ScriptedDialogs.h"
#include "store/LedgerFile.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A ledger window on its own temporary data folder, with scripted dialogs.
class LedgerFixture final {
public:
    LedgerFixture() : folder(dir.path())
    {
        // A box nobody scripted an answer for fails the test at once.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^ScriptedDialogs:")));
        state.OfficeKind = true;
        setPeriod(15, 4, 1, 16, 3, 31);
    }

    void setPeriod(qint16 fromYear, qint16 fromMonth, qint16 fromDay, qint16 toYear, qint16 toMonth,
                   qint16 toDay)
    {
        state.PeriodFromYear = fromYear;
        state.PeriodFromMonth = fromMonth;
        state.PeriodFromDay = fromDay;
        state.PeriodToYear = toYear;
        state.PeriodToMonth = toMonth;
        state.PeriodToDay = toDay;
    }

    // Opens the window the way the office window does, and makes it the active window so that
    // focus changes happen as they do for a user.
    LedgerWindow* open()
    {
        window = std::make_unique<LedgerWindow>(state, folder, dialogs);
        window->load();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the ledger window did not become active");
        return window.get();
    }

    const LedgerWindowUi& ui() const { return window->ui(); }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Types ASCII key by key; other text arrives as an input method would deliver it.
    void type(QLineEdit* box, const QString& text)
    {
        box->clear();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(box, text);
        else
            box->insert(text);
    }

    QByteArray dataBytes() const { return bytesOf(folder.dataFile()); }
    QByteArray backupBytes() const { return bytesOf(folder.backupFile()); }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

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
        LedgerRecord r;
        r.TurnNum = turnNum;
        r.Deleted = deleted;
        r.Devision = {1, 0, 0};
        r.EntrustAddr = QStringLiteral("東京都千代田区");
        r.EntrustName = name;
        r.IsCorporation = LedgerRecord::Selected;
        r.WorkYear = 15;
        r.WorkMonth = 3;
        r.WorkYearUnit = QStringLiteral("月期");
        r.WorkContents = QStringLiteral("法人税申告");
        r.WorkDisposal = QStringLiteral("確定申告");
        r.DoneYear = 15;
        r.DoneMonth = 5;
        r.DoneDay = 20;
        r.NonAppendLetter = LedgerRecord::Selected;
        r.Charge = {LedgerRecord::Selected, 0};
        r.ChargeName = QStringLiteral("山田太郎");
        return r;
    }

    QTemporaryDir dir;
    DataFolder folder;
    SharedState state;
    ScriptedDialogs dialogs;
    std::unique_ptr<LedgerWindow> window;
};
