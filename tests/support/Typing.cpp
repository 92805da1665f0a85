#include "support/Typing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace Typing {

void type(QLineEdit* box, const QString& text)
{
    box->selectAll();
    box->del();
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(box, text);
    else
        box->insert(text);
}

void type(QComboBox* list, const QString& text)
{
    type(list->lineEdit(), text);
}

} // namespace Typing
