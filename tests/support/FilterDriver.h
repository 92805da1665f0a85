#pragma once

#include "gui/search/FilterDialog.h"
#include "support/LedgerFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

// Drives the filter dialog of a ledger window as a user does: 絞込 pressed, the boxes typed into
// and ticked, the dialog's own 絞込 pressed.
namespace FilterDriver {

// The dialog 絞込 opened, or nothing when none is shown.
inline FilterDialog* dialog(const LedgerFixture& f)
{
    auto* found = f.window->findChild<FilterDialog*>();
    return found != nullptr && found->isVisible() ? found : nullptr;
}

template <typename Control> Control* control(const LedgerFixture& f, const QString& name)
{
    auto* d = f.window->findChild<FilterDialog*>();
    return d == nullptr ? nullptr : d->findChild<Control*>(name);
}

inline void type(const LedgerFixture& f, const QString& box, const QString& text)
{
    if (auto* line = control<QLineEdit>(f, box)) {
        line->setFocus(Qt::MouseFocusReason);
        Typing::type(line, text);
    } else if (auto* list = control<QComboBox>(f, box)) {
        list->setFocus(Qt::MouseFocusReason);
        Typing::type(list, text);
    } else {
        QFAIL(qPrintable(box));
    }
}

inline void click(const LedgerFixture& f, const QString& name)
{
    auto* button = control<QAbstractButton>(f, name);
    QVERIFY2(button != nullptr, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// 絞込 on the window; false when no dialog came.
inline bool open(LedgerFixture& f)
{
    f.click(f.ui().cmd_Filter);
    FilterDialog* shown = dialog(f);
    if (shown == nullptr)
        return false;
    // The window system makes the dialog the active window, as the offscreen platform does not.
    QApplication::setActiveWindow(shown);
    return QTest::qWaitForWindowActive(shown);
}

// 絞込 on the window, the boxes filled by fill, then the dialog's 絞込.
inline void filter(LedgerFixture& f, const std::function<void()>& fill)
{
    QVERIFY(open(f));
    fill();
    click(f, QStringLiteral("cmd_FilterApply"));
}

// The list filtered by part of the client's name.
inline void byClient(LedgerFixture& f, const QString& text)
{
    filter(f, [&] { type(f, QStringLiteral("txt_FilterClient"), text); });
}

} // namespace FilterDriver
