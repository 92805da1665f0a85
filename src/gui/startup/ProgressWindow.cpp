#include "gui/startup/ProgressWindow.h"

#include "gui/platform/Controls.h"
#include "gui/platform/FormBuilder.h"
#include "gui/platform/FormColors.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>

using namespace Qt::Literals::StringLiterals;

namespace {

// The window's own small icon: a bar half filled, drawn in the few plain colours of the old
// 16-colour palette, at the two sizes title bars and task bars ask for.
QIcon progressIcon()
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const int margin = size / 8;
        const QRect bar(0, size / 2 - size / 6, size - 1, size / 3);
        painter.setPen(QColor(0, 0, 128));
        painter.setBrush(Qt::white);
        painter.drawRect(bar);
        painter.fillRect(bar.adjusted(margin / 2 + 1, margin / 2 + 1, -size / 2, -margin / 2),
                         QColor(0, 0, 255));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent)
{
    FormBuilder::setName(this, u"frmProgressBar"_s);
    setWindowIcon(progressIcon());
    setFixedSize(FormBuilder::twipsSize(4380, 1095));
    // It only tells how far the marking is: the keyboard stays with the window that asked.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);

    m_ProBar = FormBuilder::create<QProgressBar>(this, u"ProBar"_s,
                                                 FormBuilder::twips(600, 360, 3000, 250));
    // The bar is 17 pixels high: a percentage would not fit beside it.
    m_ProBar->setTextVisible(false);
}

void ProgressWindow::load()
{
    Form_Load();
    show();
    raise();
}

void ProgressWindow::Form_Load()
{
    // The dots are the half-width middle dot U+FF65.
    setWindowTitle(u"読込中･･･"_s);
    Controls::setWindowBackground(this, FormColors::Window);
    // A fresh bar, as a newly loaded window has one: Min 0, Max 100, Value 0.
    m_ProBar->setRange(0, 100);
    m_ProBar->setValue(0);
}
