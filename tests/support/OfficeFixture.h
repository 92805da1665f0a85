#pragma once

#include "core/store/FileLedgerStore.h"
#include "gui/ledger/LedgerWindow.h"
#include "gui/office/OfficeWindow.h"
#include "gui/office/RetireDateDialog.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// An office window with the ledger window it leads to, on a temporary data folder of its own
// and with scripted dialogs. The data folder is a subfolder that does not exist until a save
// (or the test) creates it, as on a first start.
class OfficeFixture final {
public:
    OfficeFixture() : folder(dir.path() + QStringLiteral("/Vandrel")) {}

    void writeOfficeFile(const QByteArray& bytes)
    {
        QVERIFY(QDir().mkpath(folder.path()));
        QVERIFY(writeBytes(folder.officeFile(), bytes));
    }

    QByteArray officeBytes() const { return bytesOf(folder.officeFile()); }

    // Makes both windows and opens the office window as the intro window does.
    OfficeWindow* open()
    {
        ledger = std::make_unique<LedgerWindow>(state, folder, store, dialogs);
        window = std::make_unique<OfficeWindow>(state, folder, store, dialogs);
        // As the application does: the office window's 次へ opens the ledger window.
        QObject::connect(window.get(), &OfficeWindow::wentOnToLedger, ledger.get(),
                         &LedgerWindow::load);
        window->load();
        activate(window.get());
        return window.get();
    }

    static void activate(QWidget* w)
    {
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w))
            qWarning("window %s did not become active", qPrintable(w->objectName()));
    }

    const OfficeWindowUi& ui() const { return window->ui(); }

    RetireDateDialog* retireDialog() const { return window->findChild<RetireDateDialog*>(); }

    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    static void select(QRadioButton* option)
    {
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
    }

    static void doubleClick(QLineEdit* box)
    {
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    }

    static void type(QLineEdit* box, const QString& text) { Typing::type(box, text); }
    static void type(QComboBox* list, const QString& text) { Typing::type(list, text); }

    QTemporaryDir dir;
    DataFolder folder;
    FileLedgerStore store{folder};
    SharedState state;
    ScriptedDialogs dialogs;
    std::unique_ptr<LedgerWindow> ledger;
    std::unique_ptr<OfficeWindow> window;
};

// What the office and retirement-date tests read back from the controls.
inline QStringList itemsOf(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// "1" to last, as the month and day lists hold them.
inline QStringList numbers(int last)
{
    QStringList items;
    for (int i = 1; i <= last; ++i)
        items << QString::number(i);
    return items;
}

inline QList<bool> retireVisibility(const OfficeWindowUi& ui)
{
    QList<bool> visible;
    for (QLineEdit* retire : ui.txt_Retire)
        visible << retire->isVisible();
    return visible;
}
