#include "support/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <qtestspontaneevent.h>

namespace Typing {

namespace {

// ASCII key by key; other text in one commit of an input method, as a user's input method
// hands over a converted word. target gets the events as the focused control would.
void typeInto(QWidget* target, const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(target, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
}

} // namespace

void type(QLineEdit* box, const QString& text)
{
    box->selectAll();
    box->del();
    typeInto(box, text);
}

void type(QComboBox* list, const QString& text)
{
    list->lineEdit()->selectAll();
    list->lineEdit()->del();
    // The combo box has the focus and hands keys and commits on to its edit field.
    typeInto(list, text);
}

void turnWheel(QWidget* control)
{
    const QPoint arrow(control->width() - 4, control->height() / 2);
    QWidget* under = control->childAt(arrow);
    QWidget* target = under != nullptr ? under : control;
    const QPointF at = target->mapFrom(control, arrow);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(target, &wheel);
}

} // namespace Typing
