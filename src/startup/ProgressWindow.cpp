#include "startup/ProgressWindow.h"

#include "platform/Controls.h"
#include "platform/FormBuilder.h"

#include <QProgressBar>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor WindowColor(163, 177, 192);

} // namespace

ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent)
{
    FormBuilder::setName(this, u"frmProgressBar"_s);
    setFixedSize(FormBuilder::twipsSize(4380, 1095));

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
    Controls::setWindowBackground(this, WindowColor);
    // A fresh bar, as a newly loaded window has one: Min 0, Max 100, Value 0.
    m_ProBar->setRange(0, 100);
    m_ProBar->setValue(0);
}
